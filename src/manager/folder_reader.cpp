#include "folder_reader.h"

#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// How many entries the reading thread may hold ready before it waits for the walk: enough to keep
// it busy across a run of small folders, little beside the records (about 100 bytes each).
constexpr std::size_t readAheadEntries = 8192;
// Each folder read ahead may hold its descriptor open for the walk: few enough to stay far below
// the descriptor limit.
constexpr std::size_t readAheadFolders = 128;

// Milliseconds since the epoch. A time beyond some 285 million years either way (2^63-1 seconds
// would overflow the milliseconds, and near that end a date-time in local time cannot be made) is
// held at that bound instead of wrapping around, so it still compares as later (or earlier) than
// every other time, and no date folder is named after it.
qint64 toMSecs(const timespec& time) {
    constexpr qint64 limit = 9'000'000'000'000'000; // seconds
    if (time.tv_sec > limit)
        return limit * 1000;
    if (time.tv_sec < -limit)
        return -limit * 1000;
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

EntryKind kindOf(mode_t mode) {
    return S_ISREG(mode) ? EntryKind::regularFile : EntryKind::special;
}

QByteArray joinedNativePath(const QByteArray& folder, const QByteArray& name) {
    // A root such as "/" already ends with the separator.
    QByteArray path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!folder.endsWith('/'))
        path.append('/');
    return path.append(name);
}

ReadFolder failed(int code) {
    ReadFolder folder;
    folder.outcome = ReadFolder::Outcome::failed;
    folder.errorCode = code;
    return folder;
}

// Reads the status of `child` through the open folder, which spares the system a walk along the
// whole path per entry. With `mayBecomeFolder` the status decides whether it is a folder.
void readStatus(int folderFd, FolderChild& child, bool mayBecomeFolder) {
    struct stat status;
    if (::fstatat(folderFd, child.name.constData(), &status, 0) == 0) {
        if (mayBecomeFolder)
            child.isFolder = S_ISDIR(status.st_mode);
        child.status = {qint64(status.st_size), toMSecs(status.st_mtim), toMSecs(status.st_ctim),
                        kindOf(status.st_mode), child.status.isLink};
    } else if (errno == ENOENT || errno == ELOOP) {
        // A link to nothing, or to itself; any other failure leaves the entry unread, so that the
        // run reports it instead of leaving it out unsaid.
        child.status.kind = EntryKind::dangling;
    }
    // Otherwise the status stays unread; an entry the folder listing calls a folder is still walked,
    // so that a folder that can't be entered ends the scan instead of posing as a file.
}

// Lists one folder and reads the status of its entries. A folder already in `listed` is left unread.
// With `shareStatus`, every third entry listed as a plain file is left pending, with the folder
// still open, for the walk's thread.
ReadFolder readFolder(const QByteArray& nativePath, std::set<FolderIdentity>& listed, bool shareStatus) {
    UniqueFd fd(::open(nativePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return failed(errno);
    struct stat folderStatus;
    if (::fstat(fd.get(), &folderStatus) != 0)
        return failed(errno);
    ReadFolder folder;
    if (!listed.insert({folderStatus.st_dev, folderStatus.st_ino}).second) {
        folder.outcome = ReadFolder::Outcome::alreadyListed;
        return folder;
    }

    const FolderStream dir = openFolderStream(fd);
    if (!dir)
        return failed(errno);
    std::vector<FolderChild>& children = folder.children;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return failed(errno);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        FolderChild& child = children.emplace_back();
        child.name = QByteArray(name);
        // The entry type rides in `isFolder` until the status is read, and whether the listing calls
        // it a plain file (neither a folder nor a link nor unknown) in `statusPending`.
        child.isFolder = entry->d_type == DT_DIR;
        child.status.isLink = entry->d_type == DT_LNK;
        child.statusPending = entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat own;
            child.status.isLink =
                ::fstatat(::dirfd(dir.get()), name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
        }
    }

    std::sort(children.begin(), children.end(),
              [](const FolderChild& a, const FolderChild& b) { return a.name < b.name; });

    const int dirFd = ::dirfd(dir.get());
    // The walk reads its share through a descriptor of its own; the listing's goes with the listing.
    if (shareStatus && children.size() >= 3)
        folder.folder = UniqueFd(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < children.size(); ++i) {
        FolderChild& child = children[i];
        if (child.statusPending && folder.folder.isValid() && i % 3 == 2)
            continue;
        child.statusPending = false;
        readStatus(dirFd, child, true);
    }
    return folder;
}

} // namespace

