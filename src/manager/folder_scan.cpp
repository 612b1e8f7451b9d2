#include "folder_scan.h"

#include "native_path.h"

#include <QDateTime>
#include <QMutex>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The walk uses the system's own calls rather than QDirIterator, which hides listing failures and
// skips names that are not valid UTF-8, and reads each entry's status exactly once.

namespace {

// Size and times of an entry; the defaults stand for a status that could not be read.
struct EntryStatus {
    qint64 size = -1;
    qint64 modifiedMSecs = 0;
    qint64 createdMSecs = 0;
};

ScanError listingError(const QString& folder, int code) {
    return {folder, code, QStringLiteral("Cannot list the folder \"%1\": %2").arg(folder, qt_error_string(code))};
}

#ifdef Q_OS_WIN
constexpr QChar separator = u'\\';

using NativeName = QString;
using FolderIdentity = std::pair<quint64, quint64>; // volume serial number, file index

QString decodedName(const NativeName& name) {
    return name;
}

qint64 fileTimeToMSecs(const FILETIME& time) {
    // FILETIME counts 100 ns steps since 1601-01-01 UTC.
    constexpr qint64 epochOffset = 116444736000000000LL;
    const qint64 ticks = (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const qint64 sinceEpoch = ticks - epochOffset;
    return sinceEpoch >= 0 ? sinceEpoch / 10000 : -((-sinceEpoch + 9999) / 10000);
}

std::wstring widePath(const QString& path) {
    return path.toStdWString();
}
#else
constexpr QChar separator = u'/';

using NativeName = QByteArray;
using FolderIdentity = std::pair<dev_t, ino_t>;

// A name that is not valid UTF-8 keeps its bytes, escaped, so that the run finds the same file.
QString decodedName(const NativeName& name) {
    return pathFromNative(name);
}

qint64 toMSecs(const timespec& time) {
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}
#endif

// One entry of a folder, read and sorted before any of them is handed on.
struct Child {
    NativeName name;
    EntryStatus status;
    bool isFolder = false;
};

// A folder being walked: its entries and how far the walk has gone through them.
struct OpenFolder {
    QString path;
    QString prefix; // `path` ending with the separator, shared by the records of its files
#ifndef Q_OS_WIN
    QByteArray nativePath;
#endif
    std::vector<Child> children;
    std::size_t next = 0;
};

QString joinedPath(const QString& folder, const QString& name) {
    // A root such as "/" already ends with the separator.
    if (folder.endsWith(separator))
        return folder + name;
    return folder + separator + name;
}

#ifndef Q_OS_WIN
QByteArray joinedNativePath(const QByteArray& folder, const QByteArray& name) {
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}
#endif

enum class ReadOutcome { Listed, AlreadyListed };

#ifdef Q_OS_WIN
bool readIdentity(const QString& path, FolderIdentity* identity, BY_HANDLE_FILE_INFORMATION* info, DWORD* error) {
    const HANDLE handle = CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    const bool ok = GetFileInformationByHandle(handle, info);
    if (!ok)
        *error = GetLastError();
    CloseHandle(handle);
    if (ok && identity)
        *identity = {info->dwVolumeSerialNumber, (quint64(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
    return ok;
}

// Lists one folder; a folder already seen under another path is left out.
std::optional<ScanError> readFolder(OpenFolder& folder, std::set<FolderIdentity>& listed, ReadOutcome& outcome) {
    FolderIdentity identity;
    BY_HANDLE_FILE_INFORMATION folderInfo;
    DWORD error = 0;
    if (!readIdentity(folder.path, &identity, &folderInfo, &error))
        return listingError(folder.path, int(error));
    if (!listed.insert(identity).second) {
        outcome = ReadOutcome::AlreadyListed;
        return std::nullopt;
    }
    outcome = ReadOutcome::Listed;

    WIN32_FIND_DATAW data;
    const std::wstring pattern = widePath(joinedPath(folder.path, QStringLiteral("*")));
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        return listingError(folder.path, int(error));
    }
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name == u"." || name == u"..")
            continue;
        Child child;
        child.name = name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link: what counts is what it points to.
            BY_HANDLE_FILE_INFORMATION target;
            DWORD ignored = 0;
            if (readIdentity(joinedPath(folder.path, name), nullptr, &target, &ignored)) {
                child.isFolder = (target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                child.status = {qint64((quint64(target.nFileSizeHigh) << 32) | target.nFileSizeLow),
                                fileTimeToMSecs(target.ftLastWriteTime), fileTimeToMSecs(target.ftCreationTime)};
            }
        } else {
            child.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            child.status = {qint64((quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow),
                            fileTimeToMSecs(data.ftLastWriteTime), fileTimeToMSecs(data.ftCreationTime)};
        }
        folder.children.push_back(std::move(child));
    } while (FindNextFileW(find, &data));
    error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
        return listingError(folder.path, int(error));

    std::sort(folder.children.begin(), folder.children.end(),
              [](const Child& a, const Child& b) { return a.name < b.name; });
    return std::nullopt;
}
#else
// Lists one folder and reads the status of each entry through the open folder, which spares the
// system a walk along the whole path per entry. A folder already seen under another path is left out.
std::optional<ScanError> readFolder(OpenFolder& folder, std::set<FolderIdentity>& listed, ReadOutcome& outcome) {
    const int fd = ::open(folder.nativePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return listingError(folder.path, errno);
    struct stat folderStatus;
    if (::fstat(fd, &folderStatus) != 0) {
        const int error = errno;
        ::close(fd);
        return listingError(folder.path, error);
    }
    if (!listed.insert({folderStatus.st_dev, folderStatus.st_ino}).second) {
        ::close(fd);
        outcome = ReadOutcome::AlreadyListed;
        return std::nullopt;
    }
    outcome = ReadOutcome::Listed;

    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return listingError(folder.path, error);
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                const int error = errno;
                ::closedir(dir);
                return listingError(folder.path, error);
            }
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        Child child;
        child.name = QByteArray(name);
        // The entry type rides in `isFolder` until the status is read.
        child.isFolder = entry->d_type == DT_DIR;
        folder.children.push_back(std::move(child));
    }

    std::sort(folder.children.begin(), folder.children.end(),
              [](const Child& a, const Child& b) { return a.name < b.name; });

    const int dirFd = ::dirfd(dir);
    for (Child& child : folder.children) {
        struct stat status;
        if (::fstatat(dirFd, child.name.constData(), &status, 0) == 0) {
            child.isFolder = S_ISDIR(status.st_mode);
            child.status = {qint64(status.st_size), toMSecs(status.st_mtim), toMSecs(status.st_ctim)};
        }
        // Otherwise the status stays unread; an entry the folder listing calls a folder is still
        // walked, so that a folder that can't be entered ends the scan instead of posing as a file.
    }
    ::closedir(dir);
    return std::nullopt;
}
#endif

// Walks the tree under `root` depth first and hands each entry that is not a folder to `onFile`, as
// its folder's path ending with the separator (the same text for every entry of a folder) and its
// name.
template <typename OnFile> std::optional<ScanError> walkFolder(const QString& root, OnFile&& onFile) {
    std::set<FolderIdentity> listed;
    std::vector<OpenFolder> open;
    OpenFolder first;
    first.path = root;
#ifndef Q_OS_WIN
    first.nativePath = nativePath(root);
#endif
    ReadOutcome outcome;
    if (auto error = readFolder(first, listed, outcome))
        return error;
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
#ifndef Q_OS_WIN
        sub.nativePath = joinedNativePath(top.nativePath, child.name);
#endif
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

// Hands a worker's result to an object's thread, unless the object is gone by then.
struct DeliveryTarget {
    QMutex mutex;
    QObject* object = nullptr;
    QMetaObject::Connection watch;
};

template <typename Result>
void runInBackground(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
    auto target = std::make_shared<DeliveryTarget>();
    target->object = context;
    target->watch = QObject::connect(context, &QObject::destroyed, context, [target] {
        const QMutexLocker lock(&target->mutex);
        target->object = nullptr;
    });
    QThreadPool::globalInstance()->start([target, work = std::move(work), done = std::move(done)] {
        auto result = std::make_shared<Result>(work());
        // Holding the lock keeps `context` from finishing its destruction while the result is
        // posted; if it is destroyed afterwards, the posted call is discarded with it.
        const QMutexLocker lock(&target->mutex);
        if (!target->object)
            return;
        QMetaObject::invokeMethod(
            target->object,
            [target, result, done] {
                QObject::disconnect(target->watch);
                done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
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

ScanResult scanFolder(const QString& folderPath) {
    FilesByExtension catalogue;
    // Files of one folder mostly share an extension; remembering the last group saves a lookup.
    QString lastExtension;
    ExtensionGroup* lastGroup = nullptr;
    auto error = walkFolder(folderPath, [&](const QString& folder, QString&& name, const EntryStatus& status) {
        auto record = std::make_shared<FileRecord>();
        record->setPath(folder, name);
        record->size = status.size;
        record->modified = localTime(status.modifiedMSecs);
        record->created =
            status.createdMSecs == status.modifiedMSecs ? record->modified : localTime(status.createdMSecs);
        record->selected = true;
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
    });
    if (error)
        return std::move(*error);
    catalogue.squeeze();
    return catalogue;
}

void listFolderFilesInBackground(const QString& folderPath, QObject* context, std::function<void(FolderListing)> done) {
    runInBackground<FolderListing>(
        context, [folderPath] { return listFolderFiles(folderPath); }, std::move(done));
}

void scanFolderInBackground(const QString& folderPath, QObject* context, std::function<void(ScanResult)> done) {
    runInBackground<ScanResult>(
        context, [folderPath] { return scanFolder(folderPath); }, std::move(done));
}
