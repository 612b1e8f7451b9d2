#pragma once

#include "placement/file_placement.h"
#include "run/file_failure.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class TargetNames;

// The file a placer works on: where it comes from, the date folder it goes to and the name it is
// to have there. A move held in a window keeps its own until the window is settled.
struct FileInHand {
    // What a failure says was tried on the file.
    enum class Operation { copy, rename, readBack };

    QString source;
    QDateTime date;
    QString name;
    QString folder;
    QString target;
    int counter = 0;
    bool untestedTry = true; // whether the next name is tried without a test on the disk first

    // The first name of the folder not known to be taken, as the target; given.
    const QString& nextFreeName(TargetNames& names);
    // The target was found taken, or is now the file's: the names after it are tested on the disk.
    void nameTaken(TargetNames& names);
    // Gives the staged copy the first free name, trying the next ones while names are taken. Gives 0
    // or the error of the placing; on 0 the copy lies at the target.
    int placeCopy(PendingCopy& copy, TargetNames& names);

    // `operation` of the target failing with the system's `error`.
    FileFailure failure(Operation operation, int error) const;
    // The failure of a copy whose source changed while it was copied: what was written meanwhile
    // may be missing from it, so it is not placed.
    FileFailure changedFailure() const;
    // The failure of a copy that read back from the disk is not what was written: it is never placed.
    FileFailure damagedFailure() const;
};

// What staging the copy of a file gave: the copy, or what kept it from being made.
struct Staging {
    std::unique_ptr<PendingCopy> copy;
    // Without a copy: what failed and the system's error (0 for a changed source).
    PendingCopy::Stage stage = PendingCopy::Stage::source;
    int error = 0;
    // Without a copy: the date folder vanished and could not be made again.
    std::optional<FileFailure> folderFailure;

    bool stopped() const { return !copy && !folderFailure && stage == PendingCopy::Stage::stopped; }
    // Why the copy of `file` could not be made, `operation` being what the run does with the file.
    FileFailure failureOf(const FileInHand& file, FileInHand::Operation operation) const;
};

// Reads the written-out copy back; false with `failure` set when it differs from the source or cannot be read.
bool readBackWhole(PendingCopy& copy, const FileInHand& file, FileFailure& failure);
