#include "folder_marker.h"

#include "file_placement.h"
#include "native_path.h"

#include <sys/stat.h>
#include <unistd.h>

FolderMarker::FolderMarker(const QString& folder) {
    if (makeStagingFile(nativePath(folder), m_fd, m_path) != 0) {
        m_fd.reset();
        return;
    }
    m_name = m_path.mid(m_path.lastIndexOf('/'));
}

FolderMarker::~FolderMarker() {
    if (!m_fd.isValid())
        return;
    // Closed first, as a staging file is: a FUSE file system keeps an open file it was told to remove.
    m_fd.reset();
    ::unlink(m_path.constData());
}

bool FolderMarker::isIn(const QString& folder) const {
    if (!m_fd.isValid())
        return false;
    struct stat status;
    const QByteArray path = nativePath(folder) + m_name;
    return ::lstat(path.constData(), &status) == 0;
}

std::optional<bool> isSameFolder(const QString& a, const QString& b) {
    struct stat first;
    struct stat second;
    if (::stat(nativePath(a).constData(), &first) == 0 && ::stat(nativePath(b).constData(), &second) == 0 &&
        first.st_dev == second.st_dev && first.st_ino == second.st_ino)
        return true;
    if (const FolderMarker marker(b); marker.isMade())
        return marker.isIn(a);
    if (const FolderMarker marker(a); marker.isMade())
        return marker.isIn(b);
    return std::nullopt;
}
