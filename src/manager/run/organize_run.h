#pragma once

#include "dates/date_source_counts.h"
#include "dates/placement_dates.h"
#include "file_manager.h"
#include "placement/folder_overlap.h"
#include "placement/move_window_size.h"
#include "run/file_failure.h"
#include "run/handled_file.h"
#include "scan/file_records.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// One file's way: where it was and where it went (or, in a plan, would go).
struct Placement {
    QString source;
    QString target;
    QDateTime date{};                         // the date that chose its folders
    DateOrigin dateOrigin = DateOrigin::file; // where that date came from
    // The file was not placed: an identical copy already stood at `target` (a move removed the origin).
    bool alreadyInDestination = false;
    // The file was not placed and stays where it was: it has no capture date and undated files are
    // left (UndatedFiles::Rule::skip); `target` is empty, `dateOrigin` none.
    bool skipped = false;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// What the moving screen shows while the run works.
struct RunProgress {
    QString currentPath = QStringLiteral("-"); // the target of the file being placed
    qsizetype processed = 0;                   // 1-based number of that file, set when it starts
    qsizetype total = 0;                       // number of selected files
    // The sizes the scan gave the files the run is through with (placed, found in the destination
    // already, or left where they were), and of every selected file. Counted per file, once it is
    // through: a large file's bytes come at once when it is done, not as it is copied.
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    QList<FileFailure> errors; // in the order of the failures
};

// What the run hands to the complete screen, and to the command-line tool.
struct RunResult {
    MoveOption moveOption = MoveOption::copy; // the job's: whether the files were copied or moved
    QList<FileFailure> errors;                // one per failed file, in order
    qsizetype total = 0;                      // files attempted: the selected files, unless the run was stopped
    bool stopped = false;                     // a stop request ended the run before every selected file
    QList<Placement> placements;              // every file that now lies at its target, in order
    // Files not placed because an identical copy stood in their target folder already, in order;
    // neither placed nor failed.
    QList<Placement> alreadyInDestination;
    // Files left where they were because they have no capture date (noCaptureDateReason), in order;
    // neither placed nor failed.
    QList<Placement> skipped;
    // The files above, placed, already there or skipped, by where their dates came from.
    DateSourceCounts dateSources;
    QStringList removedFolders; // origin folders deleted after a move, deepest first
    // The copies could not be written out to the disk at the end of a copy run.
    std::optional<FileFailure> flushFailure;
    // The observer could not keep what undo needs (RunObserver::originsGoing): the run stopped there,
    // the origins that were to go kept.
    std::optional<FileFailure> journalFailure;
    // Set when the run did not start, and touched nothing, because the destination is the origin, or
    // lies inside it, under another name (refusesRun); total is then 0.
    FolderOverlap refusal = FolderOverlap::none;
    // With copies looked for anywhere in the destination: the first folder of it that could not be
    // listed, where a copy was therefore not looked for (LibraryIndex::unlisted).
    std::optional<FileFailure> unlistedFolder;
    // The journal that holds the whole run, for undo (OrganizeRun with the job's runJournalPath); empty
    // when there is none, or when it could not be opened or written.
    QString journal;
};

// Both cores: one makes copies ahead, the other names and places them.
constexpr int defaultCopyWorkers = 2;

// What the run reads from the job, taken once at its start.
struct RunJob {
    QList<FileRecordPtr> files;
    std::optional<QString> originPath;
    std::optional<QString> destinationPath;
    DateLayout organization = DateLayout::yearMonthDay;
    MoveOption moveOption = MoveOption::copy;
    bool deleteEmptyFolders = false;
    // Every record of the catalogue reached through a link, selected or not: a move leaves the
    // files they lead to in place.
    QList<FileRecordPtr> catalogueLinks;
    DateSource dateSource = DateSource::fileTimes;
    UndatedFiles undated;
    bool skipIdentical = false;
    bool verifyCopies = false;
    // Threads that copy files: with more than one, the copies are made ahead of the run on a second
    // thread while the run names them in order; the results are those of one.
    int copyWorkers = defaultCopyWorkers;
    // Every record of the scan, selected or not: the photos and videos whose dates their sidecars
    // borrow are looked for here, as the scan found them, not on the disk the run is changing.
    FilesByExtension catalogue;
    // With skipIdentical: an identical copy anywhere under the destination counts, not only in the
    // file's date folder.
    bool skipIdenticalAnywhere = false;
    // The window of moves across file systems; tests make it small to reach its second thread.
    MoveWindowSize moveWindow;

