/*
 * Passes outcomes on in the order their places were taken, even when some become known late. hold
 * queues an empty entry, report queues behind it, and settle fills it and has release tell
 * everything up to the next held entry. tell is where an outcome reaches both the result and the
 * observer. originsGoing bypasses this queue and asks the observer at once.
 */
#include "run/run_reports.h"

#include <cerrno>

using namespace Qt::StringLiterals;

RunReports::RunReports(RunResult& result, const RunObserver& observer)
    : m_result(result)
    , m_observer(observer) {}

void RunReports::report(Outcome outcome) {
    // A queue that is not empty has a held entry at its front, because release stops only there or
    // at the end.
    if (m_waiting.empty()) {
        tell(outcome);
        return;
    }
    m_waiting.push_back(Entry{std::move(outcome), false});
}

qsizetype RunReports::hold() {
    m_waiting.push_back(Entry{Outcome{}, true});
    // With m_firstTicket 5 and two entries waiting, the new one is third and gets ticket 7; settle
    // turns 7 back into index 2.
    return m_firstTicket + qsizetype(m_waiting.size()) - 1;
}

void RunReports::settle(qsizetype ticket, Outcome outcome) {
    const qsizetype index = ticket - m_firstTicket;
    Q_ASSERT(index >= 0 && index < qsizetype(m_waiting.size()) && m_waiting[size_t(index)].held);
    m_waiting[size_t(index)] = Entry{std::move(outcome), false};
    release();
}

int RunReports::originsGoing(const QList<HandledFile>& going) {
    // After one journal failure the observer is not asked again, and every later call gives the
    // same error.
    if (journalFailed())
        return m_result.journalFailure->errorCode;
    if (!m_observer.originsGoing || going.isEmpty())
        return 0;
    QList<HandledFile> intents = going;
    for (HandledFile& intent : intents)
        intent.intent = true;
    const int error = m_observer.originsGoing(intents);
    if (error != 0)
        m_result.journalFailure = FileFailure::fromErrno(QString(), u"Cannot write the journal"_s, QString(), error);
    return error;
}

FileFailure RunReports::journalFailureOf(const QString& source) const {
    return FileFailure::fromErrno(source, u"Cannot write the journal: the file stays where it was"_s, source,
                                  m_result.journalFailure ? m_result.journalFailure->errorCode : EIO);
}

void RunReports::tell(const Outcome& outcome) {
    if (outcome.placement) {
        // A copy already in the destination takes precedence over skipped, so a placement lands in
        // one list only.
        if (outcome.placement->alreadyInDestination)
            m_result.alreadyInDestination.append(*outcome.placement);
        else if (outcome.placement->skipped)
            m_result.skipped.append(*outcome.placement);
        else
            m_result.placements.append(*outcome.placement);
        m_result.dateSources.add(outcome.placement->dateOrigin);
    }
    if (outcome.handled && m_observer.handled)
        m_observer.handled(*outcome.handled);
    if (outcome.failure) {
        m_result.errors.append(*outcome.failure);
        if (m_observer.failed)
            m_observer.failed(*outcome.failure);
    }
}

void RunReports::release() {
    while (!m_waiting.empty() && !m_waiting.front().held) {
        const Entry entry = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The ticket count moves with the pop and before tell, so tickets still match their
        // indexes while the observer runs.
        ++m_firstTicket;
        tell(entry.outcome);
    }
}
