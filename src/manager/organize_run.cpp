#include "organize_run.h"

#include "copy_read_ahead.h"
#include "date_layout.h"
#include "empty_folder_removal.h"
#include "file_placement.h"
#include "file_placer.h"
#include "file_system.h"
#include "identical_copy.h"
#include "placement_dates.h"
#include "planned_changes.h"
#include "run_reports.h"
#include "source_checks.h"
#include "target_names.h"

#include <QDir>

#include <cerrno>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// How many copies the second thread makes ahead of the run: each holds two descriptors open.
constexpr qsizetype copiesMadeAhead = 32;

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

// What the scan measured of the files; an entry whose size it could not read counts nothing.
qint64 sizeOf(const QList<FileRecordPtr>& files) {
    qint64 bytes = 0;
    for (const FileRecordPtr& record : files)
        bytes += qMax<qint64>(0, record->size);
    return bytes;
}

qint64 nanosecondsOf(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// What the journal keeps of an origin removed because `copy` holds its bytes: both times, so that
// undo can give the origin back as it was and tell whether the copy changed since.
HandledFile originRemovedFile(const FileRecord& record, const IdenticalCopy& copy) {
    HandledFile handled = handledFile(HandledFile::Action::originRemoved, record, copy.target());
    handled.modifiedNs = nanosecondsOf(copy.sourceStatus().modified);
    handled.targetModifiedNs = nanosecondsOf(copy.targetStatus().modified);
    return handled;
}

// For a run that skips what the destination holds: the identical copy of the file in its target
// folder, if any. In a move the origin is then removed, with `failure` set when it could not be.
std::unique_ptr<IdenticalCopy> alreadyInDestination(const RunJob& job, const TargetNames& names,
                                                    const FileRecord& record, const QDateTime& date,
                                                    RunReports& reports, FileFailure& failure) {
    if (!job.skipIdentical || !job.destinationPath || !names.hasFolderFor(date))
        return nullptr;
    std::unique_ptr<IdenticalCopy> copy = IdenticalCopy::find(record.path(), names.folderOf(date), record.name());
    if (!copy || job.moveOption == MoveOption::copy)
        return copy;
    const QString source = record.path();
    if (reports.originsGoing({originRemovedFile(record, *copy)}) != 0)
        failure = reports.journalFailureOf(source);
    else if (const int error = copy->removeSource(); error == fileSystem::staleFileError)
        failure = FileFailure{source, u"File changed while it was being compared"_s, source, QString(), 0};
    else if (error != 0)
        failure = FileFailure::fromErrno(source, u"Cannot delete file"_s, source, error);
    return copy;
}

// A file left where it was because it has no capture date.
Placement skippedPlacement(const FileRecord& record) {
    return Placement{record.path(), QString(), QDateTime(), DateOrigin::none, false, true};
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
                  job.undatedFiles,
                  job.skipIdentical,
                  job.verifyCopies,
                  defaultCopyWorkers,
                  MoveWindowSize()};
}

