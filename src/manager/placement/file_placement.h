#pragma once

#include "files/file_handle.h"
#include "files/file_status.h"
#include "files/stop_request.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <ctime>
#include <functional>
#include <memory>

// Low-level placement of files that never replaces an entry: the test that a name is free and the
// placement under that name are one system call, which refuses a taken name with EEXIST, or, where
// the file system has no such call, an exclusive create reserves the name before anything lands on
// it. Every function gives 0 or the system's error number.

// Where a copy waits for its name. `automatic` uses an unnamed file of the target folder when the
// file system can make one, and a hidden temporary file there otherwise; `hiddenFile` always
// uses the hidden temporary file.
enum class CopyStaging { automatic, hiddenFile };

// Whether the copy holds the source against other runs. A run that moves a file across file systems
// takes it `exclusive` for the whole move, so that two runs never both copy it and then each believe
// the other's removal of the original left its own copy the only one.
enum class SourceLock { none, exclusive };

// Whether the copy takes a digest of the source's bytes as it copies them, for verifyOnDisk. Without
// one the bytes may be copied inside the kernel and never pass through the process.
enum class CopyCheck { none, digest };

// A complete copy of a source file inside its target folder that has no name yet. Nothing appears
// under a target name before placeAs succeeds; an unplaced copy is removed with this object.
class PendingCopy final {
public:
    // What failed when start gives no copy: opening or reading the source, making or writing the
    // copy, the source changing while it was copied (or its path naming another file once locked),
    // or another run holding the source, or a stop asked for while the bytes were being copied.
    enum class Stage { source, target, changed, inUse, stopped };

    ~PendingCopy();
    Q_DISABLE_COPY_MOVE(PendingCopy)

    // Copies the bytes of `source` into a new file of `folder` that carries the source's permission
    // bits where the file system keeps them. On failure gives null, with the error number in `error`
    // (0 for `changed`) and what failed in `stage`. The source stays open, and locked when asked,
    // until this object goes. `stop` is looked at between blocks of the copy: a stop gives null with
    // `stopped`, the unfinished copy gone and the source untouched.
    static std::unique_ptr<PendingCopy> start(const QString& source, const QString& folder, int& error, Stage& stage,
                                              CopyStaging staging = CopyStaging::automatic,
                                              SourceLock lock = SourceLock::none, CopyCheck check = CopyCheck::none,
                                              const StopRequest& stop = {});

    // The source's status as it was opened for the copy.
    const FileStatus& sourceStatus() const { return m_source; }
    // Whether the source's size, modification time or change time differ now from when it was opened:
    // someone wrote to it, and the copy may lack what they wrote.
    bool sourceChanged() const;
    // Whether `path` still names the source file that was opened.
    bool sourceIsAt(const QString& path) const;

    // Sets the copy's modification time and then its access time, in one call where the system
    // allows. Gives 0, or the error of the refused one, with `accessFailed` telling which it was.
    int setTimes(const timespec& modified, const timespec& accessed, bool& accessFailed);
    // Gives the copy the source's owner; callers may ignore a refusal.
    int takeSourceOwner();
    // Writes the copy's data and status to the disk.
    int flush();
    // Writes every pending change of the copy's file system to the disk, this copy's data with it
    // even while it has no name: one write-out for many copies.
    int flushFileSystem();
    // Gives the copy the name `target` unless an entry has it already (EEXIST). The target must lie
    // in the folder given to start.
    int placeAs(const QString& target);
    bool isPlaced() const { return m_placed; }

    // The digest of the source's bytes taken while copying them (ContentDigest); empty unless start
    // was asked for one.
    const QString& digest() const { return m_digest; }
    // Reads the copy back from the disk and compares it with digest(): call after flush, whose
    // written pages are then dropped from the cache so that the bytes read are those on the disk.
    // Gives 0 with `same` set, or the error of the reading.
    int verifyOnDisk(bool& same);
    // Drops the copy's written pages from the cache and asks the disk for them again without waiting,
    // so that the readings of many copies overlap; verifyOnDisk then reads what comes back and drops
    // nothing more. Call after the copy is written out (flush or flushFileSystem).
    void startReadingBack();

    // Called by start after the bytes are copied and before the source is checked for changes: lets
    // a test write to the source at that moment. Set it only while no copy is being made.
    static void setBytesCopiedHook(std::function<void(const QString& source)> hook);
    // Called by verifyOnDisk before it reads the copy back, with a path that opens the copy for
    // writing: lets a test damage the copy between its writing and its reading.
    static void setCopyWrittenHook(std::function<void(const QString& copyPath)> hook);

private:
    PendingCopy() = default;

    // The steps of start. Opens the source, locked when asked, and reads its status; false with what
    // failed when it is not a regular file still at `source`.
    bool openSource(const QString& source, SourceLock lock, int& error, Stage& stage);
    // Makes the file that receives the copy, with the mode it was made with in `createdMode`.
    bool createCopy(const QString& folder, CopyStaging staging, quint32 wantedMode, quint32& createdMode, int& error);
    // Copies the source's bytes, with their digest when asked; gives 0 or the error (ECANCELED on a stop).
    int copyBytes(CopyCheck check, const StopRequest& stop);

    FileHandle m_in;         // the source, held open so that its changes can be seen
    FileHandle m_fd;         // the copy
    QString m_temporaryPath; // empty for an unnamed file
    FileStatus m_source;
    QString m_digest;
    bool m_placed = false;
    bool m_inFlight = false;    // m_temporaryPath is the one removeStagingFileInFlight removes
    bool m_readingBack = false; // startReadingBack dropped the written pages already
};

// Whether copies into `folder` wait in hidden staging files there, because its file system cannot
// make unnamed files.
bool stagesInHiddenFiles(const QString& folder);

// Makes an empty hidden staging file in `folder`, named ".plivra-<process>-XXXXXX" and locked for as
// long as `file` stays open, and gives its path in `path`; the caller removes it. Gives 0 or the
// system's error number.
int makeStagingFile(const QString& folder, FileHandle& file, QString& path);

// Removes the hidden staging files of `folder` that no live copy holds: those left by a run that was
// killed or lost its disk. Only names of exactly the staging pattern are looked at, so a user's own
// ".plivra-notes.txt" stays; a copy holds its staging file's lock while it lives, so one being
// written is never touched. Gives how many went.
// With StagingLeftovers::markersOnly, for folders where no copy is staged (the roots of a run, where
// the folder markers go): only empty files named as this version names them, ".plivra-<process>-XXXXXX",
// so that a user's ".plivra-backup", which has the older form, stays.
enum class StagingLeftovers : quint8 { copiesAndMarkers, markersOnly };
int removeAbandonedStagingFiles(const QString& folder, StagingLeftovers leftovers = StagingLeftovers::copiesAndMarkers);

// Removes the hidden staging file of the copy in flight, if any: for a program that ends on a signal
// during a copy. Only async-signal-safe calls; with several copies at once, one of them is known.
void removeStagingFileInFlight() noexcept;

// Renames `source` to `target` unless an entry has that name: 0, EEXIST, EXDEV when the two lie on
// different file systems, or another error number. Where the file system cannot refuse a taken
// name in the rename itself, a hard link and the removal of the old name do the same, and without
// hard links the rename lands on an empty file that an exclusive create made to reserve the name.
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
