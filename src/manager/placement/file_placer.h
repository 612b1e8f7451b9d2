#pragma once

#include "dates/placement_dates.h"
#include "files/stop_request.h"
#include "placement/copy_read_ahead.h"
#include "placement/file_in_hand.h"
#include "placement/file_placement.h"
#include "placement/move_window.h"
#include "placement/move_window_worker.h"
#include "placement/target_names.h"
#include "run/file_failure.h"
#include "run/handled_file.h"
#include "run/organize_run.h"
#include "run/run_reports.h"
#include "scan/file_records.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the journal keeps of a file handled by the run.
HandledFile handledFile(HandledFile::Action action, const FileRecord& record, const QString& target,
                        const QString& digest = QString());

// Places the files of one run, one at a time, keeping what the run learns about folders and names.
class FilePlacer final {
public:
    // What became of the file given to place.
    struct Outcome {
        enum class Kind {
            placed, // it lies at `target`; a `failure` given as well says what of it could not be kept
            held,   // a move waiting in a window: it is settled in the reports when the window is finished
            failed, // it stays where it was, for `failure`
            stopped // a stop came while it was being copied: it stays where it was, neither placed nor failed
        };
        Kind kind = Kind::failed;
        QString target;
        QString digest;             // of the bytes copied, when the copy took one
        bool acrossDevices = false; // moved to another file system, copied and removed
        FileFailure failure;
    };

    // `readAhead`, when given, has made the copies of the run's files ahead of it.
    // Files whose moves wait in a window hold their places in `reports` until they are settled.
    FilePlacer(const RunJob& job, CopyReadAhead* readAhead, RunReports& reports);
    ~FilePlacer() = default;
    Q_DISABLE_COPY_MOVE(FilePlacer)

    // Where the file would go: the first name not known to be taken. Empty with `failure` set when
    // its date folders cannot be made.
    QString target(const FileRecord& record, const QDateTime& date, FileFailure& failure);

    // The folder of a target given by `target`, for messages when no target could be found.
    QString intendedTarget() const { return m_names.folderOf(m_file.date) + u'/' + m_file.name; }

    // Places the file at the target found last, or at the next free name when someone took it; it
    // is the run's file number `index`.
    Outcome place(const FileRecord& record, const PlacedDate& date, qsizetype index);

    // Whether a held move would make a look for an identical copy of the file `name` of `sourceFolder`
    // in `targetFolder` see the disk otherwise than placing one file after another would
    // (MoveWindow::changesLookFor): only then must the held moves be finished before the look.
    bool holdsMovesChangingLookFor(const QString& targetFolder, const QString& name, const QString& sourceFolder) const;
    // Told the path of each date folder the run makes.
    void setFolderMadeHook(std::function<void(const QString&)> hook) { m_names.setFolderMadeHook(std::move(hook)); }
    // A file left `path` outside the placer (its origin removed): the names of its folder may be free.
    void originRemoved(const QString& path) { m_names.forgetNames(TargetNames::parentFolder(path)); }

    // Finishes every held move: the window being read back, then the one being filled, written out
    // and read back here. The file in hand stays, but the name found for it may be taken now.
    void finishHeldMoves();

    int copiesPlaced() const { return m_copiesPlaced; }

    // The run's stop, looked at between the blocks of every copy the placer makes: a file of more
    // than one block stops there, one of a single block is finished.
    void setStop(const std::atomic_bool* stop);

private:
    static Outcome failed(FileFailure failure) { return {Outcome::Kind::failed, {}, {}, false, std::move(failure)}; }
    static Outcome stopped() { return {Outcome::Kind::stopped, {}, {}, false, {}}; }

    // What the run does with its files, as its failures name it.
    FileInHand::Operation operation() const;

    // The date folder vanished during the run: make it again and find the name anew.
    bool remakeFolder(FileFailure& failure);

    // Where copies wait in hidden files, those of runs that died are removed, once per folder.
    void sweepAbandonedStagingFiles();

