#include "files/file_system.h"
#include "files/native_path.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int FileHandle::closeNative(Native native) {
    // close is not retried on EINTR on Linux: the descriptor is gone either way.
    return ::close(native) == 0 ? 0 : errno;
}

namespace fileSystem {
namespace {

int lastError() {
    return errno;
}

int result(int value) {
    return value == 0 ? 0 : errno;
}

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::file;
    if (S_ISDIR(mode))
        return FileKind::folder;
    if (S_ISLNK(mode))
        return FileKind::link;
    return FileKind::other;
}

void fill(const struct stat& from, FileStatus& status) {
    status.kind = kindOf(from.st_mode);
    status.size = qint64(from.st_size);
    status.modified = from.st_mtim;
    status.accessed = from.st_atim;
    status.changed = from.st_ctim;
    status.created = {};
    status.hasCreated = false;
    status.permissions = quint32(from.st_mode & 07777);
    status.owner = from.st_uid;
    status.group = from.st_gid;
    status.links = quint64(from.st_nlink);
    status.identity = {quint64(from.st_dev), quint64(from.st_ino)};
}

FileHandle opened(int fd, int& error) {
    error = fd >= 0 ? 0 : errno;
    return FileHandle(fd);
}

QByteArray nameOf(const QString& name) {
    return nativePath(name);
}

// Link, then remove the old name: for file systems whose rename cannot refuse a taken name.
int linkThenUnlink(const QByteArray& from, const QByteArray& to) {
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

// Removes the empty file that reserved `path`, unless the name no longer leads to that very file.
void removeReservation(const QByteArray& path, const struct stat& reservation) {
    struct stat now;
    if (::lstat(path.constData(), &now) == 0 && now.st_dev == reservation.st_dev && now.st_ino == reservation.st_ino &&
        S_ISREG(now.st_mode) && now.st_size == 0)
        ::unlink(path.constData());
}

// The last resort of a file system that has neither a refusing rename nor hard links (FAT and exFAT
// through FUSE): an exclusive create takes the name, refusing it when taken, and the rename then
// replaces only that empty file of our own. Testing the name and renaming would replace whatever
// another program created in between.
int reserveThenRename(const QByteArray& from, const QByteArray& to) {
    struct stat reservation;
    {
        const FileHandle reserved(
            ::open(to.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
        if (!reserved.isValid())
            return errno;
        if (::fstat(reserved.native(), &reservation) != 0) {
            const int error = errno;
            ::unlink(to.constData()); // just made, and still empty
            return error;
        }
    }
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    const int error = errno;
    removeReservation(to, reservation);
    return error;
}

bool cannotLink(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

int copyByReading(int in, int out, const StopRequest& stop = {}) {
    // 128 KiB, as cp writes: each write makes the target's cache pages in folios of its size, and
    // folios of a megabyte come from the large free blocks that a virtual machine's memory reporting
    // has handed back to its host, each page then faulted in again (3 GiB to a disk took 4-5 times
    // as long right after another program's copy of the same size had been deleted).
    constexpr size_t blockSize = 1 << 17;
    // One per thread: a fresh buffer per file would be faulted in and given back every time.
    thread_local const std::unique_ptr<char[]> buffer(new char[blockSize]);
    // A stop is seen after a whole block, when more may follow: a file of one block is finished.
    for (bool blockFilled = false;;) {
        if (blockFilled && stop.requested())
            return ECANCELED;
        const ssize_t length = ::read(in, buffer.get(), blockSize);
        blockFilled = length == ssize_t(blockSize);
        if (length == 0)
            return 0;
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        const char* data = buffer.get();
        size_t left = size_t(length);
        while (left > 0) {
            const ssize_t written = ::write(out, data, left);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            data += written;
            left -= size_t(written);
        }
    }
}

timespec omitted() {
    timespec time{};
    time.tv_nsec = UTIME_OMIT;
    return time;
}

} // namespace

FileHandle openToRead(const QString& path, int& error) {
    return opened(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), error);
}

FileHandle openToReadBack(const QString& path, int& error) {
    // O_NOATIME is allowed to the file's owner only; others read with the access time changing.
    const QByteArray native = nativePath(path);
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    return opened(fd, error);
}

FileHandle openFolder(const QString& path, int& error) {
    return opened(::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), error);
}

FileHandle openToAppend(const QString& path, int& error) {
    return opened(::open(nativePath(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644),
                  error);
}

FileHandle createNew(const QString& path, int& error) {
    return opened(
        ::open(nativePath(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600),
        error);
}

FileHandle openIn(const FileHandle& folder, const QString& name, Opening opening, int& error) {
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    switch (opening) {
    case Opening::fileToRead:
    case Opening::fileToRemove:
        flags |= O_RDONLY | O_NONBLOCK;
        break;
    case Opening::folder:
        flags |= O_RDONLY | O_DIRECTORY;
        break;
    }
    return opened(::openat(folder.native(), nameOf(name).constData(), flags), error);
}

FileHandle openToRead(const QString& path, Links links, int& error) {
    if (links == Links::follow)
        return openToRead(path, error);
    return opened(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW),
                  error);
}

FileHandle createUniquelyNamed(const QString& prefix, QString& path, int& error) {
    QByteArray pattern = nativePath(prefix) + "XXXXXX";
    FileHandle file = opened(::mkostemp(pattern.data(), O_CLOEXEC), error);
    if (file.isValid())
        path = pathFromNative(pattern);
    return file;
}

bool canCreateUnnamed() {
    // The unnamed file is named through the process's own link to it.
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

FileHandle createUnnamedIn(const QString& folder, quint32 permissions, int& error) {
    if (!canCreateUnnamed()) {
        error = EOPNOTSUPP;
        return {};
    }
    FileHandle file =
        opened(::open(nativePath(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions), error);
    // The kernels and file systems without unnamed files say so in one of three ways.
    if (error == EISDIR || error == EINVAL)
        error = EOPNOTSUPP;
    return file;
}

QString pathOfUnnamed(const FileHandle& file) {
    return QStringLiteral("/proc/self/fd/") + QString::number(file.native());
}

int nameUnnamed(const FileHandle& file, const QString& target) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file.native());
    return result(::linkat(AT_FDCWD, link, AT_FDCWD, nativePath(target).constData(), AT_SYMLINK_FOLLOW));
}

FileHandle openInFollowingLink(const FileHandle& folder, const QString& name, int& error) {
    return opened(::openat(folder.native(), nameOf(name).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK),
                  error);
}

FileHandle duplicate(const FileHandle& file, int& error) {
    return opened(::fcntl(file.native(), F_DUPFD_CLOEXEC, 0), error);
}

int statusOf(const FileHandle& file, FileStatus& status) {
    struct stat from;
    if (::fstat(file.native(), &from) != 0)
        return errno;
    fill(from, status);
    return 0;
}

int statusOf(const QString& path, FileStatus& status, Links links) {
    struct stat from;
    const QByteArray native = nativePath(path);
    if ((links == Links::follow ? ::stat(native.constData(), &from) : ::lstat(native.constData(), &from)) != 0)
        return errno;
    fill(from, status);
    return 0;
}

int statusIn(const FileHandle& folder, const QString& name, FileStatus& status, Links links) {
    struct stat from;
    if (::fstatat(folder.native(), nameOf(name).constData(), &from, links == Links::follow ? 0 : AT_SYMLINK_NOFOLLOW) !=
        0)
        return errno;
    fill(from, status);
    return 0;
}

int realPath(const QString& path, QString& real) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(nativePath(path).constData(), nullptr),
                                                               &std::free);
    if (!resolved)
        return errno;
    real = pathFromNative(resolved.get());
    return 0;
}

int readSome(const FileHandle& file, char* buffer, qint64 length, qint64& got) {
    for (;;) {
        const ssize_t read = ::read(file.native(), buffer, size_t(length));
        if (read >= 0) {
            got = read;
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int readAt(const FileHandle& file, qint64 offset, char* buffer, qint64 length, qint64& got) {
    got = 0;
    while (got < length) {
        const ssize_t read = ::pread(file.native(), buffer + got, size_t(length - got), off_t(offset + got));
        if (read == 0)
            return 0;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        got += read;
    }
    return 0;
}

int writeAll(const FileHandle& file, const char* data, qint64 length) {
    while (length > 0) {
        const ssize_t written = ::write(file.native(), data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        length -= written;
    }
    return 0;
}

int copyAll(const FileHandle& in, const FileHandle& out, qint64 expectedSize, const StopRequest& stop) {
    if (expectedSize == 0)
        return copyByReading(in.native(), out.native(), stop);
    // A copy that may be stopped goes in slices that a slow card writes in well under a second.
    const qint64 slice = stop.possible() ? qint64(8) << 20 : qint64(1) << 30;
    qint64 copied = 0;
    while (copied < expectedSize) {
        if (copied > 0 && stop.requested())
            return ECANCELED;
        const ssize_t length = ::copy_file_range(in.native(), nullptr, out.native(), nullptr,
                                                 size_t(qMin<qint64>(expectedSize - copied, slice)), 0);
        if (length > 0) {
            copied += length;
            continue;
        }
        if (length == 0)
            return copied == 0 ? copyByReading(in.native(), out.native(), stop) : 0;
        const int error = errno;
        if (error == EINTR)
            continue;
        // Another file system, a kernel without the call, a special file: both offsets have advanced
        // past what was copied, and reading and writing go on from there.
        if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF)
            return copyByReading(in.native(), out.native(), stop);
        return error;
    }
    return 0;
}

int flush(const FileHandle& file) {
    return result(::fsync(file.native()));
}

int flushData(const FileHandle& file) {
    return result(::fdatasync(file.native()));
}

int flushFileSystem(const FileHandle& file) {
    return result(::syncfs(file.native()));
}

int flushFileSystemOf(const QString& path) {
    int error = 0;
    const FileHandle file = openToRead(path, error);
    return file.isValid() ? flushFileSystem(file) : error;
}

int flushFolder(const QString& folder) {
    int error = 0;
    const FileHandle handle = openFolder(folder, error);
    return handle.isValid() ? flush(handle) : error;
}

bool advise(const FileHandle& file, CacheAdvice advice) {
    int flag = POSIX_FADV_NORMAL;
    switch (advice) {
    case CacheAdvice::sequential:
        flag = POSIX_FADV_SEQUENTIAL;
        break;
    case CacheAdvice::dropCached:
        flag = POSIX_FADV_DONTNEED;
        break;
    case CacheAdvice::readSoon:
        flag = POSIX_FADV_WILLNEED;
        break;
    }
    return ::posix_fadvise(file.native(), 0, 0, flag) == 0;
}

bool startWritingOut(const FileHandle& file, qint64 offset, qint64 length) {
    // SYNC_FILE_RANGE_WRITE alone only queues the range's dirty pages for writing (it waits only
    // while the disk's queue is full), and, unlike the flags that wait, leaves the file's record of
    // failed writes alone: the fsync that follows still sees and reports one.
    return ::sync_file_range(file.native(), off_t(offset), off_t(length), SYNC_FILE_RANGE_WRITE) == 0;
}

int lockExclusive(const FileHandle& file) {
    if (::flock(file.native(), LOCK_EX | LOCK_NB) == 0)
        return 0;
    const int error = lastError();
    return error == EWOULDBLOCK || error == EINTR ? EWOULDBLOCK : error;
}

int setTimes(const FileHandle& file, const timespec* modified, const timespec* accessed) {
    const timespec times[2] = {accessed ? *accessed : omitted(), modified ? *modified : omitted()};
    return result(::futimens(file.native(), times));
}

int setLinkTimes(const QString& path, const timespec& modified, const timespec& accessed) {
    const timespec times[2] = {accessed, modified};
    return result(::utimensat(AT_FDCWD, nativePath(path).constData(), times, AT_SYMLINK_NOFOLLOW));
}

int setPermissions(const FileHandle& file, quint32 permissions) {
    return result(::fchmod(file.native(), mode_t(permissions)));
}

int setOwner(const FileHandle& file, quint32 owner, quint32 group) {
    return result(::fchown(file.native(), uid_t(owner), gid_t(group)));
}

quint32 creationMask() {
    // Read once from the process's status: umask() itself would change it for a moment, under
    // every other thread's feet. All bits set when it cannot be read, so that callers set modes
    // explicitly.
    static const quint32 mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return quint32(0777);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                return ok ? quint32(value) : quint32(0777);
            }
        }
        return quint32(0777);
    }();
    return mask;
}

int renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    const int linkError = linkThenUnlink(source, target);
    if (!cannotLink(linkError))
        return linkError;
    return reserveThenRename(source, target);
}