RunResult organizeSelectedFiles(const RunJob& job, const RunObserver& observer, const std::atomic_bool& stop) {
    RunResult result;
    result.fileManager = job.fileManager;
    const qsizetype total = job.files.size();
    if (observer.progress)
        observer.progress(u"-"_s, 0, total);
    const qint64 bytesTotal = sizeOf(job.files);
    qint64 bytesDone = 0;
    if (observer.bytes)
        observer.bytes(0, bytesTotal);
    // Through another mount, every file of such a destination would be taken for its own identical
    // copy, or renamed beside itself: nothing is touched.
    if (job.originPath && job.destinationPath) {
        if (const FolderOverlap overlap = folderOverlapOf(*job.originPath, *job.destinationPath); refusesRun(overlap)) {
            result.refusal = overlap;
            return result;
        }
    }

    // Copies are made ahead on a second thread only where they wait unnamed: such a copy vanishes
    // by itself when the run stops or dies before it is placed. Not when files already in the
    // destination are skipped: a re-run would copy every file only to throw the copy away.
    std::unique_ptr<CopyReadAhead> readAhead;
    if (job.copyWorkers > 1 && job.moveOption == MoveOption::copy && !job.skipIdentical && job.destinationPath &&
        total > 1 && !stagesInHiddenFiles(*job.destinationPath))
        readAhead = std::make_unique<CopyReadAhead>(job.files, *job.destinationPath,
                                                    job.verifyCopies ? CopyCheck::digest : CopyCheck::none,
                                                    copiesMadeAhead, &stop);
    RunReports reports(result, observer);
    FilePlacer placer(job, readAhead.get(), reports);
    placer.setStop(&stop);
    if (observer.handled)
        placer.setFolderMadeHook([&reports](const QString& folder) {
            reports.report({std::nullopt,
                            HandledFile{HandledFile::Action::folderMade, QString(), folder, 0, QDateTime(), QString()},
                            std::nullopt});
        });
    SourceChecks checks(job.originPath, job.destinationPath, job.moveOption, job.catalogueLinks);
    TargetNames firstNames(job.destinationPath.value_or(QString()), job.organization);
    firstNames.setUndatedFolder(job.undated.folderFor(job.dateSource));
    const bool skipsUndated = job.undated.skips(job.dateSource);
    PlacementDates dates(job.files, job.dateSource, PlacementDates::Keep::ahead, job.undated.rule);
    const auto failed = [&reports](const FileFailure& failure) {
        if (!failure.operation.isEmpty())
            reports.report({std::nullopt, std::nullopt, failure});
    };
    qsizetype attempted = 0;
    for (const FileRecordPtr& record : job.files) {
        // A journal that cannot be written stops the run before another origin goes.
        if (stop.load(std::memory_order_relaxed) || reports.journalFailed()) {
            result.stopped = !reports.journalFailed();
            break;
        }
        ++attempted;
        const PlacedDate date = dates.of(attempted - 1);
        const bool leftUndated = skipsUndated && date.origin == DateOrigin::none;
        FileFailure failure;
        // The look for an identical copy sees the disk as the files before this one left it.
        if (job.skipIdentical && job.destinationPath && !leftUndated &&
            placer.holdsMovesChangingLookFor(firstNames.folderOf(date.date), record->name(),
                                             TargetNames::parentFolder(record->path())))
            placer.finishHeldMoves();
        // Decided before the file is touched: whether it may go at all, and whether it is already
        // where it belongs (a destination inside the origin, run again).
        if (std::optional<FileFailure> refused = checks.refusal(*record)) {
            if (observer.progress)
                observer.progress(record->path(), attempted, total);
            failed(*refused);
        } else if (leftUndated) {
            if (observer.progress)
                observer.progress(record->path(), attempted, total);
            reports.report({skippedPlacement(*record), std::nullopt, std::nullopt});
        } else if (job.destinationPath && firstNames.hasFolderFor(date.date) &&
                   checks.isInPlace(*record, firstChoice(firstNames, *record, date.date))) {
            if (observer.progress)
                observer.progress(record->path(), attempted, total);
            reports.report(
                {Placement{record->path(), record->path(), date.date, date.origin}, std::nullopt, std::nullopt});
        } else if (const auto identical = alreadyInDestination(job, firstNames, *record, date.date, reports, failure)) {
            if (observer.progress)
                observer.progress(identical->target(), attempted, total);
            if (failure.operation.isEmpty()) {
                const bool moved = job.moveOption == MoveOption::move;
                if (moved)
                    placer.originRemoved(record->path());
                reports.report({Placement{record->path(), identical->target(), date.date, date.origin, true},
                                moved ? originRemovedFile(*record, *identical)
                                      : handledFile(HandledFile::Action::alreadyThere, *record, identical->target()),
                                std::nullopt});
            }
            failed(failure);
        } else {
            QString target = placer.target(*record, date.date, failure);
            if (observer.progress)
                observer.progress(target.isEmpty() ? placer.intendedTarget() : target, attempted, total);
            if (!target.isEmpty())
                target = placer.place(*record, date, attempted - 1, failure);
            if (placer.stoppedInHand()) {
                // Stopped during its copy: it stays where it was, neither placed nor failed.
                --attempted;
                result.stopped = true;
                break;
            }
            if (!target.isEmpty()) {
                const auto action = job.moveOption == MoveOption::copy ? HandledFile::Action::copied
                                    : placer.movedAcrossDevices()      ? HandledFile::Action::movedAcrossDevices
                                                                       : HandledFile::Action::moved;
                reports.report({Placement{placer.source(), target, date.date, date.origin},
                                handledFile(action, *record, target, placer.digest()), std::nullopt});
            }
            failed(failure);
        }
        bytesDone += qMax<qint64>(0, record->size);
        if (observer.bytes)
            observer.bytes(bytesDone, bytesTotal);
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
    if (job.moveOption == MoveOption::move && job.deleteEmptyFolders && !result.stopped && !result.journalFailure &&
        job.originPath)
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
    names.setUndatedFolder(job.undatedFiles.folderFor(job.dateSource));
    const bool skipsUndated = job.undatedFiles.skips(job.dateSource);
    SourceChecks checks(job.originPath, job.destinationPath, job.moveOption, linksOf(job.filesByExtension));
    PlacementDates dates(files, job.dateSource, PlacementDates::Keep::all, job.undatedFiles.rule);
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
        // it; without a capture date it may be left; already at its target, it stays.
        const PlacedDate date = dates.of(index);
        if (checks.refusal(record))
            continue;
        if (skipsUndated && date.origin == DateOrigin::none) {
            onPlacement(skippedPlacement(record));
            continue;
        }
        if (!names.hasFolderFor(date.date))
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