    // Copies the file in hand into its target folder, making the folder again once if it vanished.
    Staging stage(SourceLock lock = SourceLock::none, CopyCheck check = CopyCheck::none);

    enum class Finished { placed, failed, notPlaced };

    // Writes out and reads back the copy when the run verifies copies, then gives it the first free
    // name: `failed` with `failure` set, or `notPlaced` with the error of the placing.
    Finished finishCopy(PendingCopy& copy, FileFailure& failure, int& error, QString& digest);

    Outcome copy(const FileRecord& record, CopyReadAhead::StagedCopy staged);

    // The copy now lies at the target; `timesError` is what setting its times gave.
    Outcome placed(int timesError, bool accessFailed, QString digest);

    Outcome move(const FileRecord& record, const PlacedDate& date);

    // A copy that keeps the source's times and owner, written to the disk and placed without
    // replacing anything, before the original goes. When the original cannot go, the placed copy
    // goes instead, so the file stays exactly once, where it was.
    Outcome moveAcrossFileSystems(const FileRecord& record, const PlacedDate& date);
    // A symbolic link made again at the target: `placed` once it lies there, and the error of making it
    // or of writing out its folder after.
    int copyLink(bool& placed);
    // The regular file's copy given the source's owner and times, written out, read back and placed
    // at the target. Gives the error that kept it from lying there or of writing out its folder
    // after, or 0; `refused` is given when the outcome says more than the error does.
    int placeVerifiedCopy(PendingCopy& copy, std::optional<Outcome>& refused);
    // With the copy (none for a link) at the target and `error` what writing out its folder gave:
    // the journal told, then the original removed; the copy goes again when either fails.
    Outcome removeOriginOf(const FileRecord& record, const PendingCopy* copy, int error);

    // The device of a folder whose status cannot be read: it matches no pair noted below.
    static constexpr quint64 unknownDevice = quint64(-1);

    quint64 deviceOf(const QString& folder);

    // The rename of the file in hand was refused because its target lies on another file system.
    // Between two different devices every file is refused the same way, so the next files between
    // them go straight into the window, where no rename is tried: a rename that succeeded would place
    // its file before the held ones got their names. A refusal between two places of one device (bind
    // mounts of one file system) is not noted: such renames are tried one by one, as others may succeed.
    void noteCrossDevices();

    // Windows need copies that vanish by themselves when the run stops or dies: unnamed files.
    bool windowsAllowed();

    // Whether the file in hand may join the window without its outcome or its name differing from
    // that of a move made after the held ones are finished; `status` receives the source's status.
    bool mayHold(FileStatus& status);

    // Makes the copy of the file in hand and holds it in the window; the file's outcome comes when
    // the window is finished.
    Outcome hold(const FileRecord& record, const PlacedDate& date, const FileStatus& status);

    // Hands the full window to the worker, which writes it out and reads it back while the run
    // copies the next one; the window before, if still there, is finished first.
    void startReadingBack();

    void finishReadWindow();

    const RunJob& m_job;
    CopyReadAhead* m_readAhead = nullptr;
    RunReports& m_reports;
    TargetNames m_names;
    FileInHand m_file;
    int m_copiesPlaced = 0;
    QSet<QString> m_sweptFolders; // folders whose abandoned staging files were looked for
    // The windows of moves across file systems, in catalogue order: one being filled, and one full
    // being written out and read back by the worker.
    std::unique_ptr<MoveWindow> m_window;
    std::unique_ptr<MoveWindow> m_readWindow;
    bool m_readingBack = false; // whether m_readWindow is with the worker or waits to be settled
    // Pairs of (source device, target folder device) whose renames were refused as across devices.
    QSet<QPair<quint64, quint64>> m_crossDevices;
    QHash<QString, quint64> m_folderDevices;
    std::optional<bool> m_windowsAllowed;
    StopRequest m_stop;
    // After the windows: its thread is joined before they go.
    MoveWindowWorker m_worker;
};
