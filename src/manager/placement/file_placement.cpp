#include "placement/file_placement.h"

#include "files/file_system.h"
#include "files/folder_listing.h"
#include "placement/content_digest.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Copies in large blocks from the current offsets to the end of `in`, adding the bytes to `digest`.
// `out` is a new file, written from its start.
int copyByReading(const FileHandle& in, const FileHandle& out, ContentDigest& digest, const StopRequest& stop) {
    // The size of the plain copy's blocks (see fileSystem::copyAll), for the same reason.
    constexpr qint64 blockSize = 1 << 17;
    // Every few mebibytes copied, and at the end, the disk is asked to start writing them: the copy
    // is read back from the disk after its flush, and the disk that writes while the bytes are still
    // being copied (and while the copy before is read back) has less left to write at the flush.
    // Only a start: the flush stays the proof, and a refusal changes nothing.
    constexpr qint64 writeOutStep = qint64(8) << 20;
    // One per thread: a fresh buffer per file would be faulted in and given back every time.
    thread_local const std::unique_ptr<char[]> buffer(new char[blockSize]);
    qint64 written = 0;
    qint64 sentOut = 0;
    // A stop is seen after a whole block, when more may follow: a file of one block is finished.
    for (bool blockFilled = false;;) {
        if (blockFilled && stop.requested())
            return ECANCELED;
        qint64 length = 0;
        if (const int error = fileSystem::readSome(in, buffer.get(), blockSize, length); error != 0)
            return error;
        blockFilled = length == blockSize;
        if (length == 0) {
            if (written > sentOut)
                fileSystem::startWritingOut(out, sentOut, written - sentOut);
            return 0;
        }
        digest.add(buffer.get(), size_t(length));
        if (const int error = fileSystem::writeAll(out, buffer.get(), length); error != 0)
            return error;
        written += length;
        if (written - sentOut >= writeOutStep) {
            fileSystem::startWritingOut(out, sentOut, written - sentOut);
            sentOut = written;
        }
    }
}

// Permission bits and owners that the file system cannot keep (FAT has neither): refusing them is
// no reason to lose a copy whose bytes are all there.
bool cannotKeepStatus(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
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
constexpr int stagingRandomLength = 6; // the random letters createUniquelyNamed appends

bool isTemplateCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Whether `name` is exactly a staging file's: ".plivra-<process>-XXXXXX", or, unless `thisVersionOnly`,
// ".plivra-XXXXXX" as older versions made them, the X being letters and digits. A user's
// ".plivra-notes.txt" is not.
bool isStagingName(const QString& name, bool thisVersionOnly = false) {
    const QLatin1String prefix(stagingPrefix);
    if (!name.startsWith(prefix))
        return false;
    qsizetype rest = prefix.size();
    qsizetype digits = rest;
    while (digits < name.size() && name.at(digits) >= u'0' && name.at(digits) <= u'9')
        ++digits;
    if (digits != rest && digits < name.size() && name.at(digits) == u'-')
        rest = digits + 1;
    else if (thisVersionOnly)
        return false;
    if (name.size() != rest + stagingRandomLength)
        return false;
    for (qsizetype index = rest; index < name.size(); ++index) {
        if (!isTemplateCharacter(name.at(index)))
            return false;
    }
    return true;
}

// The hidden staging file being written, for removeStagingFileInFlight: a fixed buffer, in the
// system's own form, that a signal handler may read. `state` is 0 when there is none, 1 while the
// path is being written, 2 when set.
constexpr size_t stagingPathCapacity = 4096;
struct StagingFileInFlight {
    std::atomic<int> state{0};
    fileSystem::NativeChar path[stagingPathCapacity]{};
};
StagingFileInFlight stagingInFlight;
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

bool announceStagingFile(const QString& path) {
    const std::basic_string<fileSystem::NativeChar> native = fileSystem::nativeFormOf(path);
    if (native.size() >= stagingPathCapacity)
        return false;
    int expected = 0;
    if (!stagingInFlight.state.compare_exchange_strong(expected, 1, std::memory_order_acquire))
        return false; // another copy holds the slot
    std::memcpy(stagingInFlight.path, native.c_str(), (native.size() + 1) * sizeof(fileSystem::NativeChar));
    stagingInFlight.state.store(2, std::memory_order_release);
    return true;
}

// Locks the staging file just made at `path` for as long as `file` stays open, and checks that the
// name still leads to it: a sweep of abandoned files may have taken it between its creation and the
// lock. False when the file must be made anew.
bool holdStagingFile(const FileHandle& file, const QString& path) {
    if (const int error = fileSystem::lockExclusive(file); error != 0)
        return error != EWOULDBLOCK; // a file system without locks: nobody can sweep it either
    FileStatus mine;
    FileStatus named;
    return fileSystem::statusOf(file, mine) == 0 && fileSystem::statusOf(path, named, fileSystem::Links::leave) == 0 &&
           mine.identity == named.identity;
}

} // namespace

