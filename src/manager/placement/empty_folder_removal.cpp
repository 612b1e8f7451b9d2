/*
 * Removes the empty folders below an origin, deepest first, so a folder that held nothing but
 * empty folders goes too. Each level is listed, and its children opened and removed, through its
 * own open handle; the paths only serve the returned list. The first failure sets a flag shared by
 * all levels, which ends the whole walk, and the folders removed until then are still returned.
 */
#include "placement/empty_folder_removal.h"
#include "files/file_system.h"
#include "files/folder_listing.h"

#include <set>
#include <utility>

namespace {

// The identities of the folder at `path` and of every folder above it, up to the root.
std::set<FileIdentity> folderAndAncestors(const QString& path) {
    std::set<FileIdentity> identities;
    QString folder = path;
    // The root is its own parent, so its identity comes up twice and the failed insert ends the
    // climb: /a/b gives b, a and /, then / again. The limit bounds the climb in any case.
    for (int level = 0; level < 4096 && !folder.isEmpty(); ++level) {
        FileStatus status;
        if (fileSystem::statusOf(folder, status, fileSystem::Links::follow) != 0 ||
            !identities.insert(status.identity).second)
            break;
        folder += u"/..";
    }
    return identities;
}

class EmptyFolderWalk {
public:
    EmptyFolderWalk(QStringList& removed, std::set<FileIdentity> kept)
        : m_removed(removed)
        , m_kept(std::move(kept)) {}

    // Empties the folder open as `handle` (named `path`) of its empty sub-folders; true when it holds
    // nothing afterwards.
    bool clear(FileHandle handle, const QString& path) {
        FolderListing listing(std::move(handle));
        if (listing.error() != 0) {
            m_stopped = true;
            return false;
        }
        const FileHandle& folder = listing.folder();
        bool empty = true;
        FolderListing::Entry entry;
        while (!m_stopped) {
            if (!listing.next(entry)) {
                // The listing gives false both at its end and on a failure; only its error tells
                // them apart.
                m_stopped = listing.error() != 0;
                break;
            }
            if (!isFolder(folder, entry)) {
                empty = false;
                continue;
            }
            // Not through a link, even one that a race put in the folder's place.
            int error = 0;
            FileHandle child = fileSystem::openIn(folder, entry.name, fileSystem::Opening::folder, error);
            if (!child.isValid()) {
                m_stopped = true;
                break;
            }
            const QString childPath = path + u'/' + entry.name;
            FileStatus childStatus;
            const bool kept = !m_kept.empty() && fileSystem::statusOf(child, childStatus) == 0 &&
                              m_kept.count(childStatus.identity) != 0;
            // The child is cleared before it is kept, so a kept folder still loses its empty
            // sub-folders. It then counts as content, which keeps its parent as well.
            if (!clear(std::move(child), childPath) || kept) {
                empty = false;
                continue;
            }
            if (fileSystem::removeFolderIn(folder, entry.name) != 0) {
                m_stopped = true;
                break;
            }
            m_removed.append(childPath);
        }
        return empty && !m_stopped;
    }

private:
    // A listing may not know an entry's kind, so the status is asked for. If that fails the entry
    // counts as a file, and its parent stays.
    static bool isFolder(const FileHandle& folder, const FolderListing::Entry& entry) {
        if (entry.kindKnown)
            return entry.kind == FileKind::folder;
        FileStatus status;
        return fileSystem::statusIn(folder, entry.name, status, fileSystem::Links::leave) == 0 && status.isFolder();
    }

    QStringList& m_removed;
    std::set<FileIdentity> m_kept; // never removed: the destination and the folders above it
    bool m_stopped = false;
};

} // namespace

QStringList removeEmptyFolders(const QString& origin, const std::optional<QString>& kept) {
    QStringList removed;
    int error = 0;
    FileHandle folder = fileSystem::openFolder(origin, error);
    if (!folder.isValid())
        return removed;
    EmptyFolderWalk walk(removed, kept ? folderAndAncestors(*kept) : std::set<FileIdentity>());
    // The result is not used: the origin itself stays even when nothing is left in it.
    walk.clear(std::move(folder), origin);
    return removed;
}
