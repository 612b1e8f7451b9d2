#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

struct FileFailure;
struct FileRecord;

// Which date folders a file goes into under the destination, in the order of the layout list.
enum class DateLayout { yearMonthDay, yearMonth, monthDay, year, month, day };

// The layout table, one row per layout, and the example dates the layout choice shows.
namespace dateLayout {

struct DateFormat {
    DateLayout layout;
    QString key;     // how the layout is written and read: "yearMonthDay", "yearMonth", "monthDay", ...
    QString pattern; // "yyyy-MM-dd", ...: the levels from the top down, and how the example is written
    QString example; // `now` written with `pattern`, e.g. "2024-05-17"
};

// The local date-time of the first call, the same for the rest of the process.
const QDateTime& now();
// The rows of the table with their examples, built once at the first call (which takes `now`).
const QList<DateFormat>& _dateFormats();
// Their keys, in the same order.
const QStringList& _dateFormatsKeys();

} // namespace dateLayout

// The key of `layout`, as the table writes it ("yearMonthDay", ...).
QString dateLayoutKey(DateLayout layout);
// The layout whose key is exactly `key`; nullopt for any other text.
std::optional<DateLayout> dateLayoutOfKey(QStringView key);

// The date that places a record: "created" when it is strictly earlier than "modified", otherwise
// "modified". A "created" that could not be read never wins.
QDateTime placementDate(const FileRecord& record);

// The date folders of `date` for `layout`, from the top down, one per level of its pattern: the year
// as a plain decimal number, the month and the day as two digits. Taken from the date in local time.
QStringList dateFolderNames(DateLayout layout, const QDateTime& date);

// True when any entry is at `path`: a file, a folder, a link (even one that leads nowhere) or
// anything else. Such a name is never given to a placed file.
bool entryExists(const QString& path);

// Makes one folder level unless a folder is already there; false with the reason in `failure`
// (when given) on failure.
bool makeFolderLevel(const QString& path, FileFailure* failure);