PendingCopy::~PendingCopy() {
    // Closed before its temporary name goes: a FUSE file system keeps a removed file that is still
    // open under another hidden name. The name is unique, so nobody reuses it in between.
    m_fd.reset();
    if (!m_placed && !m_temporaryPath.isEmpty())
        fileSystem::removeFile(m_temporaryPath);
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
    // The copy's own handle may be write-only; the name (or, for an unnamed file, the path the
    // layer gives to it) opens it again for reading.
    const QString path = m_temporaryPath.isEmpty() ? fileSystem::pathOfUnnamed(m_fd) : m_temporaryPath;
    if (const auto& hook = copyWrittenHook())
        hook(path);
    // Pages written and flushed are dropped from the cache, so the reading below comes from the disk.
    if (!m_readingBack)
        fileSystem::advise(m_fd, fileSystem::CacheAdvice::dropCached);
    // The reading must not change the access time already given to the copy: the layer's read-back
    // leaves it where the system allows that (the file's owner), and the times are put back where not.
    FileStatus before;
    if (const int error = fileSystem::statusOf(m_fd, before); error != 0)
        return error;
    int error = 0;
    const FileHandle reading = fileSystem::openToReadBack(path, error);
    if (!reading.isValid())
        return error;
    const QString onDisk = ContentDigest::ofDescriptor(reading, error, !m_readingBack);
    if (error != 0)
        return error;
    FileStatus after;
    if (fileSystem::statusOf(m_fd, after) == 0 && !sameTime(after.accessed, before.accessed)) {
        if (const int timesError = fileSystem::setTimes(m_fd, &before.modified, &before.accessed); timesError != 0)
            return timesError;
    }
    same = !m_digest.isEmpty() && onDisk == m_digest;
    return 0;
}

void PendingCopy::startReadingBack() {
    // Advice only: where it is refused, the pages dropped later by verifyOnDisk's own reading are.
    m_readingBack = fileSystem::advise(m_fd, fileSystem::CacheAdvice::dropCached) &&
                    fileSystem::advise(m_fd, fileSystem::CacheAdvice::readSoon);
}

bool PendingCopy::sourceChanged() const {
    FileStatus now;
    if (fileSystem::statusOf(m_in, now) != 0)
        return true;
    return now.size != m_source.size || !sameTime(now.modified, m_source.modified) ||
           !sameTime(now.changed, m_source.changed);
}

bool PendingCopy::sourceIsAt(const QString& path) const {
    FileStatus named;
    return fileSystem::statusOf(path, named, fileSystem::Links::follow) == 0 && named.identity == m_source.identity;
}

bool PendingCopy::openSource(const QString& source, SourceLock lock, int& error, Stage& stage) {
    stage = Stage::source;
    m_in = fileSystem::openToRead(source, error);
    if (!m_in.isValid())
        return false;
    if (lock == SourceLock::exclusive && fileSystem::lockExclusive(m_in) == EWOULDBLOCK) {
        stage = Stage::inUse;
        error = EWOULDBLOCK;
        return false;
    } // other refusals: a file system without locks, where there is nothing to agree with
    if ((error = fileSystem::statusOf(m_in, m_source)) != 0)
        return false;
    // Only a regular file is copied: a FIFO, a socket or a device that took a file's place since
    // the scan is never read (the run refuses them with their reason before this).
    if (!m_source.isFile()) {
        error = m_source.isFolder() ? EISDIR : EINVAL;
        return false;
    }
    // Another run may have moved the file away and let the lock go between the open and the lock.
    if (lock == SourceLock::exclusive) {
        FileStatus named;
        if ((error = fileSystem::statusOf(source, named, fileSystem::Links::follow)) != 0)
            return false;
        if (named.identity != m_source.identity) {
            stage = Stage::changed;
            error = 0;
            return false;
        }
    }
    return true;
}

