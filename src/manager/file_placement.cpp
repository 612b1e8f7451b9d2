#include "file_placement.h"
#include "native_path.h"

#include "content_digest.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, size_t length, int& error) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Copies in large blocks from the current offsets to the end of `in`, adding the bytes to `digest`
// when one is given.
int copyByReading(int in, int out, ContentDigest* digest = nullptr) {
    constexpr size_t blockSize = 1 << 20;
    // One per thread: a fresh megabyte per file would be faulted in and given back every time.
    thread_local const std::unique_ptr<char[]> buffer(new char[blockSize]);
    for (;;) {
        const ssize_t length = ::read(in, buffer.get(), blockSize);
        if (length == 0)
            return 0;
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (digest)
            digest->add(buffer.get(), static_cast<size_t>(length));
        int error = 0;
        if (!writeAll(out, buffer.get(), static_cast<size_t>(length), error))
            return error;
    }
}

// Copies every byte of `in` to `out`, inside the kernel where it can, and by reading and writing
// where it cannot (another file system, a kernel without the call, a special file).
int copyBytes(int in, int out, off_t expectedSize) {
    if (expectedSize == 0)
        return copyByReading(in, out);
    // The size read when the source was opened: a file that grows meanwhile is copied as it was then,
    // which spares the call that would only find the end.
    off_t copied = 0;
    while (copied < expectedSize) {
        const ssize_t length =
            ::copy_file_range(in, nullptr, out, nullptr, size_t(qMin<off_t>(expectedSize - copied, 1 << 30)), 0);
        if (length > 0) {
            copied += length;
            continue;
        }
        if (length == 0)
            return copied == 0 ? copyByReading(in, out) : 0;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF)
            return copyByReading(in, out); // both offsets have advanced past what was copied
        return error;
    }
    return 0;
}

// The process's file-creation mask, read once; all bits set when it cannot be read, so that every
// copy then has its mode set explicitly.
mode_t creationMask() {
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return mode_t(0777);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                return ok ? mode_t(value) : mode_t(0777);
            }
        }
        return mode_t(0777);
    }();
    return mask;
}

bool procFileDescriptorsAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

int applyTimes(int fd, const timespec& accessed, const timespec& modified) {
    const timespec times[2] = {accessed, modified};
    return ::futimens(fd, times) == 0 ? 0 : errno;
}

