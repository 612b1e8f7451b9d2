#include "run/organize_run.h"

#include "journal/journal_header.h"
#include "journal/run_journal.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>
#include <vector>

namespace {
// About ten deliveries a second, whatever the number of files: enough for a counter and a rate,
// little enough that the screen's work never slows the run.
constexpr int deliveryIntervalMs = 100;

// The threads of runs whose owner went while they worked. They end soon (a stop was asked for), and
// are joined as the program exits (each jthread joins as it goes), never on the interface's thread
// while it runs.
struct LeftRuns {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::jthread>> threads;
};

LeftRuns& leftRuns() {
    static LeftRuns runs;
    return runs;
}
} // namespace

// Written by the worker, read by the owner's delivery timer.
struct OrganizeRun::Shared {
    std::mutex mutex; // a lock the thread sanitizer sees, as every lock of the engine
    QString currentPath = QStringLiteral("-");
    qsizetype processed = 0;
    qsizetype total = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    QList<FileFailure> newFailures;
    bool changed = false;
    RunResult result;
    // Opened by the owner before the start, then written by the worker alone.
    std::unique_ptr<RunJournal> journal;
    QString journalPath;
    bool ended = false;
    // The owner to tell of the end; cleared under the mutex when it goes first.
    OrganizeRun* owner = nullptr;
    // Set by requestStop or the owner's going (through the thread's stop token), or by nothing else;
    // read by the run between files and between the blocks of a copy.
    std::atomic_bool stop = false;
};

OrganizeRun::OrganizeRun(FileManager& job, QObject* parent)
    : QObject(parent)
    , m_job(job)
    , m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
    m_deliveryTimer.setInterval(deliveryIntervalMs);
    connect(&m_deliveryTimer, &QTimer::timeout, this, [this] { deliver(false); });
}

OrganizeRun::~OrganizeRun() {
    bool ended = false;
    {
        const std::lock_guard locker(m_shared->mutex);
        m_shared->owner = nullptr;
        ended = m_shared->ended;
    }
    if (!m_thread)
        return;
    m_thread->request_stop();
    // A run that has ended has nothing left to do but return: joined here, at once.
    if (ended) {
        m_thread.reset();
        return;
    }
    // Before the application's objects go, where there is one; else with the program's statics.
    static const bool joinedWithTheApplication = [] {
        qAddPostRoutine([] { finishedRunsJoined(); });
        return true;
    }();
    Q_UNUSED(joinedWithTheApplication)
    const std::lock_guard lock(leftRuns().mutex);
    leftRuns().threads.push_back(std::move(m_thread));
}

int OrganizeRun::finishedRunsJoined() {
    std::vector<std::unique_ptr<std::jthread>> threads;
    {
        const std::lock_guard lock(leftRuns().mutex);
        threads.swap(leftRuns().threads);
    }
    const int count = int(threads.size());
    threads.clear();
    return count;
}

void OrganizeRun::setFileStartedHook(std::function<void(qsizetype)> hook) {
    m_fileStartedHook = std::move(hook);
}

void OrganizeRun::start() {
    if (m_thread)
        return;
    // Read on this thread, where the job lives; the worker sees only this snapshot.
    RunJob job = RunJob::of(m_job);
    std::function<void(qsizetype)> hook = m_fileStartedHook;
    // Opened here, before anything moves, with the header of the job as it is now.
    if (m_job.runJournalPath) {
        QString problem;
        m_shared->journal = RunJournal::open(*m_job.runJournalPath, JournalHeader::forJob(m_job), problem);
        m_shared->journalPath = *m_job.runJournalPath;
        if (!m_shared->journal)
            qWarning("The run keeps no journal: %s", qUtf8Printable(problem));
    }
    m_thread = std::make_unique<std::jthread>([job = std::move(job), shared = m_shared, hook](std::stop_token token) {
        const std::stop_callback stopRun(token, [&shared] { shared->stop = true; });
        RunObserver observer;
        RunJournal* journal = shared->journal.get();
        if (journal) {
            // Undo is a convenience of the window: a journal that fails loses it, never the run. After
            // a failed write the journal writes nothing more and the result names none.
            observer.handled = [journal](const HandledFile& handled) { journal->add(handled); };
            observer.originsGoing = [journal](const QList<HandledFile>& going) {
                journal->add(going);
                return 0;
            };
        }
        observer.progress = [&](const QString& currentPath, qsizetype processed, qsizetype total) {
            {
                const std::lock_guard locker(shared->mutex);
                shared->currentPath = currentPath;
                shared->processed = processed;
                shared->total = total;
                shared->changed = true;
            }
            if (hook && processed > 0)
                hook(processed);
        };
        observer.bytes = [&](qint64 bytesDone, qint64 bytesTotal) {
            const std::lock_guard locker(shared->mutex);
            shared->bytesDone = bytesDone;
            shared->bytesTotal = bytesTotal;
            shared->changed = true;
        };
        observer.failed = [&](const FileFailure& failure) {
            const std::lock_guard locker(shared->mutex);
            shared->newFailures.append(failure);
            shared->changed = true;
        };
        RunResult result = organizeSelectedFiles(job, observer, shared->stop);
        if (journal && journal->error() == 0 && journal->sync() == 0)
            result.journal = shared->journalPath;
        const std::lock_guard locker(shared->mutex);
        shared->result = std::move(result);
        shared->ended = true;
        // Posted while the owner cannot go (it clears `owner` under this mutex first); an owner that
        // goes before the call is delivered takes the posted call with it.
        if (shared->owner)
            QMetaObject::invokeMethod(shared->owner, &OrganizeRun::workerFinished, Qt::QueuedConnection);
    });
    m_deliveryTimer.start();
}

void OrganizeRun::requestStop() {
    if (m_thread)
        m_thread->request_stop();
    else
        m_shared->stop = true;
}

bool OrganizeRun::isRunning() const {
    if (!m_thread)
        return false;
    const std::lock_guard locker(m_shared->mutex);
    return !m_shared->ended;
}

void OrganizeRun::deliver(bool last) {
    QList<FileFailure> failures;
    {
        const std::lock_guard locker(m_shared->mutex);
        if (!m_shared->changed && !last)
            return;
        m_progress.currentPath = m_shared->currentPath;
        m_progress.processed = m_shared->processed;
        m_progress.total = m_shared->total;
        m_progress.bytesDone = m_shared->bytesDone;
        m_progress.bytesTotal = m_shared->bytesTotal;
        failures.swap(m_shared->newFailures);
        m_shared->changed = false;
    }
    m_progress.errors.append(failures);
    for (const FileFailure& failure : std::as_const(failures))
        emit failed(failure);
    emit progressChanged(m_progress);
}

void OrganizeRun::workerFinished() {
    m_deliveryTimer.stop();
    deliver(true);
    RunResult result;
    {
        const std::lock_guard locker(m_shared->mutex);
        result = m_shared->result;
    }
    emit finished(result);
}
