#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct FileRecord;

// The six date layouts and their example dates, as the layout choice shows them.
namespace dateLayout {

struct DateFormat {
    QString key;     // "yearMonthDay", "yearMonth", "monthDay", "year", "month" or "day"
    QString pattern; // "yyyy-MM-dd", ...: how the example is written
    QString example; // `now` written with `pattern`, e.g. "2024-05-17"
};

// The local date-time of the first call, the same for the rest of the process.
const QDateTime& now();
// The layouts in the order of the layout list, built once at the first call.
const QList<DateFormat>& _dateFormats();
// Their keys, in the same order.
const QStringList& _dateFormatsKeys();

} // namespace dateLayout

// The date that places a record: "created" when it is strictly earlier than "modified", otherwise
// "modified". A "created" that could not be read never wins.
QDateTime placementDate(const FileRecord& record);

// The date folders of `date` for the layout `organization`, from the top down: the year as a plain
// decimal number if the key contains "year", the two-digit month if it contains "month" or "Month",
// the two-digit day if it contains "day" or "Day". Taken from the date in local time.
QStringList dateFolderNames(const QString& organization, const QDateTime& date);

// The name with counter `counter` placed after the text before its first ".": photo(1).jpg,
// archive(1).tar.gz, README(1)., (1).profile. Counter 0 is the name itself.
QString counterName(const QString& name, int counter);

// True when any entry is at `path`: a file, a folder, a link (even one that leads nowhere) or
// anything else. Such a name is never given to a placed file.
bool entryExists(const QString& path);