timespec omitted() {
    timespec time{};
    time.tv_nsec = UTIME_OMIT;
    return time;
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
        const UniqueFd reserved(
            ::open(to.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
        if (!reserved.isValid())
            return errno;
        if (::fstat(reserved.get(), &reservation) != 0) {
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

int renameRefusingTakenName(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    const int linkError = linkThenUnlink(from, to);
    if (!cannotLink(linkError))
        return linkError;
    return reserveThenRename(from, to);
}

// Permission bits and owners that the file system cannot keep (FAT has neither): refusing them is
// no reason to lose a copy whose bytes are all there.
bool cannotKeepStatus(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

bool sameTimes(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::function<void(const QString&)>& bytesCopiedHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(const QString&)>& copyWrittenHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

constexpr char stagingPrefix[] = ".plivra-";
constexpr int stagingRandomLength = 6; // the XXXXXX of mkostemp

bool isTemplateCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `name` is exactly a staging file's: ".plivra-<process>-XXXXXX", or ".plivra-XXXXXX" as
// older versions made them, the X being what mkostemp puts there. A user's ".plivra-notes.txt" is not.
bool isStagingName(const char* name) {
    const size_t prefixLength = sizeof stagingPrefix - 1;
    if (std::strncmp(name, stagingPrefix, prefixLength) != 0)
        return false;
    const char* rest = name + prefixLength;
    const char* digits = rest;
    while (*digits >= '0' && *digits <= '9')
        ++digits;
    if (digits != rest && *digits == '-')
        rest = digits + 1;
    for (int index = 0; index < stagingRandomLength; ++index) {
        if (!isTemplateCharacter(rest[index]))
            return false;
    }
    return rest[stagingRandomLength] == '\0';
}

// The hidden staging file being written, for removeStagingFileInFlight: a fixed buffer that a signal
// handler may read. `state` is 0 when there is none, 1 while the path is being written, 2 when set.
struct StagingFileInFlight {
    std::atomic<int> state{0};
    char path[PATH_MAX]{};
};
StagingFileInFlight stagingInFlight;
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

bool announceStagingFile(const QByteArray& path) {
    if (path.size() >= PATH_MAX)
        return false;
    int expected = 0;
    if (!stagingInFlight.state.compare_exchange_strong(expected, 1, std::memory_order_acquire))
        return false; // another copy holds the slot
    std::memcpy(stagingInFlight.path, path.constData(), size_t(path.size()) + 1);
    stagingInFlight.state.store(2, std::memory_order_release);
    return true;
}

// Locks the staging file just made at `path` for as long as `fd` stays open, and checks that the
// name still leads to it: a sweep of abandoned files may have taken it between its creation and the
// lock. False when the file must be made anew.
bool holdStagingFile(int fd, const QByteArray& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR)
            return false;
        return true; // a file system without locks: nobody can sweep it either
    }
    struct stat mine;
    struct stat named;
    return ::fstat(fd, &mine) == 0 && ::lstat(path.constData(), &named) == 0 && mine.st_dev == named.st_dev &&
           mine.st_ino == named.st_ino;
}

} // namespace

PendingCopy::~PendingCopy() {
    // Closed before its temporary name goes: a FUSE file system keeps a removed file that is still
    // open under another hidden name. The name is unique, so nobody reuses it in between.
    m_fd.reset();
    if (!m_placed && !m_temporaryPath.isEmpty())
        ::unlink(m_temporaryPath.constData());
    if (m_inFlight)
        stagingInFlight.state.store(0, std::memory_order_release);
}

void PendingCopy::setBytesCopiedHook(std::function<void(const QString& source)> hook) {
    bytesCopiedHook() = std::move(hook);
}

void PendingCopy::setCopyWrittenHook(std::function<void(const QString& copyPath)> hook) {
    copyWrittenHook() = std::move(hook);
}

int PendingCopy::verifyOnDisk(bool& same) {
    same = false;
    // The copy's own descriptor may be write-only; the name (or, for an unnamed file, the process's
    // link to it) opens it again for reading.
    QByteArray path = m_temporaryPath;
    if (path.isEmpty())
        path = "/proc/self/fd/" + QByteArray::number(m_fd.get());
    if (const auto& hook = copyWrittenHook())
        hook(pathFromNative(path));
    // Pages written and flushed are dropped from the cache, so the reading below comes from the disk.
    if (!m_readingBack)
        ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_DONTNEED);
    // The reading must not change the access time already given to the copy: O_NOATIME where the
    // system allows it (the file's owner), and the times put back where it does not.
    struct stat before;
    if (::fstat(m_fd.get(), &before) != 0)
        return errno;
    UniqueFd reading(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOATIME));
    if (!reading.isValid() && errno == EPERM)
        reading.reset(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!reading.isValid())
        return errno;
    int error = 0;
    const QString onDisk = ContentDigest::ofDescriptor(reading.get(), error, !m_readingBack);
    if (error != 0)
        return error;
    struct stat after;
    if (::fstat(m_fd.get(), &after) == 0 && !sameTimes(after.st_atim, before.st_atim)) {
        if (const int timesError = applyTimes(m_fd.get(), before.st_atim, before.st_mtim); timesError != 0)
            return timesError;
    }
    same = !m_digest.isEmpty() && onDisk == m_digest;
    return 0;
}

void PendingCopy::startReadingBack() {
    // Advice only: where it is refused, the pages dropped later by verifyOnDisk's own reading are.
    m_readingBack = ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_DONTNEED) == 0 &&
                    ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_WILLNEED) == 0;
}

bool PendingCopy::sourceChanged() const {
    struct stat now;
    if (::fstat(m_in.get(), &now) != 0)
        return true;
    return now.st_size != m_source.st_size || !sameTimes(now.st_mtim, m_source.st_mtim) ||
           !sameTimes(now.st_ctim, m_source.st_ctim);
}

bool PendingCopy::sourceIsAt(const QString& path) const {
    struct stat named;
    return ::stat(nativePath(path).constData(), &named) == 0 && named.st_dev == m_source.st_dev &&
           named.st_ino == m_source.st_ino;
}

