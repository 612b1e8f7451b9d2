#pragma once

#include "run/organize_run.h"

#include <deque>
#include <optional>

// What a run tells its observer and keeps in its result, in catalogue order. A file whose outcome is
// not known yet (a move that waits in a window of copies to be written out together) holds its place:
// what comes after it waits until it is settled, so that the journal, the list of failures and the
// placements read as if every file had been placed one after another.
class RunReports final {
public:
    // What became of one file, or of one date folder the run made.
    struct Outcome {
        std::optional<Placement> placement; // where the file now lies, or the copy that was there already
        std::optional<HandledFile> handled; // for the journal
        std::optional<FileFailure> failure;
    };

    RunReports(RunResult& result, const RunObserver& observer);
    Q_DISABLE_COPY_MOVE(RunReports)

    // Told at once unless a held file comes before it.
    void report(Outcome outcome);
    // Keeps the place of a file whose outcome comes later; gives the ticket that settles it.
    qsizetype hold();
    void settle(qsizetype ticket, Outcome outcome);

    // Tells the observer that these origins are about to go. Gives 0, or the error that keeps them:
    // the run's journal failure is then set and the run stops.
    int originsGoing(const QList<HandledFile>& going);
    bool journalFailed() const { return m_result.journalFailure.has_value(); }
    // The failure of a file whose origin stayed because the journal could not be written.
    FileFailure journalFailureOf(const QString& source) const;

private:
    struct Entry {
        Outcome outcome;
        bool held = false;
    };

    void tell(const Outcome& outcome);
    void release();

    RunResult& m_result;
    const RunObserver& m_observer;
    std::deque<Entry> m_waiting;
    qsizetype m_firstTicket = 0; // the ticket of m_waiting's front
};
