#pragma once

#include "dates/placement_dates.h"
#include "files/file_status.h"
#include "placement/file_in_hand.h"
#include "placement/move_window_size.h"
#include "scan/file_records.h"

#include <QSet>
#include <QString>

#include <vector>

class RunReports;
class TargetNames;

// A move across file systems waiting in a window: its copy is made (or failed), not yet named.
struct HeldMove {
    FileInHand file;
    const FileRecord* record = nullptr;
    PlacedDate date;
    qsizetype ticket = 0; // its place in the run's reports
    Staging staging;
    // What reading the copy back from the disk gave.
    int readError = 0;
    bool readSame = false;
};

// A window of moves across file systems: its copies are written out to the disk together, read back,
// named, written out once more and only then are their originals removed (MoveWindowSize). The
// window owns its moves' copies, and with them the locks on their originals, until it is settled.
class MoveWindow final {
public:
    explicit MoveWindow(MoveWindowSize size = {})
        : m_size(size) {}
    Q_DISABLE_COPY_MOVE(MoveWindow)

    bool isEmpty() const { return m_moves.empty(); }
    bool isFull() const {
        return qsizetype(m_moves.size()) >= qMax<qsizetype>(m_size.files, 1) || m_bytes >= m_size.bytes;
    }
    // Holds a move of a file of `status` into a folder on `targetDevice`: the first sets the device
    // of the window.
    void add(HeldMove move, const FileStatus& status, quint64 targetDevice);
    // Whether a look for an identical copy of the file `name` of `sourceFolder` in `targetFolder`
    // would see the disk otherwise than after these moves: one of them takes a name there that the
    // look walks through (the same name root), or empties a name there (a source in that folder),
    // or lands in the file's own folder.
    bool changesLookFor(const QString& targetFolder, const QString& name, const QString& sourceFolder) const;
    // Whether a file of `status`, from `sourceFolder` into `targetFolder` on `targetDevice`,
    // would meet a move of this window: one write-out covers one file system; a second name of
    // a held file would find it locked; a folder that is both a source and a target of held
    // moves would see its names change.
    bool meets(const FileStatus& status, const QString& sourceFolder, const QString& targetFolder,
               quint64 targetDevice) const {
        return !m_moves.empty() && (targetDevice != m_device || m_files.contains(status.identity) ||
                                    m_sourceFolders.contains(targetFolder) || m_targetFolders.contains(sourceFolder));
    }

    // Writes out the window's copies with one write-out of their file system, then reads each back
    // from the disk, all asked of the disk at once. Touches nothing but the window's copies: it may
    // run on a second thread while the run goes on.
    void writeOutAndReadBack();

    // After writeOutAndReadBack: file by file in order, the name (the first free one, as if the
    // files before had all been placed one by one) for each copy that the disk gave back whole;
    // one write-out of the names; then the removal of each original whose copy got its name. Every
    // move of the window is settled in `reports`, and the window is left empty.
    void settle(TargetNames& names, RunReports& reports);

private:
    // Gives the move's copy its name; false with `failure` set when the move cannot be placed.
    bool name(HeldMove& move, TargetNames& names, FileFailure& failure) const;
    // The journal holds every origin of the window before the first goes; false when it cannot.
    bool journalOriginsGoing(RunReports& reports) const;
    // Writes out the file system of the window's copies (one is enough: they share it) and gives
    // the error; 0 when no copy is held.
    int writeOut() const;

    MoveWindowSize m_size;
    std::vector<HeldMove> m_moves; // in catalogue order
    qint64 m_bytes = 0;
    quint64 m_device = 0;       // of the target folders
    QSet<FileIdentity> m_files; // each held source
    QSet<QString> m_sourceFolders;
    QSet<QString> m_targetFolders;
    // Each held move's target folder and the root of its name (nameRoot), joined by a slash.
    QSet<QString> m_targetNameRoots;
    int m_written = 0; // the error of the write-out of its copies
};

// The part of a file name that every counter name of it shares, and of every name whose counter names
// meet it: the part before the first dot, without the "(n)" counters at its end, in folded case (a
// file system may fold case). "IMG(2)(1).jpg" and "img.png" have the same root.
QString nameRoot(const QString& name);