bool PendingCopy::createCopy(const QString& folder, CopyStaging staging, quint32 wantedMode, quint32& createdMode,
                             int& error) {
    createdMode = 0600;
    if (staging == CopyStaging::automatic) {
        m_fd = fileSystem::createUnnamedIn(folder, wantedMode, error);
        createdMode = wantedMode & ~fileSystem::creationMask();
        if (!m_fd.isValid() && error != EOPNOTSUPP)
            return false;
    }
    if (!m_fd.isValid()) {
        if ((error = makeStagingFile(folder, m_fd, m_temporaryPath)) != 0)
            return false;
        m_inFlight = announceStagingFile(m_temporaryPath);
        createdMode = 0600;
    }
    return true;
}

int PendingCopy::copyBytes(CopyCheck check, const StopRequest& stop) {
    // A failure to read the source after it opened is still the copy's failure, with its reason.
    if (check == CopyCheck::digest) {
        ContentDigest digest;
        const int error = copyByReading(m_in, m_fd, digest, stop);
        m_digest = digest.hex();
        return error;
    }
    // The size read when the source was opened: a file that grows meanwhile is copied as it was.
    return fileSystem::copyAll(m_in, m_fd, m_source.size, stop);
}

std::unique_ptr<PendingCopy> PendingCopy::start(const QString& source, const QString& folder, int& error, Stage& stage,
                                                CopyStaging staging, SourceLock lock, CopyCheck check,
                                                const StopRequest& stop) {
    std::unique_ptr<PendingCopy> copy(new PendingCopy);
    if (!copy->openSource(source, lock, error, stage))
        return nullptr;

    stage = Stage::target;
    // The source's permission bits; set again below only when the creation mask took some away.
    const quint32 wantedMode = copy->m_source.permissions & 0777;
    quint32 createdMode = 0600;
    if (!copy->createCopy(folder, staging, wantedMode, createdMode, error))
        return nullptr;
    error = copy->copyBytes(check, stop);
    if (error == ECANCELED && stop.requested()) {
        stage = Stage::stopped;
        return nullptr;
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
    if (createdMode != wantedMode) {
        if (const int modeError = fileSystem::setPermissions(copy->m_fd, wantedMode);
            modeError != 0 && !cannotKeepStatus(modeError)) {
            error = modeError;
            return nullptr;
        }
    }
    return copy;
}

int PendingCopy::setTimes(const timespec& modified, const timespec& accessed, bool& accessFailed) {
    accessFailed = false;
    if (fileSystem::setTimes(m_fd, &modified, &accessed) == 0)
        return 0;
    // Refused together: find which of the two the system refuses, the modification time first.
    if (const int error = fileSystem::setTimes(m_fd, &modified, nullptr); error != 0)
        return error;
    accessFailed = true;
    return fileSystem::setTimes(m_fd, nullptr, &accessed);
}

int PendingCopy::takeSourceOwner() {
    return fileSystem::setOwner(m_fd, m_source.owner, m_source.group);
}

int PendingCopy::flush() {
    return fileSystem::flush(m_fd);
}

int PendingCopy::flushFileSystem() {
    return fileSystem::flushFileSystem(m_fd);
}

int PendingCopy::placeAs(const QString& target) {
    const int error = m_temporaryPath.isEmpty() ? fileSystem::nameUnnamed(m_fd, target)
                                                : fileSystem::renameNoReplace(m_temporaryPath, target);
    m_placed = error == 0;
    if (m_placed && m_inFlight) {
        stagingInFlight.state.store(0, std::memory_order_release);
        m_inFlight = false;
    }
    return error;
}

int makeStagingFile(const QString& folder, FileHandle& file, QString& path) {
    // The name says whose file it is; the lock held on it says that its writer still lives.
    const QString prefix =
        folder + u'/' + QLatin1String(stagingPrefix) + QString::number(fileSystem::processId()) + u'-';
    for (int attempt = 0;; ++attempt) {
        int error = 0;
        QString made;
        file = fileSystem::createUniquelyNamed(prefix, made, error);
        if (!file.isValid())
            return error;
        if (holdStagingFile(file, made)) {
            path = made;
            return 0;
        }
        file.reset();
        if (attempt == 8)
            return EAGAIN;
    }
}

bool stagesInHiddenFiles(const QString& folder) {
    int error = 0;
    const FileHandle probe = fileSystem::createUnnamedIn(folder, 0600, error);
    return !probe.isValid() && error == EOPNOTSUPP;
}

int removeAbandonedStagingFiles(const QString& folder, StagingLeftovers leftovers) {
    const bool markersOnly = leftovers == StagingLeftovers::markersOnly;
    int error = 0;
    FileHandle folderHandle = fileSystem::openFolder(folder, error);
    if (!folderHandle.isValid())
        return 0;
    FolderListing listing(std::move(folderHandle));
    if (listing.error() != 0)
        return 0;
    const FileHandle& at = listing.folder();
    // Names first, removals after: a listing that changes under the reading may skip entries.
    QList<QString> names;
    FolderListing::Entry entry;
    while (listing.next(entry)) {
        if (isStagingName(entry.name, markersOnly))
            names.append(entry.name);
    }
    int removed = 0;
    for (const QString& name : std::as_const(names)) {
        // Opened to read, which a lock needs on every system, though only removed after.
        FileHandle file = fileSystem::openIn(at, name, fileSystem::Opening::fileToRead, error);
        FileStatus opened;
        if (!file.isValid() || fileSystem::statusOf(file, opened) != 0 || !opened.isFile() ||
            (markersOnly && opened.size != 0))
            continue;
        // Its writer holds this lock while it lives; one that cannot be had is a copy in flight.
        if (fileSystem::lockExclusive(file) != 0)
            continue;
        FileStatus named;
        if (fileSystem::statusIn(at, name, named, fileSystem::Links::leave) != 0 || named.identity != opened.identity)
            continue;
        // Closed first, as PendingCopy does; a new staging file never takes a name that still exists.
        file.reset();
        if (fileSystem::removeFileIn(at, name) == 0)
            ++removed;
    }
    return removed;
}

void removeStagingFileInFlight() noexcept {
    if (stagingInFlight.state.load(std::memory_order_acquire) == 2)
        fileSystem::removeNativeFile(stagingInFlight.path);
}

int renameNoReplace(const QString& source, const QString& target) {
    return fileSystem::renameNoReplace(source, target);
}

int copyLinkNoReplace(const QString& source, const QString& target) {
    FileStatus status;
    if (const int error = fileSystem::statusOf(source, status, fileSystem::Links::leave); error != 0)
        return error;
    QString content;
    if (const int error = fileSystem::readLink(source, content); error != 0)
        return error;
    if (const int error = fileSystem::makeLink(content, target); error != 0)
        return error;
    if (const int error = fileSystem::setLinkTimes(target, status.modified, status.accessed); error != 0) {
        fileSystem::removeFile(target);
        return error;
    }
    return 0;
}

int removeFile(const QString& path) {
    return fileSystem::removeFile(path);
}

int syncFolder(const QString& folder) {
    return fileSystem::flushFolder(folder);
}

int syncFileSystemOf(const QString& path) {
    return fileSystem::flushFileSystemOf(path);
}

namespace {

// Whether `time`, a local date-time, shows the same local date and time to the millisecond as
// `precise`. Reads the local fields alone: converting a local date-time to the epoch consults the
// time-zone file again on every call, once or twice per placed file.
bool sameLocalMillisecond(const QDateTime& time, const timespec& precise) {
    tm local{};
    const time_t seconds = precise.tv_sec;
#ifdef Q_OS_WIN
    if (localtime_s(&local, &seconds) != 0)
        return false;
#else
    if (!::localtime_r(&seconds, &local))
        return false;
#endif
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
