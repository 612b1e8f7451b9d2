/*
 * Answers whether a path is taken and whose bytes stand there, straight from the disk or with a
 * plan's changes laid over it. Planned changes are recorded and looked up under cleaned paths, so
 * "a//b" and "a/b" count as one.
 */
#include "run/disk_view.h"

#include "dates/date_layout.h"

#include <QDir>

bool RealDisk::exists(const QString& path) const {
    return entryExists(path);
}

PlannedDisk::PlannedDisk(const QList<FileRecordPtr>& files, std::function<QString(qint32, qint32)> targetOf)
    : m_files(files)
    , m_changes([this, targetOf = std::move(targetOf)](qint32 record, qint32 counter) {
        // A negative counter stands for the record's own origin path, not a target.
        return QDir::cleanPath(counter < 0 ? m_files.at(record)->path() : targetOf(record, counter));
    }) {
    m_changes.reserve(files.size());
}

bool PlannedDisk::exists(const QString& path) const {
    switch (m_changes.changeAt(QDir::cleanPath(path))) {
    case PlannedChanges::Change::placed:
        return true;
    case PlannedChanges::Change::removed:
        return false;
    case PlannedChanges::Change::none:
        break;
    }
    return entryExists(path);
}

QString PlannedDisk::contentAt(const QString& path) const {
    const std::optional<qint32> placedBy = m_changes.placedRecordAt(QDir::cleanPath(path));
    // The plan itself moves nothing, so the bytes still lie at the origin.
    return placedBy ? m_files.at(*placedBy)->path() : path;
}

void PlannedDisk::placed(const QString& target, qint32 record, qint32 counter) {
    m_changes.placed(QDir::cleanPath(target), record, counter);
}

void PlannedDisk::removed(qint32 record) {
    m_changes.removed(QDir::cleanPath(m_files.at(record)->path()), record);
}
