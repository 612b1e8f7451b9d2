#include "date_layout.h"
#include "native_path.h"

#include "file_failure.h"
#include "file_manager.h"
#include "file_records.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace dateLayout {

const QDateTime& now() {
    static const QDateTime taken = QDateTime::currentDateTime();
    return taken;
}

const QList<DateFormat>& _dateFormats() {
    static const QList<DateFormat> formats = [] {
        const std::pair<QString, QString> layouts[] = {
            {u"yearMonthDay"_s, u"yyyy-MM-dd"_s},
            {u"yearMonth"_s, u"yyyy-MM"_s},
            {u"monthDay"_s, u"MM-dd"_s},
            {u"year"_s, u"yyyy"_s},
            {u"month"_s, u"MM"_s},
            {u"day"_s, u"dd"_s},
        };
        QList<DateFormat> list;
        for (const auto& [key, pattern] : layouts)
            list.append(DateFormat{key, pattern, now().toString(pattern)});
        return list;
    }();
    return formats;
}

const QStringList& _dateFormatsKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const DateFormat& format : _dateFormats())
            list.append(format.key);
        return list;
    }();
    return keys;
}

} // namespace dateLayout

QDateTime placementDate(const FileRecord& record) {
    if (record.created.isValid() && record.created < record.modified)
        return record.created;
    return record.modified;
}

QStringList dateFolderNames(const QString& organization, const QDateTime& date) {
    const QDate day = date.toLocalTime().date();
    QStringList names;
    if (organization.contains(u"year"))
        names.append(QString::number(day.year()));
    if (organization.contains(u"month") || organization.contains(u"Month"))
        names.append(u"%1"_s.arg(day.month(), 2, 10, QLatin1Char('0')));
    if (organization.contains(u"day") || organization.contains(u"Day"))
        names.append(u"%1"_s.arg(day.day(), 2, 10, QLatin1Char('0')));
    return names;
}

QString counterName(const QString& name, int counter) {
    if (counter == 0)
        return name;
    const qsizetype dot = name.indexOf(u'.');
    const QStringView first = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    const QStringView rest = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
    return first + u'(' + QString::number(counter) + u")." + rest;
}

bool entryExists(const QString& path) {
    struct stat status;
    return ::lstat(nativePath(path).constData(), &status) == 0;
}

bool FileManager::createFolder(const QString& path, FileFailure* failure) {
    const QByteArray native = nativePath(path);
    struct stat status;
    if (::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        return true;
    if (::mkdir(native.constData(), 0777) == 0)
        return true;
    const int error = errno;
    // Someone else may have made it between the test and the creation.
    if (error == EEXIST && ::stat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        return true;
    if (failure)
        *failure = FileFailure::fromErrno(QString(), u"Cannot create directory '"_s + path + u'\'', path, error);
    return false;
}

QString FileManager::_createDateFolders(const QDateTime& date, FileFailure* failure) {
    if (!destinationPath) {
        if (failure)
            *failure = FileFailure{QString(), u"No destination folder"_s, QString(), QString(), 0};
        return QString();
    }
    QString path = *destinationPath;
    for (const QString& level : dateFolderNames(organization, date)) {
        path += u'/' + level;
        if (!createFolder(path, failure))
            return QString();
    }
    return path;
}

QString FileManager::validPathname(const FileRecord& record, FileFailure* failure) {
    const QString folder = _createDateFolders(placementDate(record), failure);
    if (folder.isEmpty()) {
        if (failure) {
            // The operation names the folder; the path names the file that could not be placed.
            failure->source = record.path();
            failure->path = record.path();
        }
        return QString();
    }
    const QString name = record.name();
    for (int counter = 0;; ++counter) {
        QString candidate = folder + u'/' + counterName(name, counter);
        if (!entryExists(candidate))
            return candidate;
    }
}
