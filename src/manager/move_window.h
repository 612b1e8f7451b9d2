#pragma once

#include "file_failure.h"
#include "file_placement.h"
#include "file_records.h"
#include "file_status.h"
#include "placement_dates.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QThread>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// A window of moves across file systems: its copies are written out to the disk together, read back,
// named, written out once more and only then are their originals removed. Two write-outs per window
// instead of two per file; the bounds keep the descriptors (two per copy, two windows at a time) and
// the memory the kernel holds for unwritten pages within reason.
constexpr size_t heldMovesAtMost = 64;
constexpr qint64 heldBytesAtMost = qint64(64) << 20;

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
    std::vector<HeldMove> moves;
    qint64 bytes = 0;
    quint64 device = 0;       // of the target folders
    QSet<FileIdentity> files; // each held source
    QSet<QString> sourceFolders;
    QSet<QString> targetFolders;
    int written = 0; // the error of the write-out of its copies
    // Writes the copies out and reads them back while the run copies the next window.
    std::unique_ptr<QThread> readingBack;

    bool isFull() const { return moves.size() >= heldMovesAtMost || bytes >= heldBytesAtMost; }
    // Writes out the file system of the window's copies (one is enough: they share it) and gives
    // the error; 0 when no copy is held.
    int writeOut() const;
    bool touches(const QString& folder) const {
        return targetFolders.contains(folder) || sourceFolders.contains(folder);
    }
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

// Writes out the copies of `window` with one write-out of their file system, then reads each back
// from the disk, all asked of the disk at once. Touches nothing but the window's copies: it runs
// on a second thread while the run goes on.
void writeOutAndReadBack(MoveWindow& window);
