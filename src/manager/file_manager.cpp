#include "file_manager.h"

#include "placement/empty_folder_removal.h"
#include "placement/source_checks.h"
#include "placement/target_names.h"
#include "run/file_failure.h"

#include "folder_picker.h"
#include "os_identity.h"
#include "platform_services.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

QString toString(MoveOption option) {
    switch (option) {
    case MoveOption::copy:
        return QStringLiteral("MoveOption.copy");
    case MoveOption::move:
        return QStringLiteral("MoveOption.move");
    }
    return {};
}

FileManager::FileManager()
    : FileManager(platformServices().folderPicker, platformServices().osIdentity) {}

FileManager::FileManager(std::shared_ptr<FolderPicker> picker, std::shared_ptr<const OsIdentity> os)
    : m_picker(std::move(picker))
    , m_os(os ? std::move(os) : std::make_shared<SystemOsIdentity>()) {}

FileManager::~FileManager() = default;

// ---- Folder choice

void FileManager::selectDirectory(QObject* context, const QString& title,
                                  std::function<void(std::optional<QString>)> done) {
    if (!m_picker) {
        // Without a chooser there is nothing to pick from: answer as a cancel would, later as ever.
        qWarning() << "No folder chooser is registered; the folder choice counts as cancelled";
        QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    m_picker->pickFolder(context, title, std::move(done));
}

void FileManager::selectOriginDirectory(QObject* context, const QString& title,
                                        std::function<void(std::optional<QString>)> done) {
    selectDirectory(context, title,
                    [this, alive = std::weak_ptr(m_lifetime), done = std::move(done)](std::optional<QString> path) {
                        if (alive.expired())
                            return;
                        originPath = std::move(path);
                        // A scan still under way is of a folder no longer asked for.
                        ++m_scanGeneration;
                        done(originPath);
                    });
}

void FileManager::selectDestinationDirectory(QObject* context, const QString& title,
                                             std::function<void(std::optional<QString>)> done) {
    selectDirectory(context, title,
                    [this, alive = std::weak_ptr(m_lifetime), done = std::move(done)](std::optional<QString> path) {
                        if (alive.expired())
                            return;
                        destinationPath = std::move(path);
                        validDestination = true;
                        if (m_os->isAndroid()) {
                            // A cancelled pick has no path to test and counts as refused.
                            validDestination = validMediaStoreFolders();
                            if (!validDestination)
                                destinationPath.reset();
                        }
                        leaveOutTheDestination();
                        done(destinationPath);
                    });
}

bool FileManager::validMediaStoreFolders() const {
    if (!destinationPath)
        return false;
    static const QRegularExpression mediaStoreFolders(
        QStringLiteral("(dcim|pictures|documents|movies|alarms|audiobooks|music|podcasts|ringtones|notifications)"));
    return mediaStoreFolders.match(destinationPath->toLower()).hasMatch();
}

// ---- Scan

void FileManager::getFilesByFolderPath(const QString& folderPath, QObject* context,
                                       std::function<void(FolderFiles)> done) {
    listFolderFilesInBackground(folderPath, context,
                                [alive = std::weak_ptr(m_lifetime), done = std::move(done)](FolderFiles listing) {
                                    if (!alive.expired())
                                        done(std::move(listing));
                                });
}

void FileManager::getInfoOfFolderFiles(const QString& folderPath, QObject* context,
                                       std::function<void(std::optional<ScanError>)> done) {
    const quint64 generation = ++m_scanGeneration;
    // A destination inside the origin holds what earlier runs placed: not the origin's files.
    scanFolderInBackground(
        folderPath, destinationPath, context,
        [this, alive = std::weak_ptr(m_lifetime), generation, done = std::move(done)](ScanResult result) {
            if (alive.expired() || generation != m_scanGeneration)
                return;
            if (auto* error = std::get_if<ScanError>(&result)) {
                done(std::move(*error));
                return;
            }
            filesByExtension = std::move(std::get<FilesByExtension>(result));
            // The destination may have been chosen while the scan ran.
            leaveOutTheDestination();
            done(std::nullopt);
        });
}

// ---- Date folders

bool FileManager::createFolder(const QString& path, FileFailure* failure) {
    return makeFolderLevel(path, failure);
}

QString FileManager::_createDateFolders(const QDateTime& date, FileFailure* failure) {
    if (!destinationPath) {
        if (failure)
            *failure = FileFailure{QString(), u"No destination folder"_s, QString(), QString(), 0};
        return QString();
    }
    FileFailure reason;
    const QString folder = TargetNames(*destinationPath, organization).makeFolders(date, reason);
    if (folder.isEmpty() && failure)
        *failure = reason;
    return folder;
}

QString FileManager::validPathname(const FileRecord& record, FileFailure* failure) {
    const QString folder = _createDateFolders(placementDate(record), failure);
    if (folder.isEmpty()) {
        if (failure) {
            // The operation names the folder; the path names the file that could not be placed.
            failure->source = record.path();
            failure->path = record.path();
        }
        return QString();
    }
    // Nothing remembered: every counter from 0 is tested on the disk.
    TargetNames names(*destinationPath, organization);
    int counter = 0;
    return names.freeName(folder, record.name(), counter, entryExists);
}

// ---- Run read-out and folder removal

QString FileManager::destinationFolderInOrigin() const {
    if (!originPath || !destinationPath)
        return QString();
    const QString realOrigin = realPathOf(*originPath);
    const QString realDestination = realPathOf(*destinationPath);
    if (realOrigin == realDestination || !liesWithin(realDestination, realOrigin))
        return QString();
    // Spelled as the scan spells the records: the origin's path as given, then the rest.
    const QString inside = realDestination.mid(realOrigin == u"/"_s ? 1 : realOrigin.size() + 1);
    return (originPath->endsWith(u'/') ? *originPath : *originPath + u'/') + inside + u'/';
}

QList<FileRecordPtr> FileManager::getSelectedFiles() const {
    const QString leftOut = destinationFolderInOrigin();
    QList<FileRecordPtr> selected;
    for (const QString& extension : filesByExtension.keys()) {
        const ExtensionGroupPtr group = filesByExtension.value(extension);
        if (!group || !group->selected)
            continue;
        for (const FileRecordPtr& record : group->files) {
            if (record && record->selected && (leftOut.isEmpty() || !record->folder().startsWith(leftOut)))
                selected.append(record);
        }
    }
    return selected;
}

void FileManager::leaveOutTheDestination() {
    const QString leftOut = destinationFolderInOrigin();
    if (leftOut.isEmpty())
        return;
    FilesByExtension kept;
    for (const QString& extension : filesByExtension.keys()) {
        const ExtensionGroupPtr group = filesByExtension.value(extension);
        const qsizetype removed = group->files.removeIf(
            [&leftOut](const FileRecordPtr& record) { return record->folder().startsWith(leftOut); });
        if (removed > 0) {
            group->totalFiles = group->files.size();
            group->totalSize = 0;
            for (const FileRecordPtr& record : std::as_const(group->files))
                group->totalSize += record->size;
        }
        if (!group->files.isEmpty())
            kept.insert(extension, group);
    }
    filesByExtension = std::move(kept);
}

QStringList FileManager::removeEmptyFoldersRecursively() {
    if (!originPath)
        return QStringList();
    return removeEmptyFolders(*originPath, destinationPath);
}
