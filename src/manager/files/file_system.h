#pragma once

#include "files/file_handle.h"
#include "files/file_status.h"
#include "files/stop_request.h"

#include <QString>

#include <cerrno>
#include <ctime>
#include <string>

// The engine's one way to the file system: every system call the engine makes on files and folders
// goes through here, with a POSIX side (file_system_posix.cpp) and a Win32 side (file_system_win32.cpp).
//
// The contract, the same on both: every function that can fail gives 0 or an error number of
// <cerrno> (the Win32 side maps the system's own codes onto them: a taken name is EEXIST, another
// volume EXDEV, a file another program holds open ETXTBSY, a lock held elsewhere EWOULDBLOCK), which
// systemErrorMessage turns into text. Paths are the engine's own text paths (forward slashes; on
// Windows the layer makes \\?\ paths of them, so lengths past 260 characters work); names are one
// path component. Nothing here ever replaces an existing entry unless its name says so.
namespace fileSystem {

// The error number of a file that changed after it was checked: ESTALE, which Windows' C library
// lacks; there it is a number beyond those the Win32 side maps system codes onto.
#ifdef ESTALE
inline constexpr int staleFileError = ESTALE;
#else
inline constexpr int staleFileError = 116;
#endif

// Whether a symbolic link (a reparse point on Windows) at the last component is followed.
enum class Links { follow, leave };

// What openIn opens.
enum class Opening {
    fileToRead,   // a file, for reading; a link there is refused (ELOOP)
    folder,       // a folder, to work in; a link there is refused (ELOOP, or ENOTDIR)
    fileToRemove, // a file, held only to check its identity before it is removed (no sharing refused)
};

// --- Opening ---------------------------------------------------------------------------------------

// Opens a file for reading, following links; never blocks on a FIFO or takes a terminal.
FileHandle openToRead(const QString& path, int& error);
// Opens a file again to read back what was written to it, without changing its access time where the
// system allows that.
FileHandle openToReadBack(const QString& path, int& error);
// Opens a folder, following links, to list it or to work in it.
FileHandle openFolder(const QString& path, int& error);
// Opens a file to append to it, making it (mode 0644 on POSIX) when missing: for journals.
FileHandle openToAppend(const QString& path, int& error);
// Makes a new empty file at `path` for writing (mode 0600 on POSIX), refusing a taken name (EEXIST)
// and never following a link there.
FileHandle createNew(const QString& path, int& error);
// Opens `name` inside `folder` (a handle from openFolder or openIn) as `opening` says, never following
// a link at `name`.
FileHandle openIn(const FileHandle& folder, const QString& name, Opening opening, int& error);
// Opens a file for reading as openToRead does; with Links::leave a link at `path` is refused (ELOOP).
FileHandle openToRead(const QString& path, Links links, int& error);
// Makes a new empty file for reading and writing (mode 0600 on POSIX) named `prefix` followed by six
// random letters and digits, trying other names while they are taken; `path` receives its path.
FileHandle createUniquelyNamed(const QString& prefix, QString& path, int& error);

// A file without a name in `folder`, for writing, with `permissions` (POSIX): it appears under a name
// only through nameUnnamed, and vanishes if the process ends first. EOPNOTSUPP where the system or
// the file system cannot make one (always on Windows).
FileHandle createUnnamedIn(const QString& folder, quint32 permissions, int& error);
// Gives the unnamed file of createUnnamedIn the name `target`, in its folder, unless it is taken
// (EEXIST).
int nameUnnamed(const FileHandle& file, const QString& target);
// Whether createUnnamedIn can work in this process at all.
bool canCreateUnnamed();
// Opens `name` inside `folder` for reading as openIn's Opening::fileToRead does, but following a link
// at `name` (the links before it are still never followed).
FileHandle openInFollowingLink(const FileHandle& folder, const QString& name, int& error);
// A second handle to what `file` holds, closed on its own (it shares the offset of `file` on POSIX).
FileHandle duplicate(const FileHandle& file, int& error);
// A path that opens the unnamed file of createUnnamedIn again (openToReadBack, for one) while `file`
// stays open; empty where there are no unnamed files.
QString pathOfUnnamed(const FileHandle& file);

// --- Status ----------------------------------------------------------------------------------------

int statusOf(const FileHandle& file, FileStatus& status);
int statusOf(const QString& path, FileStatus& status, Links links);
int statusIn(const FileHandle& folder, const QString& name, FileStatus& status, Links links);
// The path of `path` with every link and `.`/`..` resolved, as the system names it.
int realPath(const QString& path, QString& real);

// --- Reading and writing -----------------------------------------------------------------------------

// Reads up to `length` bytes at the current offset; `got` is 0 at the end.
int readSome(const FileHandle& file, char* buffer, qint64 length, qint64& got);
// Reads `length` bytes from `offset`, fewer only at the end of the file.
int readAt(const FileHandle& file, qint64 offset, char* buffer, qint64 length, qint64& got);
// Writes all `length` bytes at the current offset (the end, for a file opened to append).
int writeAll(const FileHandle& file, const char* data, qint64 length);
// Copies every byte of `in` from its current offset to `out`: inside the system where it can (the
// kernel's copy on Linux), by reading and writing otherwise. `expectedSize` is the size read when `in`
// was opened: a file that grows meanwhile is copied as it was then. A stop asked for is seen between
// blocks of a few mebibytes, and gives ECANCELED with the copy incomplete.
int copyAll(const FileHandle& in, const FileHandle& out, qint64 expectedSize, const StopRequest& stop = {});

// --- Making sure it is on the disk ---------------------------------------------------------------------

// Writes the file's data and status to the disk.
int flush(const FileHandle& file);
// Writes the file's data to the disk (its status too where the system has no cheaper call).
int flushData(const FileHandle& file);
// Writes every pending change of the file system that holds `file` to the disk (syncfs on Linux); on
// Windows, which has no such call for a program without administrator rights, the file's own flush.
int flushFileSystem(const FileHandle& file);
int flushFileSystemOf(const QString& path);
// Writes the entries of `folder` to the disk (0 on Windows, whose file systems log their own entries).
int flushFolder(const QString& folder);

// Advice to the system's cache, never required: false where it was refused.
enum class CacheAdvice {
    sequential, // the file will be read from start to end
    dropCached, // forget the file's cached pages, so the next reading comes from the disk
    readSoon,   // start reading the whole file into the cache without waiting
};
bool advise(const FileHandle& file, CacheAdvice advice);
// Starts writing `length` bytes of `file` from `offset` to the disk and returns without waiting for
// them, so that the disk works while the program goes on: advice as well, which proves nothing and
// reports no failure of the writing; flush stays the proof, and tells a failure. False where it was
// refused, and always on Windows.
bool startWritingOut(const FileHandle& file, qint64 offset, qint64 length);

// --- Locks, times, permissions -------------------------------------------------------------------------

// Takes an exclusive lock on the whole file, without waiting, held until the handle closes.
// EWOULDBLOCK when another holder has it; another error where the file system has no locks.
int lockExclusive(const FileHandle& file);
// Sets the modification and access times; a null one is left as it is.
int setTimes(const FileHandle& file, const timespec* modified, const timespec* accessed);
// Sets the times of a symbolic link itself.
int setLinkTimes(const QString& path, const timespec& modified, const timespec& accessed);
// Sets the POSIX permission bits; 0 on Windows, which has none.
int setPermissions(const FileHandle& file, quint32 permissions);
int setOwner(const FileHandle& file, quint32 owner, quint32 group);
// The process's file-creation mask (0 on Windows).
quint32 creationMask();

// --- Names -----------------------------------------------------------------------------------------------

// Renames `from` to `to` unless an entry has that name: 0, EEXIST, EXDEV when they lie on different
// file systems, or another error. Where the file system cannot refuse a taken name in the rename
// itself, a hard link and the removal of the old name do the same, and without hard links the rename
// lands on an empty file that an exclusive create made to reserve the name.
int renameNoReplace(const QString& from, const QString& to);
int renameNoReplaceIn(const FileHandle& fromFolder, const QString& fromName, const FileHandle& toFolder,
                      const QString& toName);
int hardLink(const QString& existing, const QString& newName);
int removeFile(const QString& path);
int removeFileIn(const FileHandle& folder, const QString& name);
int removeFolder(const QString& path);
int removeFolderIn(const FileHandle& folder, const QString& name);
int makeFolder(const QString& path);
int makeFolderIn(const FileHandle& folder, const QString& name);
int readLink(const QString& path, QString& content);
int makeLink(const QString& content, const QString& path);
// A path naming what `handle` holds, for calls that take paths, reached without following any link
// before it: /proc/self/fd/N on Linux; the path the handle was opened by on Windows, where the open
// handle keeps it from being renamed or removed.
QString heldPath(const FileHandle& handle);

// A path in the system's own form (bytes on POSIX, a \\?\ path on Windows), made ahead of time for
// removeNativeFile, which may not convert anything.
#ifdef Q_OS_WIN
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
std::basic_string<NativeChar> nativeFormOf(const QString& path);
// Removes the file at `path`, from nativeFormOf, with async-signal-safe calls only: for a handler of
// signals (or of console events on Windows) while the program ends.
int removeNativeFile(const NativeChar* path) noexcept;

// --- The process ---------------------------------------------------------------------------------------

qint64 processId();

} // namespace fileSystem
