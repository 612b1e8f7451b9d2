#pragma once

#include "dates/date_layout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class FileManager;

// The first line of each run in a journal: which run wrote the lines after it. Undo takes from it
// the only two trees a line may name, and the folders it may reach them through.
//
// {"plivraJournal":2,"origin":"…","destination":"…","originReal":"…","destinationReal":"…",
//  "layout":"yearMonthDay","move":true,"skipIdentical":false,"verify":false,"deleteEmptyFolders":false}
//
// `origin` and `destination` are absolute and clean, as the lines spell their paths; the `Real`
// ones are the same folders with every link resolved at the start of the run, which undo walks down
// from the root without following any link.
struct JournalHeader {
    static constexpr int version = 2;

    QString origin;
    QString destination;
    QString originReal;
    QString destinationReal;
    DateLayout layout = DateLayout::yearMonthDay;
    bool move = false;
    bool skipIdentical = false;
    // Written only when set: a copy anywhere under the destination counted, so the targets of the
    // files found there already may lie outside its date folders.
    bool skipIdenticalAnywhere = false;
    bool verify = false;
    bool deleteEmptyFolders = false;

    // The header of a run of `job`; the real folders are left empty when they cannot be resolved.
    static JournalHeader forJob(const FileManager& job);
    // The header written on `line`, or nullopt when the line is no header of this version.
    static std::optional<JournalHeader> of(QByteArrayView line);
    // Whether the line starts like a header of any version, for a message about an older one.
    static bool looksLikeHeader(QByteArrayView line);

    // One line, without its line feed.
    QByteArray line() const;

    // Whether `other` names the same origin and destination, as spelled and as resolved. A journal
    // keeps the runs of one pair of folders: a header naming others was not written by its runs.
    bool namesTheSameFolders(const JournalHeader& other) const;
};

// `path` made absolute against the working folder and cleaned, as a journal spells it.
QString journalPath(const QString& path);
// The folder with every link resolved; empty, with the reason in `error` when asked, when it cannot be.
QString realFolder(const QString& path, int* error = nullptr);
// Appends `,"name":"text"` with `text` as JSON; a byte of a name that is not UTF-8 (a lone surrogate
// in the text) is written as "\udcXX" and reads back as itself.
void appendJsonMember(QByteArray& line, const char* name, const QString& text);
