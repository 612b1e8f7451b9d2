#pragma once

#include "files/read_ahead.h"
#include "placement/file_placement.h"
#include "scan/file_records.h"

#include <QList>
#include <QString>

#include <atomic>
#include <ctime>
#include <memory>
#include <optional>
#include <stop_token>

// The times a copy of `record` is given: the record's, with the nanoseconds that `source`, the
// status of the file as it was opened, has for them.
void copyTimesOf(const FileRecord& record, const FileStatus& source, timespec& modified, timespec& created);

// Makes the copies of a run's files on a second thread, in file order, a few files ahead of the run:
// everything that does not depend on the target name — the source opened and checked, an unnamed
// copy written in the destination's file system, its permission bits and times set. The run then
// only gives each copy its name, in order, as it would have given one it made itself.
//
// Only unnamed copies are made ahead (the caller checks that the destination can make them), so a
// copy never placed vanishes with its descriptor, also when the program is killed. A copy that
// cannot be made ahead for a reason of its target folder is left to the run, which makes it in the
// real target folder and meets the failure there with its own reason.
class CopyReadAhead final {
public:
    // What the second thread made of one file.
    struct StagedCopy {
        bool staged = false;               // false: not looked at, left to the run
        std::unique_ptr<PendingCopy> copy; // null with `staged`: the source's own failure below
        int error = 0;
        PendingCopy::Stage stage = PendingCopy::Stage::source;
        int timesError = 0; // what setTimes gave
        bool accessFailed = false;
    };

    // Copies into `stagingFolder`, at most `ahead` files before the one taken last. A copy in progress
    // gives up between two blocks when `runStop` is set (it is then given as Stage::stopped).
    CopyReadAhead(const QList<FileRecordPtr>& files, const QString& stagingFolder, CopyCheck check, qsizetype ahead,
                  const std::atomic_bool* runStop = nullptr);
    // Stops the thread, which gives up the copy it is making between two blocks; the copies not
    // taken vanish.
    ~CopyReadAhead() = default;
    Q_DISABLE_COPY_MOVE(CopyReadAhead)

    // What was made of files[index], waiting for the thread when it has not got there yet. Indexes
    // come in increasing order; the copies of the files skipped in between are dropped.
    StagedCopy take(qsizetype index);

private:
    // The copy of files[index], on the copying thread; nullopt past the last file and after a stop.
    std::optional<StagedCopy> copyOf(qsizetype index, const std::stop_token& token) const;
    StagedCopy stage(const FileRecord& record, const StopRequest& stop) const;

    const QList<FileRecordPtr> m_files;
    const QString m_stagingFolder;
    const CopyCheck m_check;
    const std::atomic_bool* const m_runStop;
    ReadAhead<StagedCopy> m_copies; // last: its thread goes first, while the rest is still there
};
