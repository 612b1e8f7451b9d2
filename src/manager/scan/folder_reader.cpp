#include "scan/folder_reader.h"

#include "files/file_system.h"
#include "files/folder_listing.h"
#include "files/native_path.h"

#include <algorithm>
#include <cerrno>

namespace {

// How far the reading thread may go before the walk. By their entries: enough to keep it busy across
// a run of small folders, little beside the records (about 100 bytes each). By folders: each may hold
// its handle open for the walk, so few enough to stay far below the descriptor limit. The walk takes
// each folder as soon as it is read: it cannot work on one before it has it.
constexpr ReadAheadBounds readAheadBounds{.items = 128, .weight = 8192, .batch = 1};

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

EntryKind kindOf(const FileStatus& status) {
    return status.isFile() ? EntryKind::regularFile : EntryKind::special;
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
void readStatus(const FileHandle& folder, const QString& name, FolderChild& child, bool mayBecomeFolder,
                fileSystem::Links links = fileSystem::Links::follow) {
    FileStatus status;
    const int error = fileSystem::statusIn(folder, name, status, links);
    if (error == 0) {
        if (mayBecomeFolder)
            child.isFolder = status.isFolder();
        child.status = {status.size, toMSecs(status.modified), toMSecs(creationTimeForPlacement(status)),
                        kindOf(status), child.status.isLink};
    } else if (error == ENOENT || error == ELOOP) {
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
ReadFolder readFolder(const QByteArray& nativePath, std::set<FolderIdentity>& listed, bool shareStatus,
                      fileSystem::Links links) {
    int error = 0;
    FileHandle handle = fileSystem::openFolder(pathFromNative(nativePath), error);
    if (!handle.isValid())
        return failed(error);
    FileStatus folderStatus;
    if ((error = fileSystem::statusOf(handle, folderStatus)) != 0)
        return failed(error);
    ReadFolder folder;
    if (!listed.insert(folderStatus.identity).second) {
        folder.outcome = ReadFolder::Outcome::alreadyListed;
        return folder;
    }

    FolderListing listing(std::move(handle));
    if (listing.error() != 0)
        return failed(listing.error());
    // Each child's name as text, for the calls on it, kept beside the child through the sort.
    std::vector<std::pair<FolderChild, QString>> entries;
    FolderListing::Entry entry;
    while (listing.next(entry)) {
        auto& [child, name] = entries.emplace_back();
        child.name = ::nativePath(entry.name);
        // The entry's kind rides in `isFolder` until the status is read, and whether the listing calls
        // it a plain file (neither a folder nor a link nor unknown) in `statusPending`.
        child.isFolder = entry.kindKnown && entry.kind == FileKind::folder;
        child.status.isLink = entry.kindKnown && entry.kind == FileKind::link;
        child.statusPending = entry.kindKnown && entry.kind != FileKind::folder && entry.kind != FileKind::link;
        if (!entry.kindKnown) {
            FileStatus own;
            child.status.isLink =
                fileSystem::statusIn(listing.folder(), entry.name, own, fileSystem::Links::leave) == 0 && own.isLink();
        }
        name = std::move(entry.name);
    }
    if (listing.error() != 0)
        return failed(listing.error());

    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first.name < b.first.name; });

    // The walk reads its share through a handle of its own; the listing's goes with the listing.
    if (shareStatus && entries.size() >= 3)
        folder.folder = fileSystem::duplicate(listing.folder(), error);
    std::vector<FolderChild>& children = folder.children;
    children.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FolderChild& child = children.emplace_back(std::move(entries[i].first));
        if (child.statusPending && folder.folder.isValid() && i % 3 == 2)
            continue;
        child.statusPending = false;
        readStatus(listing.folder(), entries[i].second, child, true, links);
    }
    return folder;
}

} // namespace

void readPendingStatus(ReadFolder& folder) {
    if (!folder.folder.isValid())
        return;
    for (FolderChild& child : folder.children) {
        if (child.statusPending) {
            readStatus(folder.folder, pathFromNative(child.name), child, false);
            child.statusPending = false;
        }
    }
    folder.folder.reset();
}

FolderReader::FolderReader(QByteArray rootNativePath, std::optional<FolderIdentity> leftOut, bool readAhead,
                           bool followLinks)
    : m_leftOut(leftOut)
    , m_rootNativePath(std::move(rootNativePath))
    , m_shareStatus(readAhead)
    , m_links(followLinks ? fileSystem::Links::follow : fileSystem::Links::leave) {
    if (readAhead)
        m_readAhead = std::make_unique<ReadAhead<ReadFolder>>(
            [this](qsizetype, const std::stop_token&) { return readNext(); }, readAheadBounds,
            [](const ReadFolder& folder) { return folder.children.size(); });
}

FolderReader::~FolderReader() = default;

ReadFolder FolderReader::next() {
    std::optional<ReadFolder> folder = m_readAhead ? m_readAhead->take(m_taken++) : readNext();
    // The walk asks for no more folders than it met; none here would be a walk gone astray.
    return folder ? std::move(*folder) : failed(EINVAL);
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
        ReadFolder root = readFolder(m_rootNativePath, m_listed, m_shareStatus, m_links);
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
        ReadFolder folder = readFolder(path, m_listed, m_shareStatus, m_links);
        if (folder.outcome == ReadFolder::Outcome::failed)
            m_levels.clear(); // the walk ends here
        else if (folder.outcome == ReadFolder::Outcome::listed)
            enter(path, folder); // `top` is not used past this point
        return folder;
    }
    return std::nullopt;
}
