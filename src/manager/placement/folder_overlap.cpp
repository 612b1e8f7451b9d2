#include "placement/folder_overlap.h"

#include "placement/folder_marker.h"
#include "placement/source_checks.h"

using namespace Qt::StringLiterals;

namespace {

QString parentOf(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash <= 0 ? u"/"_s : folder.left(slash);
}

// How deep the marked folder lies in `other` when it is `other` or lies inside it: 0 when it is
// `other`, the number of levels below otherwise, -1 when neither. `marked` is split into an enclosing
// folder and the path below it at each level; where the enclosing folder is `other` under another
// name, the marker shows at `other` followed by the path below.
int depthWithin(const FolderMarker& marker, const QString& marked, const QString& other) {
    QString above = marked;
    QString below;
    for (int depth = 0;; ++depth) {
        if (marker.isIn(other + below)) // `other` is never the root, which holds every folder
            return depth;
        if (above == u"/"_s)
            return -1;
        const qsizetype slash = above.lastIndexOf(u'/');
        below = above.mid(slash) + below;
        above = parentOf(above);
    }
}

// Whether `other` lies strictly inside the marked folder: one of the folders enclosing it shows the
// marker.
bool enclosedBy(const FolderMarker& marker, const QString& other) {
    for (QString folder = other; folder != u"/"_s;) {
        folder = parentOf(folder);
        if (marker.isIn(folder))
            return true;
    }
    return false;
}

} // namespace

FolderOverlap folderOverlapOf(const QString& origin, const QString& destination) {
    const QString realOrigin = realPathOf(origin);
    const QString realDestination = realPathOf(destination);
    if (realOrigin.isEmpty() || realDestination.isEmpty() || liesWithin(realDestination, realOrigin) ||
        liesWithin(realOrigin, realDestination))
        return FolderOverlap::none;
    // The destination is written to by the run; the origin may be read-only (a card, a snapshot).
    if (const FolderMarker marker(realDestination); marker.isMade()) {
        if (const int depth = depthWithin(marker, realDestination, realOrigin); depth >= 0)
            return depth == 0 ? FolderOverlap::destinationIsOrigin : FolderOverlap::destinationInsideOrigin;
        return enclosedBy(marker, realOrigin) ? FolderOverlap::originInsideDestination : FolderOverlap::none;
    }
    if (const FolderMarker marker(realOrigin); marker.isMade()) {
        if (const int depth = depthWithin(marker, realOrigin, realDestination); depth >= 0)
            return depth == 0 ? FolderOverlap::destinationIsOrigin : FolderOverlap::originInsideDestination;
        return enclosedBy(marker, realDestination) ? FolderOverlap::destinationInsideOrigin : FolderOverlap::none;
    }
    return FolderOverlap::none; // neither takes a marker: the run cannot write anything either
}

bool refusesRun(FolderOverlap overlap) {
    return overlap == FolderOverlap::destinationIsOrigin || overlap == FolderOverlap::destinationInsideOrigin;
}

QString refusalText(FolderOverlap overlap) {
    switch (overlap) {
    case FolderOverlap::destinationIsOrigin:
        return u"The destination folder is the origin folder under another name (another mount of it): "
               u"nothing was copied or moved"_s;
    case FolderOverlap::destinationInsideOrigin:
        return u"The destination folder lies inside the origin folder under another name (another mount of "
               u"it): nothing was copied or moved"_s;
    case FolderOverlap::originInsideDestination:
    case FolderOverlap::none:
        break;
    }
    return QString();
}
