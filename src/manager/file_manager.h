#pragma once

#include "dates/capture_date.h"
#include "dates/date_layout.h"
#include "dates/undated_files.h"
#include "scan/file_records.h"
#include "scan/folder_scan.h"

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

// The organizing job: one pass through the wizard, from the folder choice to the run. Screens
// read and write the fields directly; the engine's operations are its methods. Lives on the
// interface thread; slow work runs elsewhere and reports back there.
class FileManager final {
public:
    // Takes the folder chooser and the system identity registered in platformServices().
    FileManager();
    // The folder chooser and the system identity used by the folder choice; tests pass doubles.
    FileManager(std::shared_ptr<FolderPicker> picker, std::shared_ptr<const OsIdentity> os);
    ~FileManager();
    Q_DISABLE_COPY_MOVE(FileManager)

    std::optional<QString> originPath;
    std::optional<QString> destinationPath;
    bool validDestination = false;
    DateLayout organization = DateLayout::yearMonthDay;
    FilesByExtension filesByExtension;
    MoveOption moveOption = MoveOption::copy;
    bool deleteEmptyFolders = false;
    // Which date places each file: the file times, or the capture date where the file has one.
    DateSource dateSource = DateSource::fileTimes;
    // With capture dates: what becomes of a file that has none.
    UndatedFiles undatedFiles;
    // A file whose identical copy already stands in its target folder is not placed again (a move
    // removes its origin instead).
    bool skipIdentical = false;
    // With skipIdentical: a copy anywhere under the destination counts, in any folder, under any name.
    bool skipIdenticalAnywhere = false;
    // Each copy is read back from the disk and compared with the original before it counts.
    bool verifyCopies = false;
    // Where the window's run (OrganizeRun) keeps its journal, so that the run can be undone while the
    // window is open; none: no journal. The command-line tool opens its own.
    std::optional<QString> runJournalPath;

    // Folder choice. The answer arrives later on the calling thread; nothing arrives when `context`
    // or this job is destroyed first.
    // `title` names the task and titles the chooser.
    // The chosen folder's path as the chooser gives it, or nullopt on cancel. Writes no field.
    void selectDirectory(QObject* context, const QString& title, std::function<void(std::optional<QString>)> done);
    // Stores the answer in `originPath`, a cancel included, and gives it. A scan still under way is
    // dropped without an answer, as when a newer scan overtakes it.
    void selectOriginDirectory(QObject* context, const QString& title,
                               std::function<void(std::optional<QString>)> done);
    // Stores the answer in `destinationPath` and sets `validDestination`: true on the desktop, the
    // media-store test on Android, where a refused or cancelled pick leaves the path absent and
    // `validDestination` false. Gives the final `destinationPath`.
    void selectDestinationDirectory(QObject* context, const QString& title,
                                    std::function<void(std::optional<QString>)> done);
    // Whether `destinationPath` names a folder the Android media store serves; false when absent.
    bool validMediaStoreFolders() const;

    // Scan. Both list off the calling thread and answer on it, unless `context` or this job is
    // destroyed first. getFilesByFolderPath gives the entries under `folderPath` that are not
    // folders, and writes no field. getInfoOfFolderFiles builds the catalogue and, on success,
    // replaces `filesByExtension` in one assignment just before `done(std::nullopt)`; on failure the
    // catalogue stays as it was and `done` gets the error. A scan that a newer getInfoOfFolderFiles or
    // a new origin choice overtakes before it answers is dropped without an answer, so the catalogue
    // always belongs to the folder asked for last; callers keep no guard of their own.
    void getFilesByFolderPath(const QString& folderPath, QObject* context, std::function<void(FolderFiles)> done);
    void getInfoOfFolderFiles(const QString& folderPath, QObject* context,
                              std::function<void(std::optional<ScanError>)> done);

    // ---- Date folders, run read-out and folder removal. The run itself: organize_run.h, which
    // places its files through the same TargetNames (target_names.h) and removal as these.

    // Makes the record's date folders and gives the first target path, folder + "/" + name or its
    // counter names, at which no entry exists now, testing every counter from 0. On failure gives an
    // empty text and fills `failure` when given.
    QString validPathname(const FileRecord& record, FileFailure* failure = nullptr);
    // Makes the date folders of `date` for `organization` under `destinationPath` and gives the
    // deepest one; empty on failure.
    QString _createDateFolders(const QDateTime& date, FileFailure* failure = nullptr);
    // Makes one folder level unless a folder is already there; false on failure.
    static bool createFolder(const QString& path, FileFailure* failure = nullptr);

    // The selected files of the selected groups, in catalogue order. When the destination lies
    // inside the origin, the files under it are not the origin's and are never among them.
    QList<FileRecordPtr> getSelectedFiles() const;
    // Drops from the catalogue the files under the destination, when it lies inside the origin, so
    // that the counts the wizard shows are those of the files a run takes. The scan leaves them out
    // when the destination is known before it; choosing the destination later calls this.
    void leaveOutTheDestination();

    // Deletes every folder under `originPath` that holds no file anywhere below it, except the
    // destination and the folders on the way to it, and gives the deleted folders; nothing when
    // `originPath` is absent or a folder cannot be read or deleted.
    // The run's own removal after a move.
    QStringList removeEmptyFoldersRecursively();

private:
    // The destination's folder as the origin's records spell it, ending with "/", when it lies
    // strictly inside the origin; empty otherwise.
    QString destinationFolderInOrigin() const;

    std::shared_ptr<FolderPicker> m_picker;
    std::shared_ptr<const OsIdentity> m_os;
    // Answers that arrive after the job is gone see this expire and are dropped.
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
    // Counts the scans and origin choices asked for; only a scan asked for after the latest of them
    // may store its catalogue and answer.
    quint64 m_scanGeneration = 0;
};
