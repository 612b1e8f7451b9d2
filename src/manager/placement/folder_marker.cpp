/*
 * Tells whether two paths lead to one folder, by comparing identities and, where these differ, by
 * making a locked, empty file under one path and looking for it under the other.
 */
#include "placement/folder_marker.h"

#include "files/file_system.h"
#include "placement/file_placement.h"

FolderMarker::FolderMarker(const QString& folder) {
    if (makeStagingFile(folder, m_file, m_path) != 0) {
        m_file.reset();
        return;
    }
    // The slash is kept, so "/x" can be appended directly to another folder's path.
    m_name = m_path.mid(m_path.lastIndexOf(u'/'));
}

FolderMarker::~FolderMarker() {
    if (!m_file.isValid())
        return;
    // Closed first, as a staging file is: a FUSE file system keeps an open file it was told to remove.
    m_file.reset();
    fileSystem::removeFile(m_path);
}

bool FolderMarker::isIn(const QString& folder) const {
    if (!m_file.isValid())
        return false;
    FileStatus status;
    return fileSystem::statusOf(folder + m_name, status, fileSystem::Links::leave) == 0;
}

int removeAbandonedMarkers(const QString& folder) {
    return removeAbandonedStagingFiles(folder, StagingLeftovers::markersOnly);
}

std::optional<bool> isSameFolder(const QString& a, const QString& b) {
    FileStatus first;
    FileStatus second;
    if (fileSystem::statusOf(a, first, fileSystem::Links::follow) == 0 &&
        fileSystem::statusOf(b, second, fileSystem::Links::follow) == 0 && first.identity == second.identity)
        return true;
    // The marker lives until this statement is left, so its file is still there while isIn looks;
    // returning removes it.
    if (const FolderMarker marker(b); marker.isMade())
        return marker.isIn(a);
    if (const FolderMarker marker(a); marker.isMade())
        return marker.isIn(b);
    return std::nullopt;
}
