#include "folder_scan.h"

#include "native_path.h"

#include "system_error.h"
#include "unique_fd.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

// The walk uses the system's own calls rather than QDirIterator, which hides listing failures and
// skips names that are not valid UTF-8, and reads each entry's status exactly once.

namespace {

// What an entry is once its links are followed. A FIFO, a socket or a device is not a file: reading
// one blocks, never ends or takes the device's contents. A link that leads nowhere is no file either.
enum class EntryKind { regularFile, special, dangling, unread };

// Size, times and kind of an entry; the defaults stand for a status that could not be read.
struct EntryStatus {
    qint64 size = -1;
    qint64 modifiedMSecs = 0;
    qint64 createdMSecs = 0;
    EntryKind kind = EntryKind::unread;
    bool isLink = false; // the entry itself is a symbolic link
};

ScanError listingError(const QString& folder, int code) {
    return {folder, code, QStringLiteral("Cannot list the folder \"%1\": %2").arg(folder, systemErrorMessage(code))};
}

constexpr QChar separator = u'/';

using FolderIdentity = std::pair<dev_t, ino_t>;

// A name that is not valid UTF-8 keeps its bytes, escaped, so that the run finds the same file.
QString decodedName(const QByteArray& name) {
    return pathFromNative(name);
}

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

// One entry of a folder, read and sorted before any of them is handed on.
struct Child {
    QByteArray name;
    EntryStatus status;
    bool isFolder = false;
};

// A folder being walked: its entries and how far the walk has gone through them.
struct OpenFolder {
    QString path;
    QString prefix; // `path` ending with the separator, shared by the records of its files
    QByteArray nativePath;
    std::vector<Child> children;
    std::size_t next = 0;
};

QString joinedPath(const QString& folder, const QString& name) {
    // A root such as "/" already ends with the separator.
    if (folder.endsWith(separator))
        return folder + name;
    return folder + separator + name;
}

QByteArray joinedNativePath(const QByteArray& folder, const QByteArray& name) {
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

enum class ReadOutcome { Listed, AlreadyListed };

// Lists one folder and reads the status of each entry through the open folder, which spares the
// system a walk along the whole path per entry. A folder already seen under another path is left out.
std::optional<ScanError> readFolder(OpenFolder& folder, std::set<FolderIdentity>& listed, ReadOutcome& outcome) {
    UniqueFd fd(::open(folder.nativePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return listingError(folder.path, errno);
    struct stat folderStatus;
    if (::fstat(fd.get(), &folderStatus) != 0)
        return listingError(folder.path, errno);
    if (!listed.insert({folderStatus.st_dev, folderStatus.st_ino}).second) {
        outcome = ReadOutcome::AlreadyListed;
        return std::nullopt;
    }
    outcome = ReadOutcome::Listed;

    const FolderStream dir = openFolderStream(fd);
    if (!dir)
        return listingError(folder.path, errno);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return listingError(folder.path, errno);
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        Child child;
        child.name = QByteArray(name);
        // The entry type rides in `isFolder` until the status is read.
        child.isFolder = entry->d_type == DT_DIR;
        child.status.isLink = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat own;
            child.status.isLink =
                ::fstatat(::dirfd(dir.get()), name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
        }
        folder.children.push_back(std::move(child));
    }

    std::sort(folder.children.begin(), folder.children.end(),
              [](const Child& a, const Child& b) { return a.name < b.name; });

    const int dirFd = ::dirfd(dir.get());
    for (Child& child : folder.children) {
        struct stat status;
        if (::fstatat(dirFd, child.name.constData(), &status, 0) == 0) {
            child.isFolder = S_ISDIR(status.st_mode);
            child.status = {qint64(status.st_size), toMSecs(status.st_mtim), toMSecs(status.st_ctim),
                            kindOf(status.st_mode), child.status.isLink};
        } else if (errno == ENOENT || errno == ELOOP) {
            // A link to nothing, or to itself; any other failure leaves the entry unread, so that
            // the run reports it instead of leaving it out unsaid.
            child.status.kind = EntryKind::dangling;
        }
        // Otherwise the status stays unread; an entry the folder listing calls a folder is still
        // walked, so that a folder that can't be entered ends the scan instead of posing as a file.
    }
    return std::nullopt;
}

// Walks the tree under `root` depth first and hands each entry that is not a folder to `onFile`, as
// its folder's path ending with the separator (the same text for every entry of a folder) and its
// name.
// A folder with the identity `leftOut` is passed over with all it holds, unless it is `root` itself.
template <typename OnFile>
std::optional<ScanError> walkFolder(const QString& root, OnFile&& onFile,
                                    std::optional<FolderIdentity> leftOut = std::nullopt) {
    std::set<FolderIdentity> listed;
    std::vector<OpenFolder> open;
    OpenFolder first;
    first.path = root;
    first.nativePath = nativePath(root);
    ReadOutcome outcome;
    if (auto error = readFolder(first, listed, outcome))
        return error;
    // Counted as listed already, wherever the walk meets it, through links too.
    if (leftOut)
        listed.insert(*leftOut);
    open.push_back(std::move(first));

    while (!open.empty()) {
        OpenFolder& top = open.back();
        if (top.next == top.children.size()) {
            open.pop_back();
            continue;
        }
        Child& child = top.children[top.next++];
        if (!child.isFolder) {
            if (top.prefix.isEmpty())
                top.prefix = joinedPath(top.path, QString());
            onFile(top.prefix, decodedName(child.name), child.status);
            continue;
        }
        OpenFolder sub;
        sub.path = joinedPath(top.path, decodedName(child.name));
        sub.nativePath = joinedNativePath(top.nativePath, child.name);
        if (auto error = readFolder(sub, listed, outcome))
            return error;
        if (outcome == ReadOutcome::Listed)
            open.push_back(std::move(sub)); // `top` is not used past this point
    }
    return std::nullopt;
}

// Made once per time here: QFileInfo's getters would convert again on every call.
QDateTime localTime(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

// Runs `work` on the global thread pool and hands its result to `done` on `context`'s thread. The
// watcher is a child of `context`: when `context` goes first, the watcher goes with it and the
// result is dropped unseen.
template <typename Result, typename Work>
void runInBackground(QObject* context, Work work, std::function<void(Result)> done) {
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
        Result result = watcher->future().takeResult();
        watcher->deleteLater();
        done(std::move(result));
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// The identity of the folder at `path`, when there is one.
std::optional<FolderIdentity> folderIdentity(const std::optional<QString>& path) {
    struct stat status;
    if (!path || ::stat(nativePath(*path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FolderIdentity{status.st_dev, status.st_ino};
}

} // namespace

FolderListing listFolderFiles(const QString& folderPath) {
    QList<FolderEntry> entries;
    auto error = walkFolder(folderPath, [&entries](const QString& folder, QString&& name, const EntryStatus& status) {
        entries.append({folder + name, status.size, status.modifiedMSecs, status.createdMSecs});
    });
    if (error)
        return std::move(*error);
    return entries;
}

ScanResult scanFolder(const QString& folderPath, const std::optional<QString>& leftOut) {
    FilesByExtension catalogue;
    // Files of one folder mostly share an extension; remembering the last group saves a lookup.
    QString lastExtension;
    ExtensionGroup* lastGroup = nullptr;
    const auto addRecord = [&](const QString& folder, QString&& name, const EntryStatus& status) {
        if (status.kind == EntryKind::special || status.kind == EntryKind::dangling)
            return;
        auto record = std::make_shared<FileRecord>();
        record->setPath(folder, name);
        record->size = status.size;
        record->modified = localTime(status.modifiedMSecs);
        record->created =
            status.createdMSecs == status.modifiedMSecs ? record->modified : localTime(status.createdMSecs);
        record->selected = true;
        record->isLink = status.isLink;
        QString extension = record->extension();
        if (!lastGroup || extension != lastExtension) {
            ExtensionGroupPtr group = catalogue.value(extension);
            if (!group) {
                group = std::make_shared<ExtensionGroup>();
                catalogue.insert(extension, group);
            }
            lastGroup = group.get();
            lastExtension = std::move(extension);
        }
        lastGroup->totalSize += record->size;
        lastGroup->totalFiles += 1;
        lastGroup->files.append(std::move(record));
    };
    auto error = walkFolder(folderPath, addRecord, folderIdentity(leftOut));
    if (error)
        return std::move(*error);
    catalogue.squeeze();
    return catalogue;
}

void listFolderFilesInBackground(const QString& folderPath, QObject* context, std::function<void(FolderListing)> done) {
    runInBackground<FolderListing>(
        context, [folderPath] { return listFolderFiles(folderPath); }, std::move(done));
}

void scanFolderInBackground(const QString& folderPath, const std::optional<QString>& leftOut, QObject* context,
                            std::function<void(ScanResult)> done) {
    runInBackground<ScanResult>(
        context, [folderPath, leftOut] { return scanFolder(folderPath, leftOut); }, std::move(done));
}
