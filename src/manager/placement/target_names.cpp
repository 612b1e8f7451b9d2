#include "placement/target_names.h"

#include "run/file_failure.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString CounterName::of(const QString& name, int counter) {
    if (counter == 0)
        return name;
    const qsizetype dot = name.indexOf(u'.');
    const QStringView first = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    const QStringView rest = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
    return first + u'(' + QString::number(counter) + u")." + rest;
}

bool isFolderDate(const QDateTime& date) {
    if (!date.isValid())
        return false;
    const int year = date.toLocalTime().date().year();
    return year >= 1 && year <= 9999;
}

TargetNames::TargetNames(QString destination, DateLayout organization)
    : m_destination(std::move(destination))
    , m_organization(organization) {}

void TargetNames::setUndatedFolder(const QString& name) {
    m_undatedFolder = name.isEmpty() ? QString() : m_destination + u'/' + name;
}

bool TargetNames::hasFolderFor(const QDateTime& date) const {
    return isFolderDate(date) || (!date.isValid() && !m_undatedFolder.isEmpty());
}

QString TargetNames::folderOf(const QDateTime& date) const {
    if (!date.isValid() && !m_undatedFolder.isEmpty())
        return m_undatedFolder;
    QString path = m_destination;
    for (const QString& level : dateFolderNames(m_organization, date))
        path += u'/' + level;
    return path;
}

QString TargetNames::makeFolders(const QDateTime& date, FileFailure& failure) {
    if (!date.isValid() && !m_undatedFolder.isEmpty())
        return m_knownFolders.contains(m_undatedFolder) || makeLevel(m_undatedFolder, failure) ? m_undatedFolder
                                                                                               : QString();
    if (!isFolderDate(date)) {
        failure = FileFailure{QString(), u"The file's date cannot be used for a folder"_s, QString(), QString(), 0};
        return QString();
    }
    // The layout makes the folder a function of the local day alone.
    const qint64 day = date.toLocalTime().date().toJulianDay();
    if (const auto known = m_folderOfDay.constFind(day); known != m_folderOfDay.cend())
        return *known;
    QString path = m_destination;
    for (const QString& level : dateFolderNames(m_organization, date)) {
        path += u'/' + level;
        if (!m_knownFolders.contains(path) && !makeLevel(path, failure))
            return QString();
    }
    m_folderOfDay.insert(day, path);
    return path;
}

bool TargetNames::makeLevel(const QString& path, FileFailure& failure) {
    // Asked only when someone listens: a journal keeps the folders its run made, for undo.
    const bool existed = m_folderMade && entryExists(path);
    if (!makeFolderLevel(path, &failure))
        return false;
    if (m_folderMade && !existed)
        m_folderMade(path);
    m_knownFolders.insert(path);
    return true;
}

void TargetNames::forgetFolders() {
    m_knownFolders.clear();
    m_folderOfDay.clear();
}

QString TargetNames::freeName(const QString& folder, const QString& name, int& counter,
                              const std::function<bool(const QString&)>& exists) {
    // Most runs never skip a name, and then the folder's key need not be made for each file.
    int start = 0;
    if (!m_firstUntested.isEmpty()) {
        const auto names = m_firstUntested.constFind(folderKey(folder));
        start = names == m_firstUntested.cend() ? 0 : names->value(name, 0);
    }
    for (counter = start;; ++counter) {
        QString candidate = CounterName::in(folder, name, counter);
        if (!exists(candidate)) {
            if (counter != start)
                m_firstUntested[folderKey(folder)][name] = counter;
            return candidate;
        }
    }
}

void TargetNames::markTaken(const QString& folder, const QString& name, int counter) {
    // A name is remembered only once a search had to skip taken names for it: a name placed at its
    // first try is found taken by the next file of that name with one test, and most names come once.
    if (m_firstUntested.isEmpty())
        return;
    const auto names = m_firstUntested.find(folderKey(folder));
    if (names == m_firstUntested.end())
        return;
    const auto first = names->find(name);
    // Only a run of taken counters from the lowest untested one tells that all below are taken.
    if (first != names->end() && *first == counter)
        *first = counter + 1;
}

void TargetNames::forgetNames(const QString& folder) {
    if (!m_firstUntested.isEmpty())
        m_firstUntested.remove(folderKey(folder));
}

QString TargetNames::folderKey(const QString& folder) {
    return QDir::cleanPath(folder);
}

QString TargetNames::parentFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}
