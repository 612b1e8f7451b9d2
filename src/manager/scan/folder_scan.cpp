#include "scan/folder_scan.h"

#include "files/file_system.h"
#include "files/native_path.h"
#include "scan/folder_reader.h"

#include "files/system_error.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>
#include <vector>

// The walk uses the system's own calls rather than QDirIterator, which hides listing failures and
// skips names that are not valid UTF-8, and reads each entry's status exactly once.

namespace {

ScanError listingError(const QString& folder, int code) {
    return {folder, code, QStringLiteral("Cannot list the folder \"%1\": %2").arg(folder, systemErrorMessage(code))};
}

constexpr QChar separator = u'/';

// A name that is not valid UTF-8 keeps its bytes, escaped, so that the run finds the same file.
QString decodedName(const QByteArray& name) {
    return pathFromNative(name);
}

// A folder being walked: its entries and how far the walk has gone through them.
struct OpenFolder {
    QString path;
    QString prefix; // `path` ending with the separator, shared by the records of its files
    std::vector<FolderChild> children;
    std::size_t next = 0;
};

QString joinedPath(const QString& folder, const QString& name) {
    // A root such as "/" already ends with the separator.
    if (folder.endsWith(separator))
        return folder + name;
    return folder + separator + name;
}

// Walks the tree under `root` depth first and hands each entry that is not a folder to `onFile`, as
// its folder's path ending with the separator (the same text for every entry of a folder) and its
// name. The folders themselves come from a FolderReader, read ahead on a second thread with
// ScanThreads::two.
// A folder with the identity `leftOut` is passed over with all it holds, unless it is `root` itself.
template <typename OnFile>
std::optional<ScanError> walkFolder(const QString& root, OnFile&& onFile, std::optional<FolderIdentity> leftOut,
                                    ScanThreads threads) {
    FolderReader reader(nativePath(root), leftOut, threads == ScanThreads::two);
    ReadFolder first = reader.next();
    if (first.outcome == ReadFolder::Outcome::failed)
        return listingError(root, first.errorCode);
    readPendingStatus(first);
    std::vector<OpenFolder> open;
    open.push_back({root, QString(), std::move(first.children)});

    while (!open.empty()) {
        OpenFolder& top = open.back();
        if (top.next == top.children.size()) {
            open.pop_back();
            continue;
        }
        FolderChild& child = top.children[top.next++];
        if (!child.isFolder) {
            if (top.prefix.isEmpty())
                top.prefix = joinedPath(top.path, QString());
            onFile(top.prefix, decodedName(child.name), child.status);
            continue;
        }
        ReadFolder sub = reader.next();
        if (sub.outcome == ReadFolder::Outcome::alreadyListed)
            continue;
        QString subPath = joinedPath(top.path, decodedName(child.name));
        if (sub.outcome == ReadFolder::Outcome::failed)
            return listingError(subPath, sub.errorCode);
        readPendingStatus(sub);
        open.push_back({std::move(subPath), QString(), std::move(sub.children)}); // `top` is not used past this point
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
    FileStatus status;
    if (!path || fileSystem::statusOf(*path, status, fileSystem::Links::follow) != 0 || !status.isFolder())
        return std::nullopt;
    return FolderIdentity{status.identity.device, status.identity.file};
}

} // namespace

FolderFiles listFolderFiles(const QString& folderPath, ScanThreads threads) {
    QList<FolderEntry> entries;
    const auto addEntry = [&entries](const QString& folder, QString&& name, const EntryStatus& status) {
        entries.append({folder + name, status.size, status.modifiedMSecs, status.createdMSecs});
    };
    auto error = walkFolder(folderPath, addEntry, std::nullopt, threads);
    if (error)
        return std::move(*error);
    return entries;
}

ScanResult scanFolder(const QString& folderPath, const std::optional<QString>& leftOut, ScanThreads threads) {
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
        // The same extension as the last file's is told from the name alone, without making its text.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (!lastGroup || dot < 0 || QStringView(name).sliced(dot + 1) != lastExtension) {
            QString extension = record->extension();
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
    auto error = walkFolder(folderPath, addRecord, folderIdentity(leftOut), threads);
    if (error)
        return std::move(*error);
    catalogue.squeeze();
    return catalogue;
}

void listFolderFilesInBackground(const QString& folderPath, QObject* context, std::function<void(FolderFiles)> done) {
    runInBackground<FolderFiles>(
        context, [folderPath] { return listFolderFiles(folderPath); }, std::move(done));
}

void scanFolderInBackground(const QString& folderPath, const std::optional<QString>& leftOut, QObject* context,
                            std::function<void(ScanResult)> done) {
    runInBackground<ScanResult>(
        context, [folderPath, leftOut] { return scanFolder(folderPath, leftOut); }, std::move(done));
}
