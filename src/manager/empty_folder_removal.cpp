#include "empty_folder_removal.h"
#include "native_path.h"
#include "unique_fd.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

// The identities of the folder at `path` and of every folder above it, up to the root.
std::set<FolderIdentity> folderAndAncestors(const QString& path) {
    std::set<FolderIdentity> identities;
    QByteArray folder = nativePath(path);
    for (int level = 0; level < 4096 && !folder.isEmpty(); ++level) {
        struct stat status;
        if (::stat(folder.constData(), &status) != 0 || !identities.insert({status.st_dev, status.st_ino}).second)
            break;
        folder += "/..";
    }
    return identities;
}

class EmptyFolderWalk {
public:
    EmptyFolderWalk(QStringList& removed, std::set<FolderIdentity> kept)
        : m_removed(removed)
        , m_kept(std::move(kept)) {}

    // Empties the folder open as `descriptor` (named `path`) of its empty sub-folders; true when it
    // holds nothing afterwards.
    bool clear(UniqueFd descriptor, const QString& path) {
        const FolderStream listing = openFolderStream(descriptor);
        if (!listing) {
            m_stopped = true;
            return false;
        }
        const int folder = ::dirfd(listing.get());
        bool empty = true;
        while (!m_stopped) {
            errno = 0;
            const dirent* entry = ::readdir(listing.get());
            if (!entry) {
                m_stopped = errno != 0;
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (!isFolder(folder, entry)) {
                empty = false;
                continue;
            }
            // Not through a link, even one that a race put in the folder's place.
            UniqueFd child(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.isValid()) {
                m_stopped = true;
                break;
            }
            const QString childPath = path + u'/' + pathFromNative(name);
            struct stat childStatus;
            const bool kept = !m_kept.empty() && ::fstat(child.get(), &childStatus) == 0 &&
                              m_kept.count({childStatus.st_dev, childStatus.st_ino}) != 0;
            if (!clear(std::move(child), childPath) || kept) {
                empty = false;
                continue;
            }
            if (::unlinkat(folder, name, AT_REMOVEDIR) != 0) {
                m_stopped = true;
                break;
            }
            m_removed.append(childPath);
        }
        return empty && !m_stopped;
    }

private:
    bool isFolder(int folder, const dirent* entry) {
        if (entry->d_type != DT_UNKNOWN)
            return entry->d_type == DT_DIR;
        struct stat status;
        return ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    }

    QStringList& m_removed;
    std::set<FolderIdentity> m_kept; // never removed: the destination and the folders above it
    bool m_stopped = false;
};

} // namespace

QStringList removeEmptyFolders(const QString& origin, const std::optional<QString>& kept) {
    QStringList removed;
    UniqueFd folder(::open(nativePath(origin).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return removed;
    EmptyFolderWalk walk(removed, kept ? folderAndAncestors(*kept) : std::set<FolderIdentity>());
    walk.clear(std::move(folder), origin);
    return removed;
}