void readPendingStatus(ReadFolder& folder) {
    if (!folder.folder.isValid())
        return;
    for (FolderChild& child : folder.children) {
        if (child.statusPending) {
            readStatus(folder.folder.get(), child, false);
            child.statusPending = false;
        }
    }
    folder.folder.reset();
}

FolderReader::FolderReader(QByteArray rootNativePath, std::optional<FolderIdentity> leftOut, bool readAhead)
    : m_leftOut(leftOut)
    , m_rootNativePath(std::move(rootNativePath))
    , m_shareStatus(readAhead) {
    if (readAhead)
        m_thread = std::thread([this] { readAheadLoop(); });
}

FolderReader::~FolderReader() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

ReadFolder FolderReader::next() {
    if (!m_thread.joinable()) {
        std::optional<ReadFolder> folder = readNext();
        return folder ? std::move(*folder) : failed(EINVAL);
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
    // The walk asks for no more folders than it met; an empty queue here would be a walk gone astray.
    if (m_ready.empty())
        return failed(EINVAL);
    ReadFolder folder = std::move(m_ready.front());
    m_ready.pop_front();
    m_readyEntries -= folder.children.size();
    lock.unlock();
    m_changed.notify_all();
    return folder;
}

std::optional<ReadFolder> FolderReader::readNext() {
    const auto enter = [this](const QByteArray& path, const ReadFolder& folder) {
        Level level;
        for (const FolderChild& child : folder.children) {
            if (child.isFolder)
                level.subFolders.push_back(child.name);
        }
        if (level.subFolders.empty())
            return;
        level.nativePath = path;
        m_levels.push_back(std::move(level));
    };

    if (!m_rootRead) {
        m_rootRead = true;
        ReadFolder root = readFolder(m_rootNativePath, m_listed, m_shareStatus);
        if (root.outcome == ReadFolder::Outcome::failed)
            return root;
        // Counted as listed already, wherever the walk meets it, through links too.
        if (m_leftOut)
            m_listed.insert(*m_leftOut);
        enter(m_rootNativePath, root);
        return root;
    }
    while (!m_levels.empty()) {
        Level& top = m_levels.back();
        if (top.next == top.subFolders.size()) {
            m_levels.pop_back();
            continue;
        }
        const QByteArray path = joinedNativePath(top.nativePath, top.subFolders[top.next++]);
        ReadFolder folder = readFolder(path, m_listed, m_shareStatus);
        if (folder.outcome == ReadFolder::Outcome::failed)
            m_levels.clear(); // the walk ends here
        else if (folder.outcome == ReadFolder::Outcome::listed)
            enter(path, folder); // `top` is not used past this point
        return folder;
    }
    return std::nullopt;
}

void FolderReader::readAheadLoop() {
    for (;;) {
        std::optional<ReadFolder> folder = readNext();
        std::unique_lock lock(m_mutex);
        if (!folder) {
            m_finished = true;
            lock.unlock();
            m_changed.notify_all();
            return;
        }
        m_readyEntries += folder->children.size();
        m_ready.push_back(std::move(*folder));
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
        m_changed.wait(lock, [this] {
            return m_stop || m_ready.empty() ||
                   (m_readyEntries < readAheadEntries && m_ready.size() < readAheadFolders);
        });
        if (m_stop)
            return;
    }
}