std::unique_ptr<PendingCopy> PendingCopy::start(const QString& source, const QString& folder, int& error, Stage& stage,
                                                CopyStaging staging, SourceLock lock, CopyCheck check) {
    std::unique_ptr<PendingCopy> copy(new PendingCopy);
    stage = Stage::source;
    copy->m_in.reset(::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int in = copy->m_in.get();
    if (in < 0) {
        error = errno;
        return nullptr;
    }
    if (lock == SourceLock::exclusive && ::flock(in, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        stage = Stage::inUse;
        error = EWOULDBLOCK;
        return nullptr;
    } // other refusals: a file system without locks, where there is nothing to agree with
    if (::fstat(in, &copy->m_source) != 0) {
        error = errno;
        return nullptr;
    }
    // Only a regular file is copied: a FIFO, a socket or a device that took a file's place since
    // the scan is never read (the run refuses them with their reason before this).
    if (!S_ISREG(copy->m_source.st_mode)) {
        error = S_ISDIR(copy->m_source.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // Another run may have moved the file away and let the lock go between the open and the lock.
    if (lock == SourceLock::exclusive) {
        struct stat named;
        if (::stat(nativePath(source).constData(), &named) != 0) {
            error = errno;
            return nullptr;
        }
        if (named.st_dev != copy->m_source.st_dev || named.st_ino != copy->m_source.st_ino) {
            stage = Stage::changed;
            error = 0;
            return nullptr;
        }
    }

    stage = Stage::target;
    const QByteArray nativeFolder = nativePath(folder);
    // The source's permission bits; set again below only when the creation mask took some away.
    const mode_t wantedMode = copy->m_source.st_mode & 0777;
    mode_t createdMode = 0600;
    if (staging == CopyStaging::automatic && procFileDescriptorsAvailable()) {
        copy->m_fd.reset(::open(nativeFolder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, wantedMode));
        createdMode = wantedMode & ~creationMask();
        if (!copy->m_fd.isValid() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = errno;
            return nullptr;
        }
    }
    if (!copy->m_fd.isValid()) {
        if ((error = makeStagingFile(nativeFolder, copy->m_fd, copy->m_temporaryPath)) != 0)
            return nullptr;
        copy->m_inFlight = announceStagingFile(copy->m_temporaryPath);
        createdMode = 0600;
    }

    // A failure to read the source after it opened is still the copy's failure, with its reason.
    if (check == CopyCheck::digest) {
        ContentDigest digest;
        error = copyByReading(in, copy->m_fd.get(), &digest);
        copy->m_digest = digest.hex();
    } else {
        error = copyBytes(in, copy->m_fd.get(), copy->m_source.st_size);
    }
    if (error != 0)
        return nullptr;
    if (const auto& hook = bytesCopiedHook())
        hook(source);
    if (copy->sourceChanged()) {
        stage = Stage::changed;
        error = 0;
        return nullptr;
    }
    if (createdMode != wantedMode && ::fchmod(copy->m_fd.get(), wantedMode) != 0 && !cannotKeepStatus(errno)) {
        error = errno;
        return nullptr;
    }
    return copy;
}

int PendingCopy::setTimes(const timespec& modified, const timespec& accessed, bool& accessFailed) {
    accessFailed = false;
    if (applyTimes(m_fd.get(), accessed, modified) == 0)
        return 0;
    // Refused together: find which of the two the system refuses, the modification time first.
    if (const int error = applyTimes(m_fd.get(), omitted(), modified); error != 0)
        return error;
    accessFailed = true;
    return applyTimes(m_fd.get(), accessed, omitted());
}

int PendingCopy::takeSourceOwner() {
    return ::fchown(m_fd.get(), m_source.st_uid, m_source.st_gid) == 0 ? 0 : errno;
}

int PendingCopy::flush() {
    return ::fsync(m_fd.get()) == 0 ? 0 : errno;
}

int PendingCopy::flushFileSystem() {
    return ::syncfs(m_fd.get()) == 0 ? 0 : errno;
}

int PendingCopy::placeAs(const QString& target) {
    const QByteArray nativeTarget = nativePath(target);
    int error = 0;
    if (m_temporaryPath.isEmpty()) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", m_fd.get());
        error = ::linkat(AT_FDCWD, link, AT_FDCWD, nativeTarget.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    } else {
        error = renameRefusingTakenName(m_temporaryPath, nativeTarget);
    }
    m_placed = error == 0;
    if (m_placed && m_inFlight) {
        stagingInFlight.state.store(0, std::memory_order_release);
        m_inFlight = false;
    }
    return error;
}

int makeStagingFile(const QByteArray& nativeFolder, UniqueFd& fd, QByteArray& path) {
    // The name says whose file it is; the lock held on it says that its writer still lives.
    const QByteArray prefix = nativeFolder + '/' + stagingPrefix + QByteArray::number(::getpid()) + '-';
    for (int attempt = 0;; ++attempt) {
        QByteArray pattern = prefix + QByteArray(stagingRandomLength, 'X');
        fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!fd.isValid())
            return errno;
        if (holdStagingFile(fd.get(), pattern)) {
            path = pattern;
            return 0;
        }
        fd.reset();
        if (attempt == 8)
            return EAGAIN;
    }
}

bool stagesInHiddenFiles(const QString& folder) {
    if (!procFileDescriptorsAvailable())
        return true;
    const UniqueFd probe(::open(nativePath(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    return !probe.isValid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
}

int removeAbandonedStagingFiles(const QString& folder) {
    UniqueFd folderFd(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isValid())
        return 0;
    const FolderStream stream = openFolderStream(folderFd);
    if (!stream)
        return 0;
    const int at = ::dirfd(stream.get());
    // Names first, removals after: a listing that changes under readdir may skip entries.
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(stream.get())) {
        if (isStagingName(entry->d_name))
            names.append(QByteArray(entry->d_name));
    }
    int removed = 0;
    for (const QByteArray& name : std::as_const(names)) {
        UniqueFd file(::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened;
        if (!file.isValid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        // Its writer holds this lock while it lives; one that cannot be had is a copy in flight.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat named;
        if (::fstatat(at, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino)
            continue;
        // Closed first, as PendingCopy does; a new staging file never takes a name that still exists.
        file.reset();
        if (::unlinkat(at, name.constData(), 0) == 0)
            ++removed;
    }
    return removed;
}

void removeStagingFileInFlight() noexcept {
    if (stagingInFlight.state.load(std::memory_order_acquire) == 2)
        ::unlink(stagingInFlight.path);
}

int renameNoReplace(const QString& source, const QString& target) {
    return renameRefusingTakenName(nativePath(source), nativePath(target));
}

int copyLinkNoReplace(const QString& source, const QString& target) {
    const QByteArray from = nativePath(source);
    const QByteArray to = nativePath(target);
    struct stat status;
    if (::lstat(from.constData(), &status) != 0)
        return errno;
    QByteArray content(qMax<qsizetype>(status.st_size, 255) + 1, Qt::Uninitialized);
    const ssize_t length = ::readlink(from.constData(), content.data(), size_t(content.size()));
    if (length < 0)
        return errno;
    if (length >= content.size())
        return ENAMETOOLONG; // it grew since the status was read
    content.truncate(length);
    if (::symlink(content.constData(), to.constData()) != 0)
        return errno;
    const timespec times[2] = {status.st_atim, status.st_mtim};
    if (::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

int removeFile(const QString& path) {
    return ::unlink(nativePath(path).constData()) == 0 ? 0 : errno;
}

int syncFolder(const QString& folder) {
    const UniqueFd fd(::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return errno;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

int syncFileSystemOf(const QString& path) {
    const UniqueFd fd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isValid())
        return errno;
    return ::syncfs(fd.get()) == 0 ? 0 : errno;
}

namespace {

// Whether `time`, a local date-time, shows the same local date and time to the millisecond as
// `precise`. Reads the local fields alone: converting a local date-time to the epoch consults the
// time-zone file again on every call, once or twice per placed file.
bool sameLocalMillisecond(const QDateTime& time, const timespec& precise) {
    tm local{};
    const time_t seconds = precise.tv_sec;
    if (!::localtime_r(&seconds, &local))
        return false;
    const QDate date = time.date();
    const QTime clock = time.time();
    return date.year() == local.tm_year + 1900 && date.month() == local.tm_mon + 1 && date.day() == local.tm_mday &&
           clock.hour() == local.tm_hour && clock.minute() == local.tm_min && clock.second() == local.tm_sec &&
           clock.msec() == precise.tv_nsec / 1000000;
}

} // namespace

timespec systemTime(const QDateTime& time, const timespec& precise) {
    if (time.timeSpec() == Qt::LocalTime && sameLocalMillisecond(time, precise))
        return precise;
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    // Round toward minus infinity, as times before 1970 are read from the disk.
    const qint64 seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    const qint64 rest = milliseconds - seconds * 1000;
    if (precise.tv_sec == seconds && precise.tv_nsec / 1000000 == rest)
        return precise;
    timespec result{};
    result.tv_sec = time_t(seconds);
    result.tv_nsec = long(rest * 1000000);
    return result;
}
