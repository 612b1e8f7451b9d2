#include "placement/identical_copy.h"

#include "dates/date_layout.h"
#include "files/file_system.h"
#include "placement/folder_marker.h"
#include "placement/target_names.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 blockSize = 1 << 20;

FileHandle openForReading(const QString& path, bool followLinks) {
    int error = 0;
    return fileSystem::openToRead(path, followLinks ? fileSystem::Links::follow : fileSystem::Links::leave, error);
}

// The two open files hold the same bytes, both being `size` long.
bool sameBytes(const FileHandle& a, const FileHandle& b, qint64 size) {
    if (size == 0)
        return true;
    fileSystem::advise(a, fileSystem::CacheAdvice::sequential);
    fileSystem::advise(b, fileSystem::CacheAdvice::sequential);
    // Kept for the thread's life: a fresh megabyte for every file would be mapped, faulted in page
    // by page and given back, costing more than the comparison of a small file itself.
    thread_local const std::unique_ptr<char[]> first(new char[blockSize]);
    thread_local const std::unique_ptr<char[]> second(new char[blockSize]);
    for (qint64 offset = 0;;) {
        qint64 length = 0;
        qint64 other = 0;
        if (fileSystem::readAt(a, offset, first.get(), blockSize, length) != 0 ||
            fileSystem::readAt(b, offset, second.get(), blockSize, other) != 0 || other != length)
            return false;
        if (length == 0)
            return offset == size; // a file that shrank meanwhile is not taken for the other
        if (std::memcmp(first.get(), second.get(), size_t(length)) != 0)
            return false;
        offset += length;
    }
}

// Whether `candidate`, in `folder`, is the source file itself reached through another mount of its
// folder (a bind or FUSE mount, a network share mounted twice), where its identity differs.
// Only a candidate with the source's name, size and times can be; its folder then tells, by a marker.
// Folders that take no marker are taken for one: the file is then not its own copy.
bool isSourceSeenElsewhere(const QString& source, const QString& folder, const QString& candidate,
                           const FileStatus& status, const FileStatus& sourceStatus) {
    const qsizetype slash = source.lastIndexOf(u'/');
    if (QStringView(source).mid(slash + 1) != QStringView(candidate).mid(candidate.lastIndexOf(u'/') + 1) ||
        status.size != sourceStatus.size || !sameTime(status.modified, sourceStatus.modified) ||
        !sameTime(status.changed, sourceStatus.changed))
        return false;
    const QString sourceFolder = slash < 0 ? u"."_s : slash == 0 ? u"/"_s : source.left(slash);
    return isSameFolder(sourceFolder, folder).value_or(true);
}

bool sameState(const FileStatus& a, const FileStatus& b) {
    return a.identity == b.identity && a.size == b.size && sameTime(a.modified, b.modified) &&
           sameTime(a.changed, b.changed);
}

} // namespace

IdenticalCopy::~IdenticalCopy() = default;

bool IdenticalCopy::openSource() {
    if (m_sourceFile.isValid())
        return true;
    m_sourceFile = openForReading(m_source, true);
    return m_sourceFile.isValid() && fileSystem::statusOf(m_sourceFile, m_sourceStatus) == 0 && m_sourceStatus.isFile();
}

bool IdenticalCopy::tryCandidate(const QString& folder, const QString& candidate, const QString& content) {
    // A name on the disk is not followed: a link there is no copy. The origin of a planned file
    // is read as the run would copy it.
    FileHandle file = openForReading(content, content != candidate);
    FileStatus status;
    if (!file.isValid() || fileSystem::statusOf(file, status) != 0 || !status.isFile() ||
        status.identity == m_sourceStatus.identity || status.size != m_sourceStatus.size)
        return false;
    if (content == candidate && isSourceSeenElsewhere(m_source, folder, candidate, status, m_sourceStatus))
        return false;
    if (!sameBytes(m_sourceFile, file, status.size))
        return false;
    m_target = candidate;
    m_targetFile = std::move(file);
    m_targetStatus = status;
    return true;
}

std::unique_ptr<IdenticalCopy> IdenticalCopy::find(const QString& source, const QString& folder, const QString& name,
                                                   const Exists& exists, const ContentAt& contentAt) {
    std::unique_ptr<IdenticalCopy> copy(new IdenticalCopy);
    copy->m_source = source;
    // The names the counter rule gives in turn: a file placed earlier under one of them is found
    // before the first free name, where this file would go.
    for (int counter = 0;; ++counter) {
        const QString candidate = CounterName::in(folder, name, counter);
        if (!exists(candidate))
            return nullptr;
        // Opened only once a name is taken: in a first run most names are free.
        if (!copy->openSource())
            return nullptr;
        if (copy->tryCandidate(folder, candidate, contentAt(candidate)))
            return copy;
    }
}

std::unique_ptr<IdenticalCopy> IdenticalCopy::findAmong(const QString& source, const Candidates& next) {
    std::unique_ptr<IdenticalCopy> copy(new IdenticalCopy);
    copy->m_source = source;
    if (!copy->openSource())
        return nullptr;
    QString candidate;
    QString content;
    while (next(copy->m_sourceFile, copy->m_sourceStatus, candidate, content)) {
        const qsizetype slash = candidate.lastIndexOf(u'/');
        if (copy->tryCandidate(slash <= 0 ? u"/"_s : candidate.left(slash), candidate, content))
            return copy;
    }
    return nullptr;
}

std::unique_ptr<IdenticalCopy> IdenticalCopy::find(const QString& source, const QString& folder, const QString& name) {
    static const auto onDisk = [](const QString& path) { return entryExists(path); };
    static const auto itself = [](const QString& path) { return path; };
    return find(source, folder, name, onDisk, itself);
}

bool IdenticalCopy::sameContent(const QString& a, const QString& b) {
    const FileHandle first = openForReading(a, true);
    const FileHandle second = openForReading(b, true);
    FileStatus firstStatus;
    FileStatus secondStatus;
    return first.isValid() && second.isValid() && fileSystem::statusOf(first, firstStatus) == 0 &&
           fileSystem::statusOf(second, secondStatus) == 0 && firstStatus.isFile() && secondStatus.isFile() &&
           firstStatus.size == secondStatus.size && sameBytes(first, second, firstStatus.size);
}

bool IdenticalCopy::sameContent(const FileHandle& a, const FileHandle& b) {
    FileStatus first;
    FileStatus second;
    return fileSystem::statusOf(a, first) == 0 && fileSystem::statusOf(b, second) == 0 && first.isFile() &&
           second.isFile() && first.identity != second.identity && first.size == second.size &&
           sameBytes(a, b, first.size);
}

int IdenticalCopy::removeSource() const {
    // Each check right before the removal: the comparison proved equality only for the files as
    // they were, and the origin goes for good.
    FileStatus source;
    FileStatus named;
    FileStatus target;
    FileStatus standing;
    if (fileSystem::statusOf(m_sourceFile, source) != 0 || !sameState(source, m_sourceStatus) ||
        fileSystem::statusOf(m_source, named, fileSystem::Links::follow) != 0 ||
        named.identity != m_sourceStatus.identity || fileSystem::statusOf(m_targetFile, target) != 0 ||
        !sameState(target, m_targetStatus) || target.links == 0 ||
        fileSystem::statusOf(m_target, standing, fileSystem::Links::leave) != 0 ||
        standing.identity != m_targetStatus.identity)
        return fileSystem::staleFileError;
    return fileSystem::removeFile(m_source);
}
