#include "organize_run.h"

#include "journal_header.h"
#include "run_journal.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {
// About ten deliveries a second, whatever the number of files: enough for a counter and a rate,
// little enough that the screen's work never slows the run.
constexpr int deliveryIntervalMs = 100;
} // namespace

// Written by the worker, read by the owner's delivery timer.
struct OrganizeRun::Shared {
    QMutex mutex;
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
};

OrganizeRun::OrganizeRun(FileManager& job, QObject* parent)
    : QObject(parent)
    , m_job(job)
    , m_shared(std::make_shared<Shared>()) {
    m_deliveryTimer.setInterval(deliveryIntervalMs);
    connect(&m_deliveryTimer, &QTimer::timeout, this, [this] { deliver(false); });
}

OrganizeRun::~OrganizeRun() {
    if (m_thread) {
        m_stop = true;
        m_thread->wait();
        delete m_thread;
    }
}

void OrganizeRun::setFileStartedHook(std::function<void(qsizetype)> hook) {
    m_fileStartedHook = std::move(hook);
}

void OrganizeRun::start() {
    if (m_thread)
        return;
    // Read on this thread, where the job lives; the worker sees only this snapshot.
    RunJob job = RunJob::of(m_job);
    std::shared_ptr<Shared> shared = m_shared;
    std::function<void(qsizetype)> hook = m_fileStartedHook;
    const std::atomic_bool& stop = m_stop;
    // Opened here, before anything moves, with the header of the job as it is now.
    if (m_job.runJournalPath) {
        QString problem;
        shared->journal = RunJournal::open(*m_job.runJournalPath, JournalHeader::forJob(m_job), problem);
        shared->journalPath = *m_job.runJournalPath;
        if (!shared->journal)
            qWarning("The run keeps no journal: %s", qUtf8Printable(problem));
    }
    m_thread = QThread::create([job = std::move(job), shared, hook, &stop] {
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
                QMutexLocker locker(&shared->mutex);
                shared->currentPath = currentPath;
                shared->processed = processed;
                shared->total = total;
                shared->changed = true;
            }
            if (hook && processed > 0)
                hook(processed);
        };
        observer.bytes = [&](qint64 bytesDone, qint64 bytesTotal) {
            QMutexLocker locker(&shared->mutex);
            shared->bytesDone = bytesDone;
            shared->bytesTotal = bytesTotal;
            shared->changed = true;
        };
        observer.failed = [&](const FileFailure& failure) {
            QMutexLocker locker(&shared->mutex);
            shared->newFailures.append(failure);
            shared->changed = true;
        };
        RunResult result = organizeSelectedFiles(job, observer, stop);
        if (journal && journal->error() == 0 && journal->sync() == 0)
            result.journal = shared->journalPath;
        QMutexLocker locker(&shared->mutex);
        shared->result = std::move(result);
    });
    m_thread->setObjectName(QStringLiteral("OrganizeRun"));
    connect(m_thread, &QThread::finished, this, &OrganizeRun::workerFinished);
    m_deliveryTimer.start();
    m_thread->start();
}

void OrganizeRun::requestStop() {
    m_stop = true;
}

bool OrganizeRun::isRunning() const {
    return m_thread && !m_thread->isFinished();
}

void OrganizeRun::deliver(bool last) {
    QList<FileFailure> failures;
    {
        QMutexLocker locker(&m_shared->mutex);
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
        QMutexLocker locker(&m_shared->mutex);
        result = m_shared->result;
    }
    emit finished(result);
}
