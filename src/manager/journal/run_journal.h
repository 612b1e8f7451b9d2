#pragma once

#include "files/file_handle.h"
#include "journal/journal_header.h"
#include "run/handled_file.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The journal of a run: a header line (JournalHeader), then one JSON line per date folder made and
// per file handled, appended to a file as the run goes, so that JournalUndo can reverse it. Each line
// is written whole in one write the moment it is added, and the line of an origin about to go is
// added before it goes (HandledFile::intent): a run killed at any moment leaves every line undo needs,
// and at most a last line cut short, which the reader skips.
//
// A line: {"action":"copied","source":"…","target":"…","size":N,"modified":"ISO time","digest":"…"};
// the actions are folderMade (target only), copied, moved, movedAcrossDevices, alreadyThere and
// originRemoved (HandledFile::Action); "intent":true marks a line written before its origin went,
// "link":true a source read through a link, and an originRemoved line carries "modifiedNs" and
// "targetModifiedNs". Bytes of a name that are not UTF-8 are written as "\udcXX".
class RunJournal final {
public:
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Opens `path` for appending, making it when missing, and writes `header` to the disk. Refuses,
    // with null and `problem` saying why, a journal inside the origin's tree (the run would move it),
    // an existing file that is not a journal (it would be damaged by the lines), and a journal whose
    // first header names other folders, or cannot be read (undo trusts the folders of that header only).
    static std::unique_ptr<RunJournal> open(const QString& path, const JournalHeader& header, QString& problem);

    // The error number of the first failed write; 0 when none. After a failure nothing more is written.
    int error() const { return m_error; }

    // Writes the line of `handled`. Gives 0 or the error number.
    int add(const HandledFile& handled);
    // Writes the lines of `handled` in one write, as the intents of the origins about to go are given
    // together. Gives 0 or the error number.
    int add(const QList<HandledFile>& handled);
    // Writes the lines to the disk. Gives 0 or the error number.
    int sync();

    static QString actionName(HandledFile::Action action);
    // One line, without its line feed.
    static QByteArray lineOf(const HandledFile& handled);

private:
    explicit RunJournal(FileHandle file);
    int write(const QByteArray& line);

    FileHandle m_file;
    int m_error = 0;
};
