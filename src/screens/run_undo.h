#pragma once

#include "manager/journal/journal_undo.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QThread;

// What undoing a run gave: nothing done and the reason when the journal could not be read, otherwise
// the number of files put back (or copies removed) and the steps left as they were, with their reasons.
// Date folders are not counted: one that stays holds files of others.
struct UndoOutcome {
    std::optional<QString> problem;
    qsizetype undone = 0;
    QList<JournalUndo::Step> kept;
};

// Undoes the run of a journal (JournalUndo) on a worker thread, as `plivra-cli undo` does, and reports
// on the thread that owns this object.
class RunUndo final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunUndo)

public:
    explicit RunUndo(QString journalPath, QObject* parent = nullptr);
    // Waits for the undo in flight: it is never left half done by a screen that goes.
    ~RunUndo() override;

    // Starts the undo; later calls do nothing.
    void start();
    bool isRunning() const;

    // The whole undo, on the calling thread.
    static UndoOutcome undo(const QString& journalPath);

signals:
    void finished(const UndoOutcome& outcome);

private:
    QString m_journalPath;
    std::shared_ptr<UndoOutcome> m_outcome;
    QThread* m_thread = nullptr;
};

Q_DECLARE_METATYPE(UndoOutcome)
