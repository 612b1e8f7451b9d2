#pragma once

#include "handled_file.h"
#include "unique_fd.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

// The journal of a run: one JSON line per date folder made and per file handled, appended to a file
// as the run goes, so that JournalUndo can reverse it. Lines are written out in batches (at most a
// fraction of a second apart) and at the end, each batch whole in one write: a run killed at any
// moment leaves a journal of what it did up to its last batch, and at most a last line cut short,
// which the reader skips.
//
// A line: {"action":"copied","source":"…","target":"…","size":N,"modified":"ISO time","digest":"…"};
// the actions are folderMade (target only), copied, moved, movedAcrossDevices, alreadyThere and
// originRemoved (HandledFile::Action). Bytes of a name that are not UTF-8 are written as "\udcXX".
class RunJournal final {
public:
    // Opens `path` for appending, making it when missing; isOpen() says whether that worked.
    explicit RunJournal(const QString& path);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    bool isOpen() const { return m_fd.isValid(); }
    // The error number of the failed open or of the first failed write; 0 when none.
    int error() const { return m_error; }

    void add(const HandledFile& handled);
    // Writes the lines held so far. Gives 0 or the error number.
    int flush();

    static QString actionName(HandledFile::Action action);
    // One line, without its line feed.
    static QByteArray lineOf(const HandledFile& handled);

private:
    UniqueFd m_fd;
    QByteArray m_pending;
    QElapsedTimer m_sinceFlush;
    int m_error = 0;
};
