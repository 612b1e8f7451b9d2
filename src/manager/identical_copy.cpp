#include "identical_copy.h"

#include "date_layout.h"
#include "folder_marker.h"
#include "native_path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr size_t blockSize = 1 << 20;

UniqueFd openForReading(const QString& path, bool followLinks) {
    return UniqueFd(::open(nativePath(path).constData(),
                           O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW)));
}

// Reads up to `length` bytes at `offset`, fewer only at the end of the file; -1 on an error.
ssize_t readBlock(int fd, char* buffer, size_t length, off_t offset) {
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, buffer + done, length - done, offset + off_t(done));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += size_t(got);
    }
    return ssize_t(done);
}

// The two open files hold the same bytes, both being `size` long.
bool sameBytes(int a, int b, off_t size) {
    if (size == 0)
        return true;
    ::posix_fadvise(a, 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(b, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Kept for the thread's life: a fresh megabyte for every file would be mapped, faulted in page
    // by page and given back, costing more than the comparison of a small file itself.
    thread_local const std::unique_ptr<char[]> first(new char[blockSize]);
    thread_local const std::unique_ptr<char[]> second(new char[blockSize]);
    for (off_t offset = 0;;) {
        const ssize_t length = readBlock(a, first.get(), blockSize, offset);
        if (length < 0 || readBlock(b, second.get(), blockSize, offset) != length)
            return false;
        if (length == 0)
            return offset == size; // a file that shrank meanwhile is not taken for the other
        if (std::memcmp(first.get(), second.get(), size_t(length)) != 0)
            return false;
        offset += length;
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether `candidate`, in `folder`, is the source file itself reached through another mount of its
// folder (a bind or FUSE mount, a network share mounted twice), where its device and inode differ.
// Only a candidate with the source's name, size and times can be; its folder then tells, by a marker.
// Folders that take no marker are taken for one: the file is then not its own copy.
bool isSourceSeenElsewhere(const QString& source, const QString& folder, const QString& candidate,
                           const struct stat& status, const struct stat& sourceStatus) {
    const qsizetype slash = source.lastIndexOf(u'/');
    if (QStringView(source).mid(slash + 1) != QStringView(candidate).mid(candidate.lastIndexOf(u'/') + 1) ||
        status.st_size != sourceStatus.st_size || !sameTime(status.st_mtim, sourceStatus.st_mtim) ||
        !sameTime(status.st_ctim, sourceStatus.st_ctim))
        return false;
    const QString sourceFolder = slash < 0 ? u"."_s : slash == 0 ? u"/"_s : source.left(slash);
    return isSameFolder(sourceFolder, folder).value_or(true);
}

bool sameState(const struct stat& a, const struct stat& b) {
    return sameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

IdenticalCopy::~IdenticalCopy() = default;

std::unique_ptr<IdenticalCopy> IdenticalCopy::find(const QString& source, const QString& folder, const QString& name,
                                                   const Exists& exists, const ContentAt& contentAt) {
    std::unique_ptr<IdenticalCopy> copy(new IdenticalCopy);
    copy->m_source = source;
    // The names the counter rule gives in turn: a file placed earlier under one of them is found
    // before the first free name, where this file would go.
    for (int counter = 0;; ++counter) {
        const QString candidate = folder + u'/' + counterName(name, counter);
        if (!exists(candidate))
            return nullptr;
        // Opened only once a name is taken: in a first run most names are free.
        if (!copy->m_sourceFd.isValid()) {
            copy->m_sourceFd = openForReading(source, true);
            if (!copy->m_sourceFd.isValid() || ::fstat(copy->m_sourceFd.get(), &copy->m_sourceStatus) != 0 ||
                !S_ISREG(copy->m_sourceStatus.st_mode))
                return nullptr;
        }
        // A name on the disk is not followed: a link there is no copy. The origin of a planned file
        // is read as the run would copy it.
        const QString content = contentAt(candidate);
        UniqueFd fd = openForReading(content, content != candidate);
        struct stat status;
        if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            sameFile(status, copy->m_sourceStatus) || status.st_size != copy->m_sourceStatus.st_size)
            continue;
        if (content == candidate && isSourceSeenElsewhere(source, folder, candidate, status, copy->m_sourceStatus))
            continue;
        if (!sameBytes(copy->m_sourceFd.get(), fd.get(), status.st_size))
            continue;
        copy->m_target = candidate;
        copy->m_targetFd = std::move(fd);
        copy->m_targetStatus = status;
        return copy;
    }
}

std::unique_ptr<IdenticalCopy> IdenticalCopy::find(const QString& source, const QString& folder, const QString& name) {
    static const auto onDisk = [](const QString& path) {
        struct stat status;
        return ::lstat(nativePath(path).constData(), &status) == 0;
    };
    static const auto itself = [](const QString& path) { return path; };
    return find(source, folder, name, onDisk, itself);
}

bool IdenticalCopy::sameContent(const QString& a, const QString& b) {
    const UniqueFd first = openForReading(a, true);
    const UniqueFd second = openForReading(b, true);
    struct stat firstStatus;
    struct stat secondStatus;
    return first.isValid() && second.isValid() && ::fstat(first.get(), &firstStatus) == 0 &&
           ::fstat(second.get(), &secondStatus) == 0 && S_ISREG(firstStatus.st_mode) && S_ISREG(secondStatus.st_mode) &&
           firstStatus.st_size == secondStatus.st_size && sameBytes(first.get(), second.get(), firstStatus.st_size);
}

bool IdenticalCopy::sameContent(int a, int b) {
    struct stat first;
    struct stat second;
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && S_ISREG(first.st_mode) && S_ISREG(second.st_mode) &&
           !sameFile(first, second) && first.st_size == second.st_size && sameBytes(a, b, first.st_size);
}

int IdenticalCopy::removeSource() const {
    // Each check right before the removal: the comparison proved equality only for the files as
    // they were, and the origin goes for good.
    struct stat source;
    struct stat named;
    struct stat target;
    struct stat standing;
    if (::fstat(m_sourceFd.get(), &source) != 0 || !sameState(source, m_sourceStatus) ||
        ::stat(nativePath(m_source).constData(), &named) != 0 || !sameFile(named, m_sourceStatus) ||
        ::fstat(m_targetFd.get(), &target) != 0 || !sameState(target, m_targetStatus) || target.st_nlink == 0 ||
        ::lstat(nativePath(m_target).constData(), &standing) != 0 || !sameFile(standing, m_targetStatus))
        return ESTALE;
    return ::unlink(nativePath(m_source).constData()) == 0 ? 0 : errno;
}
