/*
 * Decides which date folders a file goes into and creates them level by level. A single table ties
 * each layout to its key and pattern, and the lists, key lookups and folder names all derive from
 * it. placementDate picks a date from the file times, dateFolderNames splits it by the layout's
 * pattern, and makeFolderLevel makes one of the resulting levels. The example dates share one
 * moment, fixed at the first call of now().
 */
#include "dates/date_layout.h"

#include "files/file_system.h"
#include "run/file_failure.h"
#include "scan/file_records.h"

#include <cerrno>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

struct LayoutRow {
    DateLayout layout;
    QStringView key;
    QStringView pattern;
};

// The one table of the layouts, in the order of the layout list; row i holds layout i.
constexpr LayoutRow layoutTable[] = {
    {DateLayout::yearMonthDay, u"yearMonthDay", u"yyyy-MM-dd"},
    {DateLayout::yearMonth, u"yearMonth", u"yyyy-MM"},
    {DateLayout::monthDay, u"monthDay", u"MM-dd"},
    {DateLayout::year, u"year", u"yyyy"},
    {DateLayout::month, u"month", u"MM"},
    {DateLayout::day, u"day", u"dd"},
};

// Checked at compile time because rowOf uses the enumeration value as an index. It looks only at
// rows that exist, so a new layout needs its own row here, at the position it has in the
// enumeration.
constexpr bool rowsFollowTheEnumeration() {
    for (std::size_t i = 0; i < std::size(layoutTable); ++i) {
        if (std::size_t(layoutTable[i].layout) != i)
            return false;
    }
    return true;
}
static_assert(rowsFollowTheEnumeration());

const LayoutRow& rowOf(DateLayout layout) {
    return layoutTable[std::size_t(layout)];
}

} // namespace

namespace dateLayout {

const QDateTime& now() {
    // A local static is initialized once, even when several threads call at the same time; later
    // calls return the same moment.
    static const QDateTime taken = QDateTime::currentDateTime();
    return taken;
}

const QList<DateFormat>& _dateFormats() {
    static const QList<DateFormat> formats = [] {
        QList<DateFormat> list;
        for (const LayoutRow& row : layoutTable) {
            const QString pattern = row.pattern.toString();
            // The pattern doubles as a QDateTime format, so its letters must suit both toString
            // and the switch in dateFolderNames.
            list.append(DateFormat{row.layout, row.key.toString(), pattern, now().toString(pattern)});
        }
        return list;
    }();
    return formats;
}

const QStringList& _dateFormatsKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const LayoutRow& row : layoutTable)
            list.append(row.key.toString());
        return list;
    }();
    return keys;
}

} // namespace dateLayout

QString dateLayoutKey(DateLayout layout) {
    return rowOf(layout).key.toString();
}

std::optional<DateLayout> dateLayoutOfKey(QStringView key) {
    for (const LayoutRow& row : layoutTable) {
        if (row.key == key)
            return row.layout;
    }
    return std::nullopt;
}

QDateTime placementDate(const FileRecord& record) {
    // Created on 10 May and modified on 17 May gives 10 May; equal times give the modified one.
    if (record.created.isValid() && record.created < record.modified)
        return record.created;
    return record.modified;
}

QStringList dateFolderNames(DateLayout layout, const QDateTime& date) {
    // Converted before the day is taken: 23:30 UTC on 17 May belongs to 18 May in a zone two hours
    // ahead.
    const QDate day = date.toLocalTime().date();
    QStringList names;
    // One folder per level of the pattern; the year is written without the pattern's leading zeros.
    for (const QStringView level : rowOf(layout).pattern.tokenize(u'-')) {
        // The first letter alone decides the level, and its case matters. For 7 May 2024,
        // "yyyy-MM-dd" gives "2024", "05", "07", while "MM-dd" gives "05", "07".
        switch (level.front().unicode()) {
        case u'y':
            names.append(QString::number(day.year()));
            break;
        case u'M':
            names.append(u"%1"_s.arg(day.month(), 2, 10, QLatin1Char('0')));
            break;
        case u'd':
            names.append(u"%1"_s.arg(day.day(), 2, 10, QLatin1Char('0')));
            break;
        }
    }
    return names;
}

bool entryExists(const QString& path) {
    FileStatus status;
    return fileSystem::statusOf(path, status, fileSystem::Links::leave) == 0;
}

bool makeFolderLevel(const QString& path, FileFailure* failure) {
    FileStatus status;
    // Links are followed, so a link that leads to a folder serves as the level.
    if (fileSystem::statusOf(path, status, fileSystem::Links::follow) == 0 && status.isFolder())
        return true;
    const int error = fileSystem::makeFolder(path);
    if (error == 0)
        return true;
    // Someone else may have made it between the test and the creation.
    if (error == EEXIST && fileSystem::statusOf(path, status, fileSystem::Links::follow) == 0 && status.isFolder())
        return true;
    // Also reached when something other than a folder holds the name: the error is then EEXIST,
    // but the second look finds no folder.
    if (failure)
        *failure = FileFailure::fromErrno(QString(), u"Cannot create directory '"_s + path + u'\'', path, error);
    return false;
}