int renameNoReplaceIn(const FileHandle& fromFolder, const QString& fromName, const FileHandle& toFolder,
                      const QString& toName) {
    return result(::renameat2(fromFolder.native(), nameOf(fromName).constData(), toFolder.native(),
                              nameOf(toName).constData(), RENAME_NOREPLACE));
}

int hardLink(const QString& existing, const QString& newName) {
    return result(::link(nativePath(existing).constData(), nativePath(newName).constData()));
}

int removeFile(const QString& path) {
    return result(::unlink(nativePath(path).constData()));
}

int removeFileIn(const FileHandle& folder, const QString& name) {
    return result(::unlinkat(folder.native(), nameOf(name).constData(), 0));
}

int removeFolder(const QString& path) {
    return result(::rmdir(nativePath(path).constData()));
}

int removeFolderIn(const FileHandle& folder, const QString& name) {
    return result(::unlinkat(folder.native(), nameOf(name).constData(), AT_REMOVEDIR));
}

int makeFolder(const QString& path) {
    return result(::mkdir(nativePath(path).constData(), 0777));
}

int makeFolderIn(const FileHandle& folder, const QString& name) {
    return result(::mkdirat(folder.native(), nameOf(name).constData(), 0777));
}

int readLink(const QString& path, QString& content) {
    const QByteArray native = nativePath(path);
    struct stat status;
    if (::lstat(native.constData(), &status) != 0)
        return errno;
    QByteArray target(qMax<qsizetype>(status.st_size, 255) + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(native.constData(), target.data(), size_t(target.size()));
    if (length < 0)
        return errno;
    if (length >= target.size())
        return ENAMETOOLONG; // it grew since the status was read
    target.truncate(length);
    content = pathFromNative(target);
    return 0;
}

int makeLink(const QString& content, const QString& path) {
    return result(::symlink(nativePath(content).constData(), nativePath(path).constData()));
}

QString heldPath(const FileHandle& handle) {
    return QStringLiteral("/proc/self/fd/") + QString::number(handle.native());
}

std::basic_string<NativeChar> nativeFormOf(const QString& path) {
    return nativePath(path).toStdString();
}

int removeNativeFile(const NativeChar* path) noexcept {
    return ::unlink(path) == 0 ? 0 : errno;
}

qint64 processId() {
    return qint64(::getpid());
}

} // namespace fileSystem
