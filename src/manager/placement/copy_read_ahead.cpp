#include "placement/copy_read_ahead.h"

#include "files/file_system.h"

void copyTimesOf(const FileRecord& record, const FileStatus& source, timespec& modified, timespec& created) {
    modified = record.modified.isValid() ? systemTime(record.modified, source.modified) : source.modified;
    created = record.created.isValid() ? systemTime(record.created, creationTimeForPlacement(source))
                                       : creationTimeForPlacement(source);
}

namespace {

// The run that catches up waits for a few copies at once rather than for each, and the thread, once
// full, goes on when a quarter of its copies are taken.
ReadAheadBounds boundsFor(qsizetype ahead) {
    const auto items = std::size_t(qMax<qsizetype>(ahead, 1));
    return ReadAheadBounds{.items = items, .batch = qMax<std::size_t>(items / 4, 1)};
}

} // namespace

CopyReadAhead::CopyReadAhead(const QList<FileRecordPtr>& files, const QString& stagingFolder, CopyCheck check,
                             qsizetype ahead, const std::atomic_bool* runStop)
    : m_files(files)
    , m_stagingFolder(stagingFolder)
    , m_check(check)
    , m_runStop(runStop)
    , m_copies([this](qsizetype index, const std::stop_token& token) { return copyOf(index, token); },
               boundsFor(ahead)) {}

CopyReadAhead::StagedCopy CopyReadAhead::take(qsizetype index) {
    std::optional<StagedCopy> staged = m_copies.take(index);
    return staged ? std::move(*staged) : StagedCopy();
}

std::optional<CopyReadAhead::StagedCopy> CopyReadAhead::copyOf(qsizetype index, const std::stop_token& token) const {
    const StopRequest stop(m_runStop, token);
    // After a stop no further copy is begun: the run places nothing more.
    if (index >= m_files.size() || stop.requested())
        return std::nullopt;
    return stage(*m_files.at(index), stop);
}

CopyReadAhead::StagedCopy CopyReadAhead::stage(const FileRecord& record, const StopRequest& stop) const {
    StagedCopy staged;
    const QString source = record.path();
    // Only a plain regular file is opened ahead. Links (which the run may refuse, or follow out of
    // the origin) and everything else are left to the run, which checks them before touching them.
    FileStatus status;
    if (fileSystem::statusOf(source, status, fileSystem::Links::leave) != 0 || !status.isFile())
        return staged;
    staged.copy = PendingCopy::start(source, m_stagingFolder, staged.error, staged.stage, CopyStaging::automatic,
                                     SourceLock::none, m_check, stop);
    if (!staged.copy) {
        staged.staged = staged.stage != PendingCopy::Stage::target;
        return staged;
    }
    staged.staged = true;
    timespec modified{};
    timespec created{};
    copyTimesOf(record, staged.copy->sourceStatus(), modified, created);
    staged.timesError = staged.copy->setTimes(modified, created, staged.accessFailed);
    return staged;
}
