#pragma once

#include "unique_fd.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

// Low-level placement of files that never replaces an entry: the test that a name is free and the
// placement under that name are one system call, which refuses a taken name with EEXIST. Every
// function gives 0 or the system's error number.

// Where a copy waits for its name. `automatic` uses an unnamed file of the target folder when the
// file system can make one, and a hidden temporary file there otherwise; `hiddenFile` always
// uses the hidden temporary file.
enum class CopyStaging { automatic, hiddenFile };

// A complete copy of a source file inside its target folder that has no name yet. Nothing appears
// under a target name before placeAs succeeds; an unplaced copy is removed with this object.
class PendingCopy final {
public:
    // What failed when start gives no copy.
    enum class Stage { source, target };

    ~PendingCopy();
    Q_DISABLE_COPY_MOVE(PendingCopy)

    // Copies the bytes of `source` into a new file of `folder` that carries the source's permission
    // bits. On failure gives null, with the error number in `error` and the side that failed in
    // `stage` (opening or reading the source, or making or writing the copy).
    static std::unique_ptr<PendingCopy> start(const QString& source, const QString& folder, int& error, Stage& stage,
                                              CopyStaging staging = CopyStaging::automatic);

    // The source's status as it was opened for the copy.
    const struct stat& sourceStatus() const { return m_source; }

    // Sets the copy's modification time and then its access time, in one call where the system
    // allows. Gives 0, or the error of the refused one, with `accessFailed` telling which it was.
    int setTimes(const timespec& modified, const timespec& accessed, bool& accessFailed);
    // Gives the copy the source's owner; callers may ignore a refusal.
    int takeSourceOwner();
    // Writes the copy's data and status to the disk.
    int flush();
    // Gives the copy the name `target` unless an entry has it already (EEXIST). The target must lie
    // in the folder given to start.
    int placeAs(const QString& target);
    bool isPlaced() const { return m_placed; }

private:
    PendingCopy() = default;

    UniqueFd m_fd;              // the copy
    QByteArray m_temporaryPath; // empty for an unnamed file
    struct stat m_source {};
    bool m_placed = false;
};

// Renames `source` to `target` unless an entry has that name: 0, EEXIST, EXDEV when the two lie on
// different file systems, or another error number. Where the file system cannot refuse a taken
// name in the rename itself, a hard link and the removal of the old name do the same.
int renameNoReplace(const QString& source, const QString& target);

// Makes at `target` a symbolic link with the same content and times as the link `source`, unless an
// entry has that name (EEXIST).
int copyLinkNoReplace(const QString& source, const QString& target);

int removeFile(const QString& path);
// Writes the entries of `folder` to the disk.
int syncFolder(const QString& folder);
// Writes every pending change of the file system that holds `path` to the disk.
int syncFileSystemOf(const QString& path);

// `time` as a system time. When `precise` names the same millisecond as `time`, `precise` is given,
// so a time read from the disk keeps its nanoseconds.
timespec systemTime(const QDateTime& time, const timespec& precise);