    static RunJob of(const FileManager& job);
};

// Told as the run goes, on the thread that runs it. Both may be empty.
struct RunObserver {
    // Once at the start with ("-", 0, total), then once as each file starts.
    std::function<void(const QString& currentPath, qsizetype processed, qsizetype total)> progress;
    // Once at the start with (0, bytesTotal), then once as each file is through (RunProgress's bytes).
    std::function<void(qint64 bytesDone, qint64 bytesTotal)> bytes;
    std::function<void(const FileFailure& failure)> failed;
    // Once for each date folder the run makes and each file it places or finds in place already.
    std::function<void(const HandledFile& handled)> handled;
    // Right before origins go (a rename, the removal of an original copied elsewhere, the removal of
    // an origin the destination holds already), with what `handled` will say of each, marked as
    // intents. Gives 0, or an error number: then those origins stay, their files fail, and the run
    // stops before the next file.
    std::function<int(const QList<HandledFile>& going)> originsGoing;
};

// The run, synchronously on the calling thread: places each selected file in catalogue order, one at
// a time, never over an existing entry. A file that already lies at its target stays untouched and
// counts as placed there; a file refused by SourceChecks (source_checks.h) stays and fails with the
// reason; after a move with deleteEmptyFolders, deletes the emptied
// origin folders; after a copy, writes the destination's file system out to the disk once. Moves
// across file systems go in windows of copies written out and read back together, whose outcomes are
// reported as if each file had been placed on its own. `stop` is read before each file; a window in
// flight is finished. A destination that is the origin, or lies inside it, under another name
// (folderOverlapOf) is refused before any file: `refusal` says so. The date folders and names come
// from TargetNames, as for
// FileManager::validPathname, and the removal is that of FileManager::removeEmptyFoldersRecursively.
RunResult organizeSelectedFiles(const RunJob& job, const RunObserver& observer, const std::atomic_bool& stop);
RunResult organizeSelectedFiles(FileManager& job, const RunObserver& observer, const std::atomic_bool& stop);
RunResult organizeSelectedFiles(FileManager& job, const RunObserver& observer = {});

// What a plan says beside its placements: what the run would say of the destination as it is now.
struct PlanResult {
    // With copies looked for anywhere in the destination: the first folder of it that could not be
    // listed, as the run's RunResult::unlistedFolder names it.
    std::optional<FileFailure> unlistedFolder;
};

// The placements the run would make on the disk as it is now, assuming every file succeeds,
// without touching the disk. Empty without a destination. A file the run leaves where it is for a
// reason (source_checks.h) or for a date without folders has no placement; a file left for want of a
// capture date has a placement marked skipped; a file already at its target has the
// placement from its path to the same path, as in the run.
QList<Placement> planSelectedFiles(const FileManager& job);
// The same plan, handed over one placement at a time in run order and not kept, so that the plan of
// a very large catalogue costs little more memory than the catalogue.
PlanResult planSelectedFiles(const FileManager& job, const std::function<void(const Placement&)>& onPlacement);
// The plan of a job taken with RunJob::of, on any thread; `stop` is read before each file, and the
// plan ends there when it is set.
PlanResult planSelectedFiles(const RunJob& job, const std::function<void(const Placement&)>& onPlacement,
                             const std::atomic_bool& stop);

// The run on a worker thread, reporting on the thread that owns this object. Progress comes at
// most about 10 times a second, whatever the number of files, and always in its final state before
// finished. With the job's runJournalPath it keeps a journal there (RunJournal); one that cannot be
// opened or written does not stop the run, the result then names no journal.
class OrganizeRun final : public QObject {
    Q_OBJECT

public:
    // Reads nothing of `job` until start; the job must stay unchanged while the run works.
    explicit OrganizeRun(FileManager& job, QObject* parent = nullptr);
    // Asks for a stop and returns at once: a run still working ends on its own thread, which the
    // program waits for only as it exits (finishedRunsJoined).
    ~OrganizeRun() override;
    Q_DISABLE_COPY_MOVE(OrganizeRun)

    // Starts the run; later calls do nothing.
    void start();
    // No file after the one in flight is placed; finished follows with `stopped` set.
    void requestStop();
    bool isRunning() const;
    // The progress as last delivered by progressChanged.
    const RunProgress& progress() const { return m_progress; }

    // Called on the worker thread as each file starts, with its 1-based number. For tools and tests
    // that act at a given file; set it before start.
    void setFileStartedHook(std::function<void(qsizetype processed)> hook);
    // Waits for the threads of runs destroyed while they worked; called as the program exits. Gives
    // how many there were.
    static int finishedRunsJoined();

signals:
    void progressChanged(const RunProgress& progress);
    void failed(const FileFailure& failure);
    void finished(const RunResult& result);

private:
    struct Shared;

    void deliver(bool last);
    void workerFinished();

    FileManager& m_job;
    std::shared_ptr<Shared> m_shared; // with the worker, which may outlive this object
    std::function<void(qsizetype)> m_fileStartedHook;
    std::unique_ptr<std::jthread> m_thread;
    QTimer m_deliveryTimer;
    RunProgress m_progress;
};

Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(RunProgress)
Q_DECLARE_METATYPE(RunResult)
