#pragma once

#include <QString>

// How the origin and the destination of a run share folders on the disk where their paths, links
// resolved, do not show it: one seen through a bind mount, a FUSE mount or a second mount of a
// network share. The paths compare only within one mount; this asks the folders themselves
// (FolderMarker). A destination that is the origin, or lies inside it, under another name would have
// every file taken for its own identical copy, or renamed beside itself: a run refuses it.
enum class FolderOverlap {
    none,                    // no overlap, or one the real paths show (the run's own rules handle those)
    destinationIsOrigin,     // the destination is the origin under another name
    destinationInsideOrigin, // the destination lies inside the origin under another name
    originInsideDestination, // the origin lies inside the destination under another name
};

// The overlap of `origin` and `destination`, existing folders. One marker is made in the destination
// (in the origin where the destination takes none) and removed, and looked for where each folder
// would show it if it lay in the other: in the other folder at the path below each of its own
// enclosing folders, and in each folder enclosing the other. A second mount made of a folder that
// lies strictly inside the other is not found this way; the run's file-by-file checks catch those
// files (SourceChecks::isInPlace, IdenticalCopy::find).
FolderOverlap folderOverlapOf(const QString& origin, const QString& destination);

// Whether a run between two folders that overlap this way must not start.
bool refusesRun(FolderOverlap overlap);

// Why the run did not start, in English, for the command line and the logs.
QString refusalText(FolderOverlap overlap);
