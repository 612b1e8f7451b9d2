#include "empty_folder_removal.h"
#include "native_path.h"
#include "unique_fd.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

class EmptyFolderWalk {
public:
    explicit EmptyFolderWalk(QStringList& removed)
        : m_removed(removed) {}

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
            if (!clear(std::move(child), childPath)) {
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
    bool m_stopped = false;
};

} // namespace

QStringList removeEmptyFolders(const QString& origin) {
    QStringList removed;
    UniqueFd folder(::open(nativePath(origin).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return removed;
    EmptyFolderWalk walk(removed);
    walk.clear(std::move(folder), origin);
    return removed;
}
