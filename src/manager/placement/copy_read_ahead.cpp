#include "placement/copy_read_ahead.h"

#include "files/file_system.h"

#include <vector>

void copyTimesOf(const FileRecord& record, const FileStatus& source, timespec& modified, timespec& created) {
    modified = record.modified.isValid() ? systemTime(record.modified, source.modified) : source.modified;
    created = record.created.isValid() ? systemTime(record.created, creationTimeForPlacement(source))
                                       : creationTimeForPlacement(source);
}

CopyReadAhead::CopyReadAhead(const QList<FileRecordPtr>& files, const QString& stagingFolder, CopyCheck check,
                             qsizetype ahead, const std::atomic_bool* runStop)
    : m_files(files)
    , m_stagingFolder(stagingFolder)
    , m_check(check)
    , m_ahead(qMax<qsizetype>(ahead, 1))
    , m_runStop(runStop) {
    m_thread = std::jthread([this](std::stop_token token) { copyAll(token); });
}

CopyReadAhead::~CopyReadAhead() {
    m_thread.request_stop(); // wakes the thread where it waits, and ends the copy it is making
    m_thread.join();
}

CopyReadAhead::StagedCopy CopyReadAhead::take(qsizetype index) {
    std::vector<Entry> dropped; // closed outside the lock
    StagedCopy taken;
    {
        std::unique_lock lock(m_mutex);
        m_wanted = index;
        while (!m_ready.empty() && m_ready.front().index < index) {
            dropped.push_back(std::move(m_ready.front()));
            m_ready.pop_front();
        }
        m_changed.notify_all();
        // A run that catches up waits for a few copies at once rather than for each: every wait and
        // wake-up costs two system calls.
        const qsizetype enough = qMin(index + m_ahead / 4, m_files.size() - 1);
        if (m_ready.empty() || m_ready.back().index < index)
            m_changed.wait(lock, [&] { return m_done || (!m_ready.empty() && m_ready.back().index >= enough); });
        while (!m_ready.empty() && m_ready.front().index < index) {
            dropped.push_back(std::move(m_ready.front()));
            m_ready.pop_front();
        }
        if (!m_ready.empty() && m_ready.front().index == index) {
            taken = std::move(m_ready.front().staged);
            m_ready.pop_front();
        }
        m_wanted = index + 1;
    }
    m_changed.notify_all();
    return taken;
}

void CopyReadAhead::copyAll(const std::stop_token& token) {
    const StopRequest stop(m_runStop, token);
    qsizetype index = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Once full, the thread goes on when half the copies are taken, not at each one.
            if (qsizetype(m_ready.size()) >= m_ahead)
                m_changed.wait(lock, token, [&] { return qsizetype(m_ready.size()) <= m_ahead / 2; });
            if (token.stop_requested())
                return;
            // Files the run has passed already are not copied.
            index = qMax(index, m_wanted);
            if (index >= m_files.size()) {
                m_done = true;
                break;
            }
        }
        StagedCopy staged = stage(*m_files.at(index), stop);
        // After a stop no further copy is begun: the run places nothing more.
        const bool stopped = stop.requested();
        {
            const std::lock_guard lock(m_mutex);
            if (index >= m_wanted)
                m_ready.push_back(Entry{index, std::move(staged)});
            m_done = m_done || stopped;
        }
        m_changed.notify_all();
        if (stopped)
            return;
        ++index;
    }
    m_changed.notify_all();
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
