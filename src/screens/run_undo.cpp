/*
 * Runs an undo on a thread of its own and hands the outcome over through a shared object, which
 * the worker fills and the owner's thread reads after the thread has finished. One object serves
 * one undo, since m_thread is never reset.
 */
#include "screens/run_undo.h"

#include <QThread>

RunUndo::RunUndo(QString journalPath, QObject* parent)
    : QObject(parent)
    , m_journalPath(std::move(journalPath))
    , m_outcome(std::make_shared<UndoOutcome>()) {}

RunUndo::~RunUndo() {
    if (m_thread) {
        // Destroying a QThread that still runs ends the program, so the wait comes first. It
        // blocks the calling thread until the undo is through.
        m_thread->wait();
        delete m_thread;
    }
}

UndoOutcome RunUndo::undo(const QString& journalPath) {
    UndoOutcome outcome;
    QString problem;
    const std::optional<JournalUndo> journal = JournalUndo::read(journalPath, problem);
    if (!journal) {
        outcome.problem = problem;
        return outcome;
    }
    journal->run(false, [&outcome](const JournalUndo::Step& step) {
        if (step.file.action == HandledFile::Action::folderMade)
            return;
        // Each file step counts once: 10 files of which 2 stay give 8 undone and 2 steps in
        // `kept`.
        if (step.done)
            ++outcome.undone;
        else
            outcome.kept.append(step);
    });
    return outcome;
}

void RunUndo::start() {
    if (m_thread)
        return;
    // The worker captures the path and a share of the outcome, not this object.
    m_thread = QThread::create([path = m_journalPath, outcome = m_outcome] { *outcome = undo(path); });
    m_thread->setObjectName(QStringLiteral("RunUndo"));
    // Emitted on the worker, delivered here once it is through: the outcome is complete by then.
    connect(m_thread, &QThread::finished, this, [this] { emit finished(*m_outcome); });
    m_thread->start();
}

bool RunUndo::isRunning() const {
    // Can turn false shortly before finished() is delivered, as that signal waits for the owner's
    // event loop.
    return m_thread && !m_thread->isFinished();
}
