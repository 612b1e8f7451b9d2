#pragma once

#include "run/planned_changes.h"
#include "scan/file_records.h"

#include <QList>
#include <QString>

#include <functional>

// The disk as a file's decision sees it: the real disk for a run, or, for its plan, the disk as the
// run will have left it by the time the file comes.
class DiskView {
public:
    DiskView() = default;
    virtual ~DiskView() = default;
    Q_DISABLE_COPY_MOVE(DiskView)

    // Whether `path` names an entry.
    virtual bool exists(const QString& path) const = 0;
    // The path whose bytes stand at the taken `path`: the path itself on the disk; in a plan, the
    // origin of the file planned there.
    virtual QString contentAt(const QString& path) const = 0;
    // Called before the decision compares `record` with what `targetFolder` (or the library) holds
    // and before it counts on names freed in the record's own folder: a run settles there what it
    // still holds in flight.
    virtual void settle(const FileRecord& record, const QString& targetFolder) {
        Q_UNUSED(record)
        Q_UNUSED(targetFolder)
    }
};

// The real disk.
class RealDisk : public DiskView {
public:
    bool exists(const QString& path) const override;
    QString contentAt(const QString& path) const override { return path; }
};

// The disk as a plan has changed it so far: what it placed and what it moved away, over the disk
// as it is.
class PlannedDisk final : public DiskView {
public:
    // `targetOf` rebuilds the target of files[record] with a counter (PlannedChanges::PathOf).
    PlannedDisk(const QList<FileRecordPtr>& files, std::function<QString(qint32 record, qint32 counter)> targetOf);

    bool exists(const QString& path) const override;
    QString contentAt(const QString& path) const override;

    // files[record] will lie at `target`, its name with `counter`.
    void placed(const QString& target, qint32 record, qint32 counter);
    // files[record] will have left its origin.
    void removed(qint32 record);

private:
    const QList<FileRecordPtr>& m_files;
    PlannedChanges m_changes;
};
