#pragma once

#include "file_failure.h"
#include "file_placement.h"
#include "file_records.h"
#include "file_status.h"
#include "move_window_size.h"
#include "placement_dates.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// A window of moves across file systems: its copies are written out to the disk together, read back,
// named, written out once more and only then are their originals removed (MoveWindowSize).

// What the placer knows of the file in hand, kept by a held move for the time it is finished.
struct FileInHand {
    QString source;
    QDateTime date;
    QString name;
    QString folder;
    QString target;
    int counter = 0;
    bool untestedTry = true;
};

// A move across file systems waiting in the window: its copy is made (or failed), not yet named.
struct HeldMove {
    FileInHand file;
    const FileRecord* record = nullptr;
    PlacedDate date;
    qsizetype ticket = 0;
    std::unique_ptr<PendingCopy> copy; // none when the copy failed, for the reason below
    std::optional<FileFailure> folderFailure;
    PendingCopy::Stage failedStage = PendingCopy::Stage::source;
    int failedError = 0;
    // What reading the copy back from the disk gave.
    int readError = 0;
    bool readSame = false;
};

// The moves of one window, and what they hold: a file that would meet one of them waits.
struct MoveWindow {
    explicit MoveWindow(MoveWindowSize size_ = {})
        : size(size_) {}

    MoveWindowSize size;
    std::vector<HeldMove> moves;
    qint64 bytes = 0;
    quint64 device = 0;       // of the target folders
    QSet<FileIdentity> files; // each held source
    QSet<QString> sourceFolders;
    QSet<QString> targetFolders;
    // Each held move's target folder and the root of its name (nameRoot), joined by a slash.
    QSet<QString> targetNameRoots;
    int written = 0; // the error of the write-out of its copies
    // Writes the copies out and reads them back while the run copies the next window.
    std::jthread readingBack;

    bool isFull() const { return qsizetype(moves.size()) >= qMax<qsizetype>(size.files, 1) || bytes >= size.bytes; }
    // Writes out the file system of the window's copies (one is enough: they share it) and gives
    // the error; 0 when no copy is held.
    int writeOut() const;
    // Holds a move that comes from `folder`, or one into `folder` whose name the counter rule may
    // give to a file called `name` there.
    void add(HeldMove move, const FileStatus& status);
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
        return !moves.empty() && (targetDevice != device || files.contains(status.identity) ||
                                  sourceFolders.contains(targetFolder) || targetFolders.contains(sourceFolder));
    }
};

// The part of a file name that every counter name of it shares, and of every name whose counter names
// meet it: the part before the first dot, without the "(n)" counters at its end, in folded case (a
// file system may fold case). "IMG(2)(1).jpg" and "img.png" have the same root.
QString nameRoot(const QString& name);

// Writes out the copies of `window` with one write-out of their file system, then reads each back
// from the disk, all asked of the disk at once. Touches nothing but the window's copies: it runs
// on a second thread while the run goes on.
void writeOutAndReadBack(MoveWindow& window);
