#include "organize_run.h"
#include "native_path.h"

#include "copy_read_ahead.h"
#include "date_layout.h"
#include "empty_folder_removal.h"
#include "file_placement.h"
#include "identical_copy.h"
#include "placement_dates.h"
#include "planned_changes.h"
#include "run_reports.h"
#include "source_checks.h"
#include "target_names.h"

#include <QDir>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// How many copies the second thread makes ahead of the run: each holds two descriptors open.
constexpr qsizetype copiesMadeAhead = 32;

// A window of moves across file systems: its copies are written out to the disk together, read back,
// named, written out once more and only then are their originals removed. Two write-outs per window
// instead of two per file; the bounds keep the descriptors (two per copy, two windows at a time) and
// the memory the kernel holds for unwritten pages within reason.
constexpr size_t heldMovesAtMost = 64;
constexpr qint64 heldBytesAtMost = qint64(64) << 20;

bool isFolder(const QString& path) {
    struct stat status;
    return ::stat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// What the journal keeps of a file handled by the run.
HandledFile handledFile(HandledFile::Action action, const FileRecord& record, const QString& target,
                        const QString& digest = QString()) {
    return HandledFile{action, record.path(), target, record.size, record.modified, digest};
}

// Places the files of one run, one at a time, keeping what the run learns about folders and names.
class FilePlacer {
public:
    // `readAhead`, when given, has made the copies of the run's files ahead of it.
    // Files whose moves wait in a window hold their places in `reports` until they are settled.
    FilePlacer(const RunJob& job, CopyReadAhead* readAhead, RunReports& reports)
        : m_job(job)
        , m_readAhead(readAhead)
        , m_reports(reports)
        , m_names(job.destinationPath.value_or(QString()), job.organization) {}
    // The run finishes every held move before it ends; a thread still reading must not outlive it.
    ~FilePlacer() {
        if (m_readWindow)
            m_readWindow->readingBack->wait();
    }
    Q_DISABLE_COPY_MOVE(FilePlacer)

    // Where the file would go: the first name not known to be taken. Empty with `failure` set when
    // its date folders cannot be made.
    QString target(const FileRecord& record, const QDateTime& date, FileFailure& failure) {
        m_source = record.path();
        m_untestedTry = true;
        m_date = date;
        m_name = record.name();
        if (!m_job.destinationPath) {
            failure = FileFailure{m_source, u"No destination folder"_s, QString(), QString(), 0};
            return QString();
        }
        m_folder = m_names.makeFolders(m_date, failure);
        if (m_folder.isEmpty()) {
            // The operation names the folder; the path names the file that could not be placed.
            failure.source = m_source;
            failure.path = m_source;
            return QString();
        }
        return nextFreeName();
    }

    // The path of the file given to `target`.
    const QString& source() const { return m_source; }

    // The folder of a target given by `target`, for messages when no target could be found.
    QString intendedTarget() const { return m_names.folderOf(m_date) + u'/' + m_name; }

    // Places the file at the target found last, or at the next free name when someone took it; it
    // is the run's file number `index`. Gives the target it now lies at, or an empty text with
    // `failure` set.
    // A move across file systems may be held in a window instead, with neither a target nor a
    // failure given: its outcome is settled in the reports when the window is finished.
    QString place(const FileRecord& record, const PlacedDate& date, qsizetype index, FileFailure& failure) {
        m_digest.clear();
        m_acrossDevices = false;
        if (m_job.moveOption != MoveOption::copy)
            return move(record, date, failure);
        return copy(record, m_readAhead ? m_readAhead->take(index) : CopyReadAhead::StagedCopy(), failure);
    }

    // The digest of the bytes of the file placed last, when its copy took one.
    const QString& digest() const { return m_digest; }
    // Whether the file moved last went to another file system, copied and removed.
    bool movedAcrossDevices() const { return m_acrossDevices; }
    // Whether a held move goes into `folder` or comes from it: a look for identical copies there, or
    // the names a removal there frees, would not see the disk as placing one file after another would.
    bool holdsMovesWith(const QString& folder) const {
        return m_window.touches(folder) || (m_readWindow && m_readWindow->touches(folder));
    }
    // Told the path of each date folder the run makes.
    void setFolderMadeHook(std::function<void(const QString&)> hook) { m_names.setFolderMadeHook(std::move(hook)); }
    // A file left `path` outside the placer (its origin removed): the names of its folder may be free.
    void originRemoved(const QString& path) { m_names.forgetNames(TargetNames::parentFolder(path)); }

private:
    QString nextFreeName() {
        // The first try for a file is not tested on the disk: the placement's own system call refuses
        // a taken name, and only after such a refusal are the names tested one by one. Most names are
        // free, and a test before each would cost a system call per file.
        static const auto untested = [](const QString&) { return false; };
        m_target = m_untestedTry ? m_names.freeName(m_folder, m_name, m_counter, untested)
                                 : m_names.freeName(m_folder, m_name, m_counter, entryExists);
        return m_target;
    }

    void nameTaken() {
        m_names.markTaken(m_folder, m_name, m_counter);
        m_untestedTry = false;
    }

    // The date folder vanished during the run: make it again and find the name anew.
    bool remakeFolder(FileFailure& failure) {
        m_names.forgetFolders();
        m_names.forgetNames(m_folder);
        m_folder = m_names.makeFolders(m_date, failure);
        if (m_folder.isEmpty()) {
            failure.source = m_source;
            failure.path = m_source;
            return false;
        }
        nextFreeName();
        return true;
    }

    FileFailure failureOf(const QString& operation, int error) const {
        return FileFailure::fromErrno(m_source, operation + m_target + u'\'', m_source, error);
    }

    // Gives the staged copy the first free name; false with the error when it cannot.
    bool placeCopy(PendingCopy& copy, int& error) {
        for (;;) {
            error = copy.placeAs(m_target);
            if (error != EEXIST)
                break;
            nameTaken();
            nextFreeName();
        }
        if (error != 0)
            return false;
        nameTaken();
        return true;
    }

    // The failure of a copy whose source changed while it was copied: what was written meanwhile
    // may be missing from it, so it is not placed.
    FileFailure changedFailure() const {
        return FileFailure{m_source, u"File changed while it was being copied"_s, m_source, QString(), 0};
    }

    // The failure of a copy that read back from the disk is not what was written: it is never placed.
    FileFailure damagedFailure() const {
        return FileFailure{m_source, u"The copy read back from the disk differs from the original, which was kept"_s,
                           m_target, QString(), 0};
    }

    // Reads the flushed copy back; false with `failure` set when it differs or cannot be read.
    bool verified(PendingCopy& copy, FileFailure& failure) {
        bool same = false;
        if (const int error = copy.verifyOnDisk(same); error != 0) {
            failure = failureOf(u"Cannot read back the copy at '"_s, error);
            return false;
        }
        if (!same)
            failure = damagedFailure();
        return same;
    }

    // Where copies wait in hidden files, those of runs that died are removed, once per folder.
    void sweepAbandonedStagingFiles() {
        if (!m_sweptFolders.contains(m_folder)) {
            m_sweptFolders.insert(m_folder);
            if (stagesInHiddenFiles(m_folder))
                removeAbandonedStagingFiles(m_folder);
        }
    }

    // The failure of a copy that could not be made, by what failed.
    FileFailure stageFailure(PendingCopy::Stage stage, int error) const {
        if (stage == PendingCopy::Stage::changed)
            return changedFailure();
        if (stage == PendingCopy::Stage::inUse)
            return FileFailure{m_source, u"File is in use by another run"_s, m_source, QString(), 0};
        return failureOf(m_operation, error);
    }

    std::unique_ptr<PendingCopy> stage(FileFailure& failure, SourceLock lock = SourceLock::none,
                                       CopyCheck check = CopyCheck::none) {
        sweepAbandonedStagingFiles();
        int error = 0;
        PendingCopy::Stage stage = PendingCopy::Stage::source;
        auto copy = PendingCopy::start(m_source, m_folder, error, stage, CopyStaging::automatic, lock, check);
        m_stageFailedInFolder = false;
        if (!copy && stage == PendingCopy::Stage::target && error == ENOENT && !isFolder(m_folder)) {
            if (!remakeFolder(failure)) {
                m_stageFailedInFolder = true;
                return nullptr;
            }
            copy = PendingCopy::start(m_source, m_folder, error, stage, CopyStaging::automatic, lock, check);
        }
        if (copy)
            return copy;
        m_failedStage = stage;
        m_failedError = error;
        failure = stageFailure(stage, error);
        return nullptr;
    }

    enum class Finished { placed, failed, notPlaced };

    // Writes out and reads back the copy when the run verifies copies, then gives it the first free
    // name: `failed` with `failure` set, or `notPlaced` with the error of the placing.
    Finished finishCopy(PendingCopy& copy, FileFailure& failure, int& error) {
        if (m_job.verifyCopies) {
            if (const int flushError = copy.flush(); flushError != 0) {
                failure = failureOf(m_operation, flushError);
                return Finished::failed;
            }
            if (!verified(copy, failure))
                return Finished::failed;
            m_digest = copy.digest();
        }
        return placeCopy(copy, error) ? Finished::placed : Finished::notPlaced;
    }

    QString copy(const FileRecord& record, CopyReadAhead::StagedCopy staged, FileFailure& failure) {
        m_operation = u"Cannot copy file to '"_s;
        sweepAbandonedStagingFiles();
        if (staged.staged && !staged.copy) {
            failure = stageFailure(staged.stage, staged.error);
            return QString();
        }
        // A copy made ahead is placed only while its source is as it was copied; a source changed
        // since is copied again, as it is now.
        if (staged.copy && !staged.copy->sourceChanged()) {
            const QString firstTarget = m_target;
            const int firstCounter = m_counter;
            const bool firstUntested = m_untestedTry;
            int error = 0;
            switch (finishCopy(*staged.copy, failure, error)) {
            case Finished::placed:
                return placed(staged.timesError, staged.accessFailed, failure);
            case Finished::failed:
                return QString();
            case Finished::notPlaced:
                break;
            }
            // Made in another folder than the target's, the copy could not get its name there: it is
            // made again in the target folder, which gives the reason a copy made there meets. Only
            // names found taken on the disk were marked meanwhile.
            staged.copy.reset();
            m_target = firstTarget;
            m_counter = firstCounter;
            m_untestedTry = firstUntested;
            m_digest.clear();
        }
        staged.copy.reset();
        const auto copy = stage(failure, SourceLock::none, m_job.verifyCopies ? CopyCheck::digest : CopyCheck::none);
        if (!copy)
            return QString();
        // The record's times, with the nanoseconds the disk has for them.
        timespec modified{};
        timespec created{};
        copyTimesOf(record, copy->sourceStatus(), modified, created);
        bool accessFailed = false;
        const int timesError = copy->setTimes(modified, created, accessFailed);
        int error = 0;
        switch (finishCopy(*copy, failure, error)) {
        case Finished::placed:
            return placed(timesError, accessFailed, failure);
        case Finished::failed:
            return QString();
        case Finished::notPlaced:
            break;
        }
        failure = failureOf(m_operation, error);
        return QString();
    }

    // The copy now lies at the target; `timesError` is what setting its times gave.
    QString placed(int timesError, bool accessFailed, FileFailure& failure) {
        ++m_copiesPlaced;
        // A copy whose times were refused stays in place and still counts as failed.
        if (timesError != 0)
            failure = FileFailure::fromErrno(m_source,
                                             accessFailed ? u"Failed to set file access time"_s
                                                          : u"Failed to set file modification time"_s,
                                             m_target, timesError);
        return m_target;
    }

    QString move(const FileRecord& record, const PlacedDate& date, FileFailure& failure) {
        m_operation = u"Cannot rename file to '"_s;
        if (!m_crossDevices.isEmpty()) {
            struct stat status;
            if (mayHold(status))
                return hold(record, date, status, failure);
            // Whatever this file does, it does on the disk as the files before it left it, under the
            // name it would get after them.
            if (!m_window.moves.empty() || m_readWindow) {
                finishHeldMoves();
                nextFreeName();
            }
        }
        bool remade = false;
        for (;;) {
            const int error = renameNoReplace(m_source, m_target);
            if (error == 0)
                break;
            if (error == EEXIST) {
                nameTaken();
                nextFreeName();
                continue;
            }
            if (error == ENOENT && !remade && entryExists(m_source) && !isFolder(m_folder)) {
                remade = true;
                if (!remakeFolder(failure))
                    return QString();
                continue;
            }
            if (error == EXDEV) {
                noteCrossDevices();
                return moveAcrossFileSystems(record, date, failure);
            }
            failure = failureOf(m_operation, error);
            return QString();
        }
        nameTaken();
        m_names.forgetNames(TargetNames::parentFolder(m_source));
        return m_target;
    }

    // A copy that keeps the source's times and owner, written to the disk and placed without
    // replacing anything, before the original goes. When the original cannot go, the placed copy
    // goes instead, so the file stays exactly once, where it was.
    QString moveAcrossFileSystems(const FileRecord& record, const PlacedDate& date, FileFailure& failure) {
        struct stat status;
        if (::lstat(nativePath(m_source).constData(), &status) != 0) {
            failure = failureOf(m_operation, errno);
            return QString();
        }
        if (S_ISREG(status.st_mode) && windowsAllowed())
            return hold(record, date, status, failure);
        int error = 0;
        bool placed = false;
        // Holds the original locked until it is gone: another run moving the same file waits its turn
        // and then finds it gone, rather than copying it a second time.
        std::unique_ptr<PendingCopy> copy;
        if (S_ISLNK(status.st_mode)) {
            while ((error = copyLinkNoReplace(m_source, m_target)) == EEXIST) {
                nameTaken();
                nextFreeName();
            }
            placed = error == 0;
            if (placed)
                error = syncFolder(m_folder);
        } else {
            copy = stage(failure, SourceLock::exclusive, CopyCheck::digest);
            if (!copy)
                return QString();
            copy->takeSourceOwner(); // kept where allowed, as a rename would
            bool accessFailed = false;
            error = copy->setTimes(copy->sourceStatus().st_mtim, copy->sourceStatus().st_atim, accessFailed);
            if (error == 0)
                error = copy->flush();
            if (error == 0 && copy->sourceChanged()) {
                failure = changedFailure();
                return QString();
            }
            // The original goes only for a copy that the disk gives back whole.
            if (error == 0 && !verified(*copy, failure))
                return QString();
            if (error == 0)
                placed = placeCopy(*copy, error);
            if (placed) {
                error = syncFolder(m_folder);
                // Checked once more just before the original goes, which must be the file copied.
                if (error == 0 && (copy->sourceChanged() || !copy->sourceIsAt(m_source))) {
                    removeFile(m_target);
                    failure = changedFailure();
                    return QString();
                }
            }
        }
        if (placed) {
            if (error == 0)
                error = removeFile(m_source);
            // An original that is gone already was taken by someone else, who placed it: this copy
            // would be a second one.
            if (error != 0)
                removeFile(m_target);
        }
        if (error != 0) {
            failure = failureOf(m_operation, error);
            return QString();
        }
        nameTaken();
        m_names.forgetNames(TargetNames::parentFolder(m_source));
        if (copy)
            m_digest = copy->digest();
        m_acrossDevices = true;
        return m_target;
    }

    // What the placer knows of the file in hand, kept by a held move for the time it is finished.
    struct FileInHand {
        QString source;
        QDateTime date;
        QString name;
        QString folder;
        QString target;
        int counter = 0;
        bool untestedTry = true;
    };

    FileInHand inHand() const { return {m_source, m_date, m_name, m_folder, m_target, m_counter, m_untestedTry}; }

    void resume(const FileInHand& file) {
        m_source = file.source;
        m_date = file.date;
        m_name = file.name;
        m_folder = file.folder;
        m_target = file.target;
        m_counter = file.counter;
        m_untestedTry = file.untestedTry;
    }

    // A move across file systems waiting in the window: its copy is made (or failed), not yet named.
    struct HeldMove {
        FileInHand file;
        const FileRecord* record = nullptr;
        PlacedDate date;
        qsizetype ticket = 0;
        std::unique_ptr<PendingCopy> copy; // none when the copy failed, for the reason below
        std::optional<FileFailure> folderFailure;
        PendingCopy::Stage failedStage = PendingCopy::Stage::source;
        int failedError = 0;
        // What reading the copy back from the disk gave.
        int readError = 0;
        bool readSame = false;
    };

    // The moves of one window, and what they hold: a file that would meet one of them waits.
    struct Window {
        std::vector<HeldMove> moves;
        qint64 bytes = 0;
        dev_t device = 0;
        QSet<QPair<quint64, quint64>> files; // device and inode of each held source
        QSet<QString> sourceFolders;
        QSet<QString> targetFolders;
        int written = 0; // the error of the write-out of its copies
        // Writes the copies out and reads them back while the run copies the next window.
        std::unique_ptr<QThread> readingBack;

        bool isFull() const { return moves.size() >= heldMovesAtMost || bytes >= heldBytesAtMost; }
        bool touches(const QString& folder) const {
            return targetFolders.contains(folder) || sourceFolders.contains(folder);
        }
        // Whether a file of `status`, from `sourceFolder` into `targetFolder` on `targetDevice`,
        // would meet a move of this window: one write-out covers one file system; a second name of
        // a held file would find it locked; a folder that is both a source and a target of held
        // moves would see its names change.
        bool meets(const struct stat& status, const QString& sourceFolder, const QString& targetFolder,
                   dev_t targetDevice) const {
            return !moves.empty() &&
                   (targetDevice != device || files.contains({quint64(status.st_dev), quint64(status.st_ino)}) ||
                    sourceFolders.contains(targetFolder) || targetFolders.contains(sourceFolder));
        }
    };

    // Writes out the copies of `window` with one write-out of their file system, then reads each back
    // from the disk, all asked of the disk at once. Touches nothing but the window's copies: it runs
    // on a second thread while the run goes on.
    static void writeOutAndReadBack(Window& window) {
        for (const HeldMove& move : window.moves) {
            if (move.copy) {
                window.written = move.copy->flushFileSystem();
                break;
            }
        }
        if (window.written != 0)
            return;
        for (const HeldMove& move : window.moves) {
            if (move.copy)
                move.copy->startReadingBack();
        }
        for (HeldMove& move : window.moves) {
            if (move.copy)
                move.readError = move.copy->verifyOnDisk(move.readSame);
        }
    }

    // The device of a folder whose status cannot be read: it matches no pair noted below.
    static constexpr dev_t unknownDevice = dev_t(-1);

    dev_t deviceOf(const QString& folder) {
        if (const auto known = m_folderDevices.constFind(folder); known != m_folderDevices.cend())
            return *known;
        struct stat status;
        const dev_t device = ::stat(nativePath(folder).constData(), &status) == 0 ? status.st_dev : unknownDevice;
        if (device != unknownDevice)
            m_folderDevices.insert(folder, device);
        return device;
    }

    // The rename of the file in hand was refused because its target lies on another file system.
    // Between two different devices every file is refused the same way, so the next files between
    // them go straight into the window, where no rename is tried: a rename that succeeded would place
    // its file before the held ones got their names. A refusal between two places of one device (bind
    // mounts of one file system) is not noted: such renames are tried one by one, as others may succeed.
    void noteCrossDevices() {
        struct stat status;
        const dev_t folderDevice = deviceOf(m_folder);
        if (::lstat(nativePath(m_source).constData(), &status) == 0 && folderDevice != unknownDevice &&
            status.st_dev != folderDevice)
            m_crossDevices.insert({quint64(status.st_dev), quint64(folderDevice)});
    }

    // Windows need copies that vanish by themselves when the run stops or dies: unnamed files.
    bool windowsAllowed() {
        if (!m_windowsAllowed)
            m_windowsAllowed = m_job.destinationPath && !stagesInHiddenFiles(*m_job.destinationPath);
        return *m_windowsAllowed;
    }

    // Whether the file in hand may join the window without its outcome or its name differing from
    // that of a move made after the held ones are finished; `status` receives the source's status.
    bool mayHold(struct stat& status) {
        if (!windowsAllowed() || ::lstat(nativePath(m_source).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            return false;
        const dev_t folderDevice = deviceOf(m_folder);
        if (!m_crossDevices.contains({quint64(status.st_dev), quint64(folderDevice)}))
            return false;
        const QString sourceFolder = TargetNames::parentFolder(m_source);
        return !m_window.meets(status, sourceFolder, m_folder, folderDevice) &&
               !(m_readWindow && m_readWindow->meets(status, sourceFolder, m_folder, folderDevice));
    }

    // Makes the copy of the file in hand and holds it in the window; the file's outcome comes when
    // the window is finished. Gives an empty text.
    QString hold(const FileRecord& record, const PlacedDate& date, const struct stat& status, FileFailure& failure) {
        if (m_window.isFull())
            startReadingBack();
        HeldMove move;
        move.record = &record;
        move.date = date;
        FileFailure stagingFailure;
        move.copy = stage(stagingFailure, SourceLock::exclusive, CopyCheck::digest);
        if (move.copy) {
            move.copy->takeSourceOwner(); // kept where allowed, as a rename would
            bool accessFailed = false;
            const struct stat& copied = move.copy->sourceStatus();
            if (const int error = move.copy->setTimes(copied.st_mtim, copied.st_atim, accessFailed); error != 0) {
                move.copy.reset();
                move.failedStage = PendingCopy::Stage::target;
                move.failedError = error;
            }
        } else if (m_stageFailedInFolder) {
            move.folderFailure = stagingFailure;
        } else {
            move.failedStage = m_failedStage;
            move.failedError = m_failedError;
        }
        // Taken after the staging, which may have made the folder again.
        move.file = inHand();
        move.ticket = m_reports.hold();
        if (m_window.moves.empty())
            m_window.device = deviceOf(m_folder);
        m_window.bytes += status.st_size;
        m_window.files.insert({quint64(status.st_dev), quint64(status.st_ino)});
        m_window.sourceFolders.insert(TargetNames::parentFolder(m_source));
        m_window.targetFolders.insert(m_folder);
        m_window.moves.push_back(std::move(move));
        failure = FileFailure();
        return QString();
    }

    // What became of a held move whose copy the disk gave back whole and that got its name, once
    // the names are written out (`written` is the error of that write-out).
    RunReports::Outcome removeOrigin(HeldMove& move, int written) {
        int error = written;
        // Checked once more just before the original goes, which must be the file copied.
        if (error == 0 && (move.copy->sourceChanged() || !move.copy->sourceIsAt(m_source))) {
            removeFile(m_target);
            return {std::nullopt, std::nullopt, changedFailure()};
        }
        if (error == 0)
            error = removeFile(m_source);
        // An original that is gone already was taken by someone else, who placed it: this copy
        // would be a second one.
        if (error != 0) {
            removeFile(m_target);
            return {std::nullopt, std::nullopt, failureOf(m_operation, error)};
        }
        nameTaken();
        m_names.forgetNames(TargetNames::parentFolder(m_source));
        return {Placement{m_source, m_target, move.date.date, move.date.origin},
                handledFile(HandledFile::Action::movedAcrossDevices, *move.record, m_target, move.copy->digest()),
                std::nullopt};
    }

    // Hands the full window to a second thread, which writes it out and reads it back while the
    // run copies the next one; the window before, if still there, is finished first.
    void startReadingBack() {
        finishReadWindow();
        m_readWindow = std::make_unique<Window>(std::move(m_window));
        m_window = Window();
        Window* window = m_readWindow.get();
        window->readingBack.reset(QThread::create([window] { writeOutAndReadBack(*window); }));
        window->readingBack->setObjectName(QStringLiteral("MoveReadBack"));
        window->readingBack->start();
    }

    void finishReadWindow() {
        if (!m_readWindow)
            return;
        m_readWindow->readingBack->wait();
        settle(*m_readWindow);
        m_readWindow.reset();
    }

    // After the window's write-out and read-back: file by file in order, the name (the first free
    // one, as if the files before had all been placed one by one) for each copy that the disk gave
    // back whole; one write-out of the names; then the removal of each original whose copy got
    // its name. Every move of the window is settled in the reports. The file in hand stays, but the
    // name found for it may be taken now.
    void settle(Window& window) {
        const FileInHand file = inHand();
        for (HeldMove& move : window.moves) {
            resume(move.file);
            nextFreeName();
            m_operation = u"Cannot rename file to '"_s;
            FileFailure failure;
            int error = 0;
            if (move.folderFailure)
                failure = *move.folderFailure;
            else if (!move.copy)
                failure = stageFailure(move.failedStage, move.failedError);
            else if (window.written != 0)
                failure = failureOf(m_operation, window.written);
            else if (move.copy->sourceChanged())
                failure = changedFailure();
            else if (move.readError != 0)
                failure = failureOf(u"Cannot read back the copy at '"_s, move.readError);
            // The original goes only for a copy that the disk gives back whole.
            else if (!move.readSame)
                failure = damagedFailure();
            else if (!placeCopy(*move.copy, error))
                failure = failureOf(m_operation, error);
            if (!failure.operation.isEmpty()) {
                move.copy.reset();
                m_reports.settle(move.ticket, {std::nullopt, std::nullopt, failure});
                continue;
            }
            move.file = inHand();
        }
        int namesWritten = 0;
        for (const HeldMove& move : window.moves) {
            if (move.copy) {
                namesWritten = move.copy->flushFileSystem();
                break;
            }
        }
        for (HeldMove& move : window.moves) {
            if (!move.copy)
                continue;
            resume(move.file);
            const RunReports::Outcome outcome = removeOrigin(move, namesWritten);
            move.copy.reset(); // the original's lock goes only now that it is gone
            m_reports.settle(move.ticket, outcome);
        }
        resume(file);
    }

public:
    // Finishes every held move: the window being read back, then the one being filled, written out
    // and read back here. The file in hand stays, but the name found for it may be taken now.
    void finishHeldMoves() {
        finishReadWindow();
        if (m_window.moves.empty())
            return;
        writeOutAndReadBack(m_window);
        settle(m_window);
        m_window = Window();
    }

    int copiesPlaced() const { return m_copiesPlaced; }

private:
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
    Window m_window;                      // being filled
    std::unique_ptr<Window> m_readWindow; // full, being written out and read back
    // Pairs of (source device, target folder device) whose renames were refused as across devices.
    QSet<QPair<quint64, quint64>> m_crossDevices;
    QHash<QString, dev_t> m_folderDevices;
    std::optional<bool> m_windowsAllowed;
};

QList<FileRecordPtr> linksOf(const FilesByExtension& catalogue) {
    QList<FileRecordPtr> links;
    for (const QString& extension : catalogue.keys()) {
        for (const FileRecordPtr& record : catalogue.value(extension)->files) {
            if (record && record->isLink)
                links.append(record);
        }
    }
    return links;
}

// For a run that skips what the destination holds: the identical copy of the file in its target
// folder, if any. In a move the origin is then removed, with `failure` set when it could not be.
std::unique_ptr<IdenticalCopy> alreadyInDestination(const RunJob& job, const TargetNames& names,
                                                    const FileRecord& record, const QDateTime& date,
                                                    FileFailure& failure) {
    if (!job.skipIdentical || !job.destinationPath || !isFolderDate(date))
        return nullptr;
    std::unique_ptr<IdenticalCopy> copy = IdenticalCopy::find(record.path(), names.folderOf(date), record.name());
    if (!copy || job.moveOption == MoveOption::copy)
        return copy;
    const QString source = record.path();
    if (const int error = copy->removeSource(); error == ESTALE)
        failure = FileFailure{source, u"File changed while it was being compared"_s, source, QString(), 0};
    else if (error != 0)
        failure = FileFailure::fromErrno(source, u"Cannot delete file"_s, source, error);
    return copy;
}

// The first name a file would get: its own name in its date folder, no disk access.
QString firstChoice(const TargetNames& names, const FileRecord& record, const QDateTime& date) {
    return names.folderOf(date) + u'/' + record.name();
}

} // namespace

RunJob RunJob::of(FileManager& job) {
    return RunJob{&job,
                  job.getSelectedFiles(),
                  job.originPath,
                  job.destinationPath,
                  job.organization,
                  job.moveOption,
                  job.deleteEmptyFolders,
                  linksOf(job.filesByExtension),
                  job.dateSource,
                  job.skipIdentical,
                  job.verifyCopies,
                  defaultCopyWorkers};
}

RunResult organizeSelectedFiles(const RunJob& job, const RunObserver& observer, const std::atomic_bool& stop) {
    RunResult result;
    result.fileManager = job.fileManager;
    const qsizetype total = job.files.size();
    if (observer.progress)
        observer.progress(u"-"_s, 0, total);

    // Copies are made ahead on a second thread only where they wait unnamed: such a copy vanishes
    // by itself when the run stops or dies before it is placed. Not when files already in the
    // destination are skipped: a re-run would copy every file only to throw the copy away.
    std::unique_ptr<CopyReadAhead> readAhead;
    if (job.copyWorkers > 1 && job.moveOption == MoveOption::copy && !job.skipIdentical && job.destinationPath &&
        total > 1 && !stagesInHiddenFiles(*job.destinationPath))
        readAhead = std::make_unique<CopyReadAhead>(
            job.files, *job.destinationPath, job.verifyCopies ? CopyCheck::digest : CopyCheck::none, copiesMadeAhead);
    RunReports reports(result, observer);
    FilePlacer placer(job, readAhead.get(), reports);
    if (observer.handled)
        placer.setFolderMadeHook([&reports](const QString& folder) {
            reports.report({std::nullopt,
                            HandledFile{HandledFile::Action::folderMade, QString(), folder, 0, QDateTime(), QString()},
                            std::nullopt});
        });
    SourceChecks checks(job.originPath, job.destinationPath, job.moveOption, job.catalogueLinks);
    const TargetNames firstNames(job.destinationPath.value_or(QString()), job.organization);
    PlacementDates dates(job.files, job.dateSource, PlacementDates::Keep::ahead);
    const auto failed = [&reports](const FileFailure& failure) {
        if (!failure.operation.isEmpty())
            reports.report({std::nullopt, std::nullopt, failure});
    };
    qsizetype attempted = 0;
    for (const FileRecordPtr& record : job.files) {
        if (stop.load(std::memory_order_relaxed)) {
            result.stopped = true;
            break;
        }
        ++attempted;
        const PlacedDate date = dates.of(attempted - 1);
        FileFailure failure;
        // The look for an identical copy sees the disk as the files before this one left it.
        if (job.skipIdentical && job.destinationPath &&
            (placer.holdsMovesWith(firstNames.folderOf(date.date)) ||
             placer.holdsMovesWith(TargetNames::parentFolder(record->path()))))
            placer.finishHeldMoves();
        // Decided before the file is touched: whether it may go at all, and whether it is already
        // where it belongs (a destination inside the origin, run again).
        if (std::optional<FileFailure> refused = checks.refusal(*record)) {
            if (observer.progress)
                observer.progress(record->path(), attempted, total);
            failed(*refused);
        } else if (job.destinationPath && isFolderDate(date.date) &&
                   checks.isInPlace(*record, firstChoice(firstNames, *record, date.date))) {
            if (observer.progress)
                observer.progress(record->path(), attempted, total);
            reports.report(
                {Placement{record->path(), record->path(), date.date, date.origin}, std::nullopt, std::nullopt});
        } else if (const auto identical = alreadyInDestination(job, firstNames, *record, date.date, failure)) {
            if (observer.progress)
                observer.progress(identical->target(), attempted, total);
            if (failure.operation.isEmpty()) {
                const bool moved = job.moveOption == MoveOption::move;
                if (moved)
                    placer.originRemoved(record->path());
                reports.report(
                    {Placement{record->path(), identical->target(), date.date, date.origin, true},
                     handledFile(moved ? HandledFile::Action::originRemoved : HandledFile::Action::alreadyThere,
                                 *record, identical->target()),
                     std::nullopt});
            }
            failed(failure);
        } else {
            QString target = placer.target(*record, date.date, failure);
            if (observer.progress)
                observer.progress(target.isEmpty() ? placer.intendedTarget() : target, attempted, total);
            if (!target.isEmpty())
                target = placer.place(*record, date, attempted - 1, failure);
            if (!target.isEmpty()) {
                const auto action = job.moveOption == MoveOption::copy ? HandledFile::Action::copied
                                    : placer.movedAcrossDevices()      ? HandledFile::Action::movedAcrossDevices
                                                                       : HandledFile::Action::moved;
                reports.report({Placement{placer.source(), target, date.date, date.origin},
                                handledFile(action, *record, target, placer.digest()), std::nullopt});
            }
            failed(failure);
        }
    }
    // A stop lets the window in flight finish: its copies are made, and each file then ends moved
    // or kept, as if it had been placed on its own.
    placer.finishHeldMoves();
    result.total = attempted;
    readAhead.reset(); // the copies not placed vanish before the write-out

    if (job.moveOption == MoveOption::copy && placer.copiesPlaced() > 0 && job.destinationPath) {
        // One write-out for the whole run: the origin keeps every file, so nothing is lost before it.
        if (const int error = syncFileSystemOf(*job.destinationPath); error != 0)
            result.flushFailure =
                FileFailure::fromErrno(QString(), u"Cannot write files to the disk"_s, *job.destinationPath, error);
    }
    // What FileManager::removeEmptyFoldersRecursively does, on the origin as the run started: the worker
    // reads only its snapshot of the job.
    if (job.moveOption == MoveOption::move && job.deleteEmptyFolders && !result.stopped && job.originPath)
        result.removedFolders = removeEmptyFolders(*job.originPath, job.destinationPath);
    return result;
}

RunResult organizeSelectedFiles(FileManager& job, const RunObserver& observer, const std::atomic_bool& stop) {
    return organizeSelectedFiles(RunJob::of(job), observer, stop);
}

RunResult organizeSelectedFiles(FileManager& job, const RunObserver& observer) {
    const std::atomic_bool never = false;
    return organizeSelectedFiles(job, observer, never);
}

namespace {
// The plan of a run that skips what the destination holds: whether the file at `index` has an
// identical copy in its target folder, on the disk or placed earlier by the plan (whose bytes are
// those of that file's origin). Hands over its placement and notes the removal of a moved origin.
bool planAlreadyInDestination(const FileManager& job, const QList<FileRecordPtr>& files, qint32 index,
                              const PlacedDate& date, TargetNames& names, PlannedChanges& changes,
                              const IdenticalCopy::Exists& exists,
                              const std::function<void(const Placement&)>& onPlacement) {
    if (!job.skipIdentical)
        return false;
    const FileRecord& record = *files.at(index);
    const auto contentAt = [&](const QString& path) {
        const std::optional<qint32> placedBy = changes.placedRecordAt(QDir::cleanPath(path));
        return placedBy ? files.at(*placedBy)->path() : path;
    };
    const std::unique_ptr<IdenticalCopy> copy =
        IdenticalCopy::find(record.path(), names.folderOf(date.date), record.name(), exists, contentAt);
    if (!copy)
        return false;
    if (job.moveOption == MoveOption::move) {
        changes.removed(QDir::cleanPath(record.path()), index);
        names.forgetNames(TargetNames::parentFolder(record.path()));
    }
    onPlacement(Placement{record.path(), copy->target(), date.date, date.origin, true});
    return true;
}
} // namespace

void planSelectedFiles(const FileManager& job, const std::function<void(const Placement&)>& onPlacement) {
    if (!job.destinationPath)
        return;
    const QList<FileRecordPtr> files = job.getSelectedFiles();
    Q_ASSERT(files.size() <= std::numeric_limits<qint32>::max());
    TargetNames names(*job.destinationPath, job.organization);
    SourceChecks checks(job.originPath, job.destinationPath, job.moveOption, linksOf(job.filesByExtension));
    PlacementDates dates(files, job.dateSource, PlacementDates::Keep::all);
    const auto targetOf = [&names, &dates](qint32 index, const FileRecord& record, int counter) -> QString {
        return names.folderOf(dates.of(index).date) + u'/' + counterName(record.name(), counter);
    };
    // What the run will have changed on the disk by the time each file comes.
    PlannedChanges changes([&](qint32 index, qint32 counter) -> QString {
        const FileRecord& record = *files.at(index);
        return QDir::cleanPath(counter < 0 ? record.path() : targetOf(index, record, counter));
    });
    changes.reserve(files.size());
    const auto exists = [&changes](const QString& path) {
        switch (changes.changeAt(QDir::cleanPath(path))) {
        case PlannedChanges::Change::placed:
            return true;
        case PlannedChanges::Change::removed:
            return false;
        case PlannedChanges::Change::none:
            break;
        }
        return entryExists(path);
    };
    // Every target lies under the destination, so a file moved from elsewhere frees no target name
    // and need not be remembered.
    const QString cleanDestination = QDir::cleanPath(*job.destinationPath);
    const QString targetPrefix = cleanDestination.endsWith(u'/') ? cleanDestination : cleanDestination + u'/';

    for (qint32 index = 0; index < qint32(files.size()); ++index) {
        const FileRecord& record = *files.at(index);
        const QString path = record.path();
        // What the run decides before placing the file: refused, or a date without folders, fails
        // it; already at its target, it stays.
        const PlacedDate date = dates.of(index);
        if (checks.refusal(record) || !isFolderDate(date.date))
            continue;
        if (checks.isInPlace(record, firstChoice(names, record, date.date))) {
            onPlacement(Placement{path, path, date.date, date.origin});
            continue;
        }
        if (planAlreadyInDestination(job, files, index, date, names, changes, exists, onPlacement))
            continue;
        const QString folder = names.folderOf(date.date);
        const QString name = record.name();
        int counter = 0;
        const QString target = names.freeName(folder, name, counter, exists);
        names.markTaken(folder, name, counter);
        changes.placed(QDir::cleanPath(target), index, counter);
        if (job.moveOption == MoveOption::move) {
            if (const QString source = QDir::cleanPath(path); source.startsWith(targetPrefix))
                changes.removed(source, index);
            names.forgetNames(TargetNames::parentFolder(path));
        }
        onPlacement(Placement{path, target, date.date, date.origin});
    }
}

QList<Placement> planSelectedFiles(const FileManager& job) {
    QList<Placement> plan;
    planSelectedFiles(job, [&plan](const Placement& placement) { plan.append(placement); });
    return plan;
}
