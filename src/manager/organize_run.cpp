#include "organize_run.h"
#include "native_path.h"

#include "copy_read_ahead.h"
#include "date_layout.h"
#include "empty_folder_removal.h"
#include "file_placement.h"
#include "identical_copy.h"
#include "placement_dates.h"
#include "planned_changes.h"
#include "source_checks.h"
#include "target_names.h"

#include <QDir>
#include <QSet>

#include <cerrno>
#include <limits>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// How many copies the second thread makes ahead of the run: each holds two descriptors open.
constexpr qsizetype copiesMadeAhead = 32;

bool isFolder(const QString& path) {
    struct stat status;
    return ::stat(nativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Places the files of one run, one at a time, keeping what the run learns about folders and names.
class FilePlacer {
public:
    // `readAhead`, when given, has made the copies of the run's files ahead of it.
    FilePlacer(const RunJob& job, CopyReadAhead* readAhead)
        : m_job(job)
        , m_readAhead(readAhead)
        , m_names(job.destinationPath.value_or(QString()), job.organization) {}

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
    QString place(const FileRecord& record, qsizetype index, FileFailure& failure) {
        m_digest.clear();
        m_acrossDevices = false;
        if (m_job.moveOption != MoveOption::copy)
            return move(failure);
        return copy(record, m_readAhead ? m_readAhead->take(index) : CopyReadAhead::StagedCopy(), failure);
    }

    // The digest of the bytes of the file placed last, when its copy took one.
    const QString& digest() const { return m_digest; }
    // Whether the file moved last went to another file system, copied and removed.
    bool movedAcrossDevices() const { return m_acrossDevices; }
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
        if (!copy && stage == PendingCopy::Stage::target && error == ENOENT && !isFolder(m_folder)) {
            if (!remakeFolder(failure))
                return nullptr;
            copy = PendingCopy::start(m_source, m_folder, error, stage, CopyStaging::automatic, lock, check);
        }
        if (copy)
            return copy;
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

    QString move(FileFailure& failure) {
        m_operation = u"Cannot rename file to '"_s;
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
            if (error == EXDEV)
                return moveAcrossFileSystems(failure);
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
    QString moveAcrossFileSystems(FileFailure& failure) {
        struct stat status;
        if (::lstat(nativePath(m_source).constData(), &status) != 0) {
            failure = failureOf(m_operation, errno);
            return QString();
        }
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

public:
    int copiesPlaced() const { return m_copiesPlaced; }

private:
    const RunJob& m_job;
    CopyReadAhead* m_readAhead = nullptr;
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

// What the journal keeps of a file handled by the run.
HandledFile handledFile(HandledFile::Action action, const FileRecord& record, const QString& target,
                        const QString& digest = QString()) {
    return HandledFile{action, record.path(), target, record.size, record.modified, digest};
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
    FilePlacer placer(job, readAhead.get());
    if (observer.handled)
        placer.setFolderMadeHook([&observer](const QString& folder) {
            observer.handled(
                HandledFile{HandledFile::Action::folderMade, QString(), folder, 0, QDateTime(), QString()});
        });
    SourceChecks checks(job.originPath, job.destinationPath, job.moveOption, job.catalogueLinks);
    const TargetNames firstNames(job.destinationPath.value_or(QString()), job.organization);
    PlacementDates dates(job.files, job.dateSource, PlacementDates::Keep::ahead);
    qsizetype attempted = 0;
    for (const FileRecordPtr& record : job.files) {
        if (stop.load(std::memory_order_relaxed)) {
            result.stopped = true;
            break;
        }
        ++attempted;
        const PlacedDate date = dates.of(attempted - 1);
        FileFailure failure;
        // Decided before the file is touched: whether it may go at all, and whether it is already
        // where it belongs (a destination inside the origin, run again).
        if (std::optional<FileFailure> refused = checks.refusal(*record)) {
            failure = *refused;
            if (observer.progress)
                observer.progress(record->path(), attempted, total);
        } else if (job.destinationPath && isFolderDate(date.date) &&
                   checks.isInPlace(*record, firstChoice(firstNames, *record, date.date))) {
            if (observer.progress)
                observer.progress(record->path(), attempted, total);
            result.placements.append(Placement{record->path(), record->path(), date.date, date.origin});
        } else if (const auto identical = alreadyInDestination(job, firstNames, *record, date.date, failure)) {
            if (observer.progress)
                observer.progress(identical->target(), attempted, total);
            if (failure.operation.isEmpty()) {
                const bool moved = job.moveOption == MoveOption::move;
                if (moved)
                    placer.originRemoved(record->path());
                result.alreadyInDestination.append(
                    Placement{record->path(), identical->target(), date.date, date.origin, true});
                if (observer.handled)
                    observer.handled(
                        handledFile(moved ? HandledFile::Action::originRemoved : HandledFile::Action::alreadyThere,
                                    *record, identical->target()));
            }
        } else {
            QString target = placer.target(*record, date.date, failure);
            if (observer.progress)
                observer.progress(target.isEmpty() ? placer.intendedTarget() : target, attempted, total);
            if (!target.isEmpty()) {
                target = placer.place(*record, attempted - 1, failure);
                if (!target.isEmpty())
                    result.placements.append(Placement{placer.source(), target, date.date, date.origin});
                if (!target.isEmpty() && observer.handled) {
                    const auto action = job.moveOption == MoveOption::copy ? HandledFile::Action::copied
                                        : placer.movedAcrossDevices()      ? HandledFile::Action::movedAcrossDevices
                                                                           : HandledFile::Action::moved;
                    observer.handled(handledFile(action, *record, target, placer.digest()));
                }
            }
        }
        if (!failure.operation.isEmpty()) {
            result.errors.append(failure);
            if (observer.failed)
                observer.failed(failure);
        }
    }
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
