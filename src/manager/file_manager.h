#pragma once

#include "file_records.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FolderPicker;
class OsIdentity;
struct FileFailure;

enum class MoveOption { copy, move };

// "MoveOption.copy" or "MoveOption.move".
QString toString(MoveOption option);

// Why a scan ended early: the folder that could not be listed and the system's reason.
struct ScanError {
    QString path;
    int errorCode = 0;
    QString message; // the whole sentence, naming the folder and the reason
};

// The organizing job: one pass through the wizard, from the folder choice to the run. Screens
// read and write the fields directly; the engine's operations are its methods. Lives on the
// interface thread; slow work runs elsewhere and reports back there.
class FileManager final {
public:
    FileManager();
    // The folder chooser and the system identity used by the folder choice; tests pass doubles.
    FileManager(std::shared_ptr<FolderPicker> picker, std::shared_ptr<const OsIdentity> os);
    ~FileManager();
    Q_DISABLE_COPY_MOVE(FileManager)

    std::optional<QString> originPath;
    std::optional<QString> destinationPath;
    bool validDestination = false;
    QString organization = QStringLiteral("yearMonthDay");
    FilesByExtension filesByExtension;
    MoveOption moveOption = MoveOption::copy;
    bool deleteEmptyFolders = false;

    // Folder choice. The answer arrives later on the calling thread unless `context` is gone.
    void selectDirectory(QObject* context, std::function<void(std::optional<QString>)> done);
    void selectOriginDirectory(QObject* context, std::function<void(std::optional<QString>)> done);
    void selectDestinationDirectory(QObject* context, std::function<void(std::optional<QString>)> done);
    bool validMediaStoreFolders() const;

    // Scan. Lists off the calling thread; on success replaces `filesByExtension` in one assignment
    // on the calling thread before `done` runs. On failure the catalogue stays as it was.
    void getInfoOfFolderFiles(const QString& folderPath, QObject* context,
                              std::function<void(std::optional<ScanError>)> done);

    // ---- Date layout, run read-out and folder removal (date_layout.cpp, organize_run.cpp,
    // empty_folder_removal.cpp). The run itself: organize_run.h.

    // Makes the record's date folders and gives the first target path, folder + "/" + name or its
    // counter names, at which no entry exists now. On failure gives an empty text and fills
    // `failure` when given.
    QString validPathname(const FileRecord& record, FileFailure* failure = nullptr);
    // Makes the date folders of `date` for `organization` under `destinationPath` and gives the
    // deepest one (or `destinationPath` when the layout names no level); empty on failure.
    QString _createDateFolders(const QDateTime& date, FileFailure* failure = nullptr);
    // Makes one folder level unless a folder is already there; false on failure.
    static bool createFolder(const QString& path, FileFailure* failure = nullptr);

    // The selected files of the selected groups, in catalogue order.
    QList<FileRecordPtr> getSelectedFiles() const;

    // Deletes every folder under `originPath` that holds no file anywhere below it, and gives the
    // deleted folders; nothing when `originPath` is absent or a folder cannot be read or deleted.
    QStringList removeEmptyFoldersRecursively();

private:
    std::shared_ptr<FolderPicker> m_picker;
    std::shared_ptr<const OsIdentity> m_os;
};
