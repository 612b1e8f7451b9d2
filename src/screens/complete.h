#pragma once

#include "common/screen.h"
#include "manager/dates/date_source_counts.h"
#include "manager/journal/journal_undo.h"
#include "manager/run/file_failure.h"
#include "manager/run/organize_run.h"

#include <QList>

#include <memory>
#include <optional>

class AppLocalizations;
class FileManager;
class QLabel;
class QPushButton;
class QToolButton;
class RunUndo;
struct UndoOutcome;
class QVBoxLayout;

// The summary of a run: how many files were copied or moved and how many failed, with the list of the
// failures one press away, and a warning when the copies could not be written out to the disk. It cannot be left by
// going back; its home button and its return button start the whole interface over from a fresh home screen.
// Built from a run's result, it also lists the files found in the destination already, one press away, and,
// when the run kept a journal, offers to undo the run while the window is open and tells what stayed.
class MyComplete final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyComplete)

public:
    // `errors`: the run's failures, in order (the list object is shared with the error-files screen);
    // `total`: the number of files the run tried to place; `writeOutFailure`: the run's flushFailure,
    // set when the copies could not be written out to the disk at its end; `alreadyInDestination`:
    // the files left because their identical copy stood in the destination, neither placed nor failed;
    // `refused`: the run did not start, because the destination is the origin (or lies inside it)
    // reached another way, and touched nothing; `skippedUndated`: the files left where they were for
    // want of a capture date, neither placed nor failed; `dateSources`: the run's files by the source
    // of their dates, shown when the job went by capture dates.
    MyComplete(std::shared_ptr<FileManager> fileManager, std::shared_ptr<const QList<FileFailure>> errors,
               qsizetype total, std::optional<FileFailure> writeOutFailure = std::nullopt,
               qsizetype alreadyInDestination = 0, bool refused = false, qsizetype skippedUndated = 0,
               DateSourceCounts dateSources = {}, QWidget* parent = nullptr);
    // The summary of `result`, the run's hand-over.
    MyComplete(std::shared_ptr<FileManager> fileManager, const RunResult& result, QWidget* parent = nullptr);
    ~MyComplete() override;

    bool acceptsBackRequest() const override { return false; }

    const std::shared_ptr<FileManager> fileManager;
    const std::shared_ptr<const QList<FileFailure>> errors;
    const qsizetype total;
    const std::optional<FileFailure> writeOutFailure;
    const qsizetype alreadyInDestination;
    const bool refused;
    const qsizetype skippedUndated;
    const DateSourceCounts dateSources;
    // The files found in the destination already, in run order (empty when not given).
    const std::shared_ptr<const QList<Placement>> alreadyInDestinationFiles;
    // The files left for want of a capture date, in run order (empty when not given).
    const std::shared_ptr<const QList<Placement>> skippedUndatedFiles;
    // The journal of the whole run, for its undo; empty: the run cannot be undone from here.
    const QString journal;

    qsizetype numberPlaced() const { return total - numberFailed() - alreadyInDestination - skippedUndated; }
    qsizetype numberFailed() const { return errors ? errors->size() : 0; }
    bool hasErrors() const { return numberFailed() > 0; }
    // Every file may have been copied and the run still have failed: the copies may not be on the disk.
    bool runFailed() const { return hasErrors() || writeOutFailure.has_value() || refused; }

    // For a run ended by a stop: `notReached` selected files were never placed, nor failed, and stay
    // where they were; told on a count line of their own under the others.
    void showStopped(qsizetype notReached);
    qsizetype notReachedByStop() const { return m_notReached; }

protected:
    void retranslate() override;

private:
    // What only a run's result gives.
    struct RunDetails {
        std::shared_ptr<const QList<Placement>> alreadyInDestination;
        std::shared_ptr<const QList<Placement>> skippedUndated;
        QString journal;
        bool undoable = false;                     // the run changed something undo can reverse
        std::optional<FileFailure> unlistedFolder; // a destination folder not searched for copies
    };
    MyComplete(std::shared_ptr<FileManager> fileManager, std::shared_ptr<const QList<FileFailure>> errors,
               qsizetype total, std::optional<FileFailure> writeOutFailure, qsizetype alreadyInDestination,
               bool refused, qsizetype skippedUndated, DateSourceCounts dateSources, RunDetails details,
               QWidget* parent);

    QString dateSourcesText(const AppLocalizations& texts) const;
    void showErrorFiles();
    void returnHome();
    void showAlreadyInDestination();
    void showSkippedUndated();
    void startUndo();
    void undoFinished(const UndoOutcome& outcome);
    void showNotUndone();
    void showUndoStatus();

    QToolButton* m_homeButton;
    QLabel* m_resultIcon;
    QLabel* m_countLabel;
    QLabel* m_countNumber;
    QLabel* m_errorLabel;
    QLabel* m_errorNumber;
    QLabel* m_writeOutLabel = nullptr;
    QLabel* m_unlistedLabel = nullptr;
    QString m_unlistedFolder;
    QLabel* m_refusedLabel = nullptr;
    QLabel* m_alreadyThereLabel = nullptr;
    QLabel* m_skippedLabel = nullptr;
    QLabel* m_dateSourcesLabel = nullptr;
    QVBoxLayout* m_layout;
    QWidget* m_countRow;
    QLabel* m_stoppedLabel = nullptr;
    qsizetype m_notReached = 0;
    QPushButton* m_showErrorsButton = nullptr;
    QPushButton* m_returnButton;
    QPushButton* m_showAlreadyThereButton = nullptr;
    QPushButton* m_showSkippedButton = nullptr;
    QPushButton* m_undoButton = nullptr;
    QLabel* m_undoStatus = nullptr;
    QPushButton* m_showNotUndoneButton = nullptr;
    RunUndo* m_undo = nullptr;
    // The undo's outcome, once it is through.
    enum class UndoState { none, running, done, failed };
    UndoState m_undoState = UndoState::none;
    QString m_undoProblem;
    std::shared_ptr<const QList<JournalUndo::Step>> m_notUndone;
};
