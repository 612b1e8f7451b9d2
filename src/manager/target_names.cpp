#include "target_names.h"

#include "date_layout.h"
#include "file_failure.h"
#include "file_manager.h"

#include <QDir>

TargetNames::TargetNames(QString destination, QString organization)
    : m_destination(std::move(destination))
    , m_organization(std::move(organization)) {}

QString TargetNames::folderOf(const QDateTime& date) const {
    QString path = m_destination;
    for (const QString& level : dateFolderNames(m_organization, date))
        path += u'/' + level;
    return path;
}

QString TargetNames::makeFolders(const QDateTime& date, FileFailure& failure) {
    QString path = m_destination;
    for (const QString& level : dateFolderNames(m_organization, date)) {
        path += u'/' + level;
        if (m_knownFolders.contains(path))
            continue;
        if (!FileManager::createFolder(path, &failure))
            return QString();
        m_knownFolders.insert(path);
    }
    return path;
}

void TargetNames::forgetFolders() {
    m_knownFolders.clear();
}

QString TargetNames::freeName(const QString& folder, const QString& name, int& counter,
                              const std::function<bool(const QString&)>& exists) {
    int& first = m_firstUntested[folderKey(folder)][name];
    for (counter = first;; ++counter) {
        QString candidate = folder + u'/' + counterName(name, counter);
        if (!exists(candidate))
            return candidate;
        first = counter + 1;
    }
}

void TargetNames::markTaken(const QString& folder, const QString& name, int counter) {
    int& first = m_firstUntested[folderKey(folder)][name];
    // Only a run of taken counters from the lowest untested one tells that all below are taken.
    if (counter == first)
        first = counter + 1;
}

void TargetNames::forgetNames(const QString& folder) {
    m_firstUntested.remove(folderKey(folder));
}

QString TargetNames::folderKey(const QString& folder) {
    return QDir::cleanPath(folder);
}

QString TargetNames::parentFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}
