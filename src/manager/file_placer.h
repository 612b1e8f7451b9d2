#pragma once

#include "copy_read_ahead.h"
#include "file_failure.h"
#include "file_placement.h"
#include "file_records.h"
#include "handled_file.h"
#include "move_window.h"
#include "organize_run.h"
#include "placement_dates.h"
#include "run_reports.h"
#include "stop_request.h"
#include "target_names.h"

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
    // `readAhead`, when given, has made the copies of the run's files ahead of it.
    // Files whose moves wait in a window hold their places in `reports` until they are settled.
    FilePlacer(const RunJob& job, CopyReadAhead* readAhead, RunReports& reports);
    // The run finishes every held move before it ends; a thread still reading must not outlive it.
    ~FilePlacer();
    Q_DISABLE_COPY_MOVE(FilePlacer)

    // Where the file would go: the first name not known to be taken. Empty with `failure` set when
    // its date folders cannot be made.
    QString target(const FileRecord& record, const QDateTime& date, FileFailure& failure);

    // The path of the file given to `target`.
    const QString& source() const { return m_source; }

    // The folder of a target given by `target`, for messages when no target could be found.
    QString intendedTarget() const { return m_names.folderOf(m_date) + u'/' + m_name; }

    // Places the file at the target found last, or at the next free name when someone took it; it
    // is the run's file number `index`. Gives the target it now lies at, or an empty text with
    // `failure` set.
    // A move across file systems may be held in a window instead, with neither a target nor a
    // failure given: its outcome is settled in the reports when the window is finished.
    QString place(const FileRecord& record, const PlacedDate& date, qsizetype index, FileFailure& failure);

    // The digest of the bytes of the file placed last, when its copy took one.
    const QString& digest() const { return m_digest; }
    // Whether the file moved last went to another file system, copied and removed.
    bool movedAcrossDevices() const { return m_acrossDevices; }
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
    // Whether a stop came while the file in hand was being copied: it was not placed, and stays.
    bool stoppedInHand() const { return m_stopped; }

private:
    QString nextFreeName();

    void nameTaken();

    // The date folder vanished during the run: make it again and find the name anew.
    bool remakeFolder(FileFailure& failure);

    FileFailure failureOf(const QString& operation, int error) const;

    // Gives the staged copy the first free name; false with the error when it cannot.
    bool placeCopy(PendingCopy& copy, int& error);

    // The failure of a copy whose source changed while it was copied: what was written meanwhile
    // may be missing from it, so it is not placed.
    FileFailure changedFailure() const;

    // The failure of a copy that read back from the disk is not what was written: it is never placed.
    FileFailure damagedFailure() const;

    // Reads the flushed copy back; false with `failure` set when it differs or cannot be read.
    bool verified(PendingCopy& copy, FileFailure& failure);

    // Where copies wait in hidden files, those of runs that died are removed, once per folder.
    void sweepAbandonedStagingFiles();

    // The failure of a copy that could not be made, by what failed.
    FileFailure stageFailure(PendingCopy::Stage stage, int error) const;

    std::unique_ptr<PendingCopy> stage(FileFailure& failure, SourceLock lock = SourceLock::none,
                                       CopyCheck check = CopyCheck::none);

    enum class Finished { placed, failed, notPlaced };

    // Writes out and reads back the copy when the run verifies copies, then gives it the first free
    // name: `failed` with `failure` set, or `notPlaced` with the error of the placing.
    Finished finishCopy(PendingCopy& copy, FileFailure& failure, int& error);

    QString copy(const FileRecord& record, CopyReadAhead::StagedCopy staged, FileFailure& failure);

    // The copy now lies at the target; `timesError` is what setting its times gave.
    QString placed(int timesError, bool accessFailed, FileFailure& failure);

    QString move(const FileRecord& record, const PlacedDate& date, FileFailure& failure);

    // A copy that keeps the source's times and owner, written to the disk and placed without
    // replacing anything, before the original goes. When the original cannot go, the placed copy
    // goes instead, so the file stays exactly once, where it was.
    QString moveAcrossFileSystems(const FileRecord& record, const PlacedDate& date, FileFailure& failure);

    FileInHand inHand() const { return {m_source, m_date, m_name, m_folder, m_target, m_counter, m_untestedTry}; }

    void resume(const FileInHand& file);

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
    // the window is finished. Gives an empty text.
    QString hold(const FileRecord& record, const PlacedDate& date, const FileStatus& status, FileFailure& failure);

    // What became of a held move whose copy the disk gave back whole and that got its name, once
    // the names are written out (`written` is the error of that write-out).
    RunReports::Outcome removeOrigin(HeldMove& move, int written);

    // Hands the full window to a second thread, which writes it out and reads it back while the
    // run copies the next one; the window before, if still there, is finished first.
    void startReadingBack();

    void finishReadWindow();

    // After the window's write-out and read-back: file by file in order, the name (the first free
    // one, as if the files before had all been placed one by one) for each copy that the disk gave
    // back whole; one write-out of the names; then the removal of each original whose copy got
    // its name. Every move of the window is settled in the reports. The file in hand stays, but the
    // name found for it may be taken now.
    void settle(MoveWindow& window);

    const RunJob& m_job;
    CopyReadAhead* m_readAhead = nullptr;
    RunReports& m_reports;
    TargetNames m_names;
    QString m_source;
    QDateTime m_date;
    QString m_name;
    QString m_folder;
    QString m_target;
    QString m_operation;
    int m_counter = 0;
    bool m_untestedTry = true;
    int m_copiesPlaced = 0;
    QString m_digest;
    bool m_acrossDevices = false;
    QSet<QString> m_sweptFolders; // folders whose abandoned staging files were looked for
    // What the last failed staging met, for its failure once the window is finished.
    PendingCopy::Stage m_failedStage = PendingCopy::Stage::source;
    int m_failedError = 0;
    bool m_stageFailedInFolder = false;
    // The window of moves across file systems, in catalogue order, and what it holds.
    MoveWindow m_window;                      // being filled
    std::unique_ptr<MoveWindow> m_readWindow; // full, being written out and read back
    // Pairs of (source device, target folder device) whose renames were refused as across devices.
    QSet<QPair<quint64, quint64>> m_crossDevices;
    QHash<QString, quint64> m_folderDevices;
    std::optional<bool> m_windowsAllowed;
    StopRequest m_stop;
    bool m_stopped = false;
};
