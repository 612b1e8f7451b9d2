#pragma once

#include "files/file_handle.h"

#include <QString>

#include <optional>

// An empty file with a name nobody else uses, made in a folder for as long as this object lives, to
// find out whether another path leads to that same folder: the name then shows there too. Device and
// inode numbers cannot tell this through a second mount of the folder (a FUSE mount of it, a network
// share mounted twice), where they differ; a name made on one side and seen on the other holds on
// every file system. The name is a staging file's of this process, held locked, so that a run killed
// before removing it leaves only what a later run sweeps away.
class FolderMarker final {
public:
    // Makes the marker in `folder`, a real path; isMade tells whether the folder took it.
    explicit FolderMarker(const QString& folder);
    // Removes the marker. The folder keeps the modification time of the removal: setting a folder's
    // times back is not safe everywhere (it ends the FUSE driver of FAT on its root folder).
    ~FolderMarker();
    FolderMarker(const FolderMarker&) = delete;
    FolderMarker& operator=(const FolderMarker&) = delete;

    bool isMade() const { return m_file.isValid(); }
    // Whether `folder` holds an entry of the marker's name: it is the marker's folder, under its own
    // name or another.
    bool isIn(const QString& folder) const;

private:
    FileHandle m_file;
    QString m_path;
    QString m_name; // "/<the marker's name>"
};

// Removes from `folder` the markers of runs killed before they removed them: the empty files named as
// this version names its markers that no live process holds; a marker in use stays, and so does any
// file of the user's, a ".plivra-backup" or a ".plivra-123-abcdef" with something in it. A run calls
// it on its two roots, where its own marker goes, before it makes one. Gives how many went.
int removeAbandonedMarkers(const QString& folder);

// Whether the folders at `a` and `b` are one folder: the same device and inode, or a marker made in
// `b` (or in `a`, where `b` takes none, as a read-only origin) shows in the other. nullopt when the
// two differ in device or inode and neither takes a marker.
std::optional<bool> isSameFolder(const QString& a, const QString& b);
