#include "file_placement.h"
#include "native_path.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

// Copies in large blocks from the current offsets to the end of `in`.
int copyByReading(int in, int out) {
    constexpr size_t blockSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[blockSize]);
    for (;;) {
        const ssize_t length = ::read(in, buffer.get(), blockSize);
        if (length == 0)
            return 0;
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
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

// The last resort of a file system that has neither a refusing rename nor hard links: test, then
// rename. Only someone else creating the name in between can be replaced.
int testThenRename(const QByteArray& from, const QByteArray& to) {
    struct stat status;
    if (::lstat(to.constData(), &status) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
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
    return testThenRename(from, to);
}

} // namespace

PendingCopy::~PendingCopy() {
    m_fd.reset(); // closed before its temporary name goes
    if (!m_placed && !m_temporaryPath.isEmpty())
        ::unlink(m_temporaryPath.constData());
}

std::unique_ptr<PendingCopy> PendingCopy::start(const QString& source, const QString& folder, int& error, Stage& stage,
                                                CopyStaging staging) {
    std::unique_ptr<PendingCopy> copy(new PendingCopy);
    stage = Stage::source;
    const UniqueFd in(::open(nativePath(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in.isValid()) {
        error = errno;
        return nullptr;
    }
    if (::fstat(in.get(), &copy->m_source) != 0) {
        error = errno;
        return nullptr;
    }
    // Only a regular file is copied: a FIFO, a socket or a device that took a file's place since
    // the scan is never read (the run refuses them with their reason before this).
    if (!S_ISREG(copy->m_source.st_mode)) {
        error = S_ISDIR(copy->m_source.st_mode) ? EISDIR : EINVAL;
        return nullptr;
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
        QByteArray pattern = nativeFolder + "/.plivra-XXXXXX";
        copy->m_fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!copy->m_fd.isValid()) {
            error = errno;
            return nullptr;
        }
        copy->m_temporaryPath = pattern;
        createdMode = 0600;
    }

    // A failure to read the source after it opened is still the copy's failure, with its reason.
    error = copyBytes(in.get(), copy->m_fd.get(), copy->m_source.st_size);
    if (error != 0)
        return nullptr;
    if (createdMode != wantedMode && ::fchmod(copy->m_fd.get(), wantedMode) != 0) {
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
    return error;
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
