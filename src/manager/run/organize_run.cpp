#include "run/organize_run.h"

#include "dates/date_layout.h"
#include "dates/placement_dates.h"
#include "files/file_system.h"
#include "placement/copy_read_ahead.h"
#include "placement/empty_folder_removal.h"
#include "placement/file_placement.h"
#include "placement/file_placer.h"
#include "placement/folder_marker.h"
#include "placement/identical_copy.h"
#include "placement/library_index.h"
#include "placement/source_checks.h"
#include "placement/target_names.h"
#include "run/file_decision.h"
#include "run/run_reports.h"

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

// A move whose destination holds the file already removes its origin, after the journal has it;
// `failure` is set when the origin could not go.
void removeOriginOf(const FileRecord& record, const IdenticalCopy& copy, RunReports& reports, FileFailure& failure) {
    const QString source = record.path();
    if (reports.originsGoing({originRemovedFile(record, copy)}) != 0)
        failure = reports.journalFailureOf(source);
    else if (const int error = copy.removeSource(); error == fileSystem::staleFileError)
        failure = FileFailure{source, u"File changed while it was being compared"_s, source, QString(), 0};
    else if (error != 0)
        failure = FileFailure::fromErrno(source, u"Cannot delete file"_s, source, error);
}

// The index of what the destination holds, for a run that skips copies anywhere in it: the files
// whose size is one of `files`'. A stop ends its walk.
std::unique_ptr<LibraryIndex> libraryFor(const RunJob& job, const std::atomic_bool& stop) {
    if (!job.skipIdentical || !job.skipIdenticalAnywhere || !job.destinationPath)
        return nullptr;
    QSet<qint64> sizes;
    for (const FileRecordPtr& record : job.files)
        sizes.insert(record->size);
    return std::make_unique<LibraryIndex>(*job.destinationPath, sizes, job.originPath, StopRequest(&stop));
}

// The real disk, with the moves the placer holds in flight settled before a file is compared with
// what they touch. With a library, the files the run placed join what the destination held; those
// of held moves once their window is finished, before a file of their size is looked for.
class RunDisk final : public RealDisk {
public:
    RunDisk(FilePlacer& placer, LibraryIndex* library, const QList<Placement>& placements)
        : m_placer(placer)
        , m_library(library)
        , m_placements(placements) {}

    void settle(const FileRecord& record, const QString& targetFolder) override {
        if (m_placer.holdsMovesChangingLookFor(targetFolder, record.name(), TargetNames::parentFolder(record.path())))
            m_placer.finishHeldMoves();
        const qint64 size = record.size;
        if (!m_library)
            return;
        if (m_heldSizes.contains(size)) {
            m_placer.finishHeldMoves();
            m_heldSizes.clear();
        }
        for (; m_absorbed < m_placements.size(); ++m_absorbed) {
            const Placement& placement = m_placements.at(m_absorbed);
            FileStatus status;
            if (placement.source != placement.target &&
                fileSystem::statusOf(placement.target, status, fileSystem::Links::leave) == 0 && status.isFile())
                m_library->add(placement.target, status.size);
        }
    }

    // A move of a file `size` bytes long waits in a window.
    void held(qint64 size) {
        if (m_library)
            m_heldSizes.insert(size);
    }

private:
    FilePlacer& m_placer;
    LibraryIndex* m_library;
    const QList<Placement>& m_placements;
    qsizetype m_absorbed = 0;
    QSet<qint64> m_heldSizes;
};

// A file left where it was because it has no capture date.
Placement skippedPlacement(const FileRecord& record) {
    return Placement{record.path(), QString(), QDateTime(), DateOrigin::none, false, true};
}

// Tells the observer which file the run is at, by the path it goes to.
using Progress = std::function<void(const QString& path)>;

void reportFailure(RunReports& reports, const FileFailure& failure) {
    if (!failure.operation.isEmpty())
        reports.report({std::nullopt, std::nullopt, failure});
}

// Clears the roots of what killed runs left, and refuses folders that overlap under another name
// (folderOverlapOf); true when the run must not start, with `result` saying why.
bool refusedBeforeAnyFile(const RunJob& job, RunResult& result) {
    // A run killed while its folder marker lay in one of the roots left it there; the date folders'
    // staging files are swept as the placer reaches them.
    for (const std::optional<QString>& root : {job.destinationPath, job.originPath}) {
        if (root)
            removeAbandonedMarkers(*root);
    }
    // Through another mount, every file of such a destination would be taken for its own identical
    // copy, or renamed beside itself: nothing is touched.
    if (job.originPath && job.destinationPath) {
        if (const FolderOverlap overlap = folderOverlapOf(*job.originPath, *job.destinationPath); refusesRun(overlap)) {
            result.refusal = overlap;
            return true;
        }
    }
    return false;
}

// Copies are made ahead on a second thread only where they wait unnamed: such a copy vanishes
// by itself when the run stops or dies before it is placed. Not when files already in the
// destination are skipped: a re-run would copy every file only to throw the copy away.
std::unique_ptr<CopyReadAhead> readAheadFor(const RunJob& job, const std::atomic_bool& stop) {
    if (job.copyWorkers > 1 && job.moveOption == MoveOption::copy && !job.skipIdentical && job.destinationPath &&
        job.files.size() > 1 && !stagesInHiddenFiles(*job.destinationPath))
        return std::make_unique<CopyReadAhead>(job.files, *job.destinationPath,
                                               job.verifyCopies ? CopyCheck::digest : CopyCheck::none, copiesMadeAhead,
                                               &stop);
    return nullptr;
}

// A file whose identical copy the destination holds already: not placed again; a move removes its
// origin.
void keepIdenticalCopy(const RunJob& job, FilePlacer& placer, RunReports& reports, const FileRecord& record,
                       const FileVerdict& verdict, const Progress& progress) {
    const PlacedDate& date = verdict.date;
    const IdenticalCopy& identical = *verdict.identical;
    progress(identical.target());
    FileFailure failure;
    const bool moved = job.moveOption == MoveOption::move;
    if (moved)
        removeOriginOf(record, identical, reports, failure);
    if (failure.operation.isEmpty()) {
        if (moved)
            placer.originRemoved(record.path());
        reports.report({Placement{record.path(), identical.target(), date.date, date.origin, true},
                        moved ? originRemovedFile(record, identical)
                              : handledFile(HandledFile::Action::alreadyThere, record, identical.target()),
                        std::nullopt});
    }
    reportFailure(reports, failure);
}

// Places a file at the first free name of its date folder, the `index`-th of the run; false when a
// stop came during its copy.
bool placeFile(const RunJob& job, FilePlacer& placer, RunReports& reports, RunDisk& disk, const FileRecord& record,
               const PlacedDate& date, qsizetype index, const Progress& progress) {
    FileFailure failure;
    const QString target = placer.target(record, date.date, failure);
    progress(target.isEmpty() ? placer.intendedTarget() : target);
    if (!target.isEmpty()) {
        const FilePlacer::Outcome outcome = placer.place(record, date, index);
        if (outcome.kind == FilePlacer::Outcome::Kind::stopped)
            return false;
        if (outcome.kind == FilePlacer::Outcome::Kind::held)
            disk.held(record.size); // in a window
        if (outcome.kind == FilePlacer::Outcome::Kind::placed) {
            const auto action = job.moveOption == MoveOption::copy ? HandledFile::Action::copied
                                : outcome.acrossDevices            ? HandledFile::Action::movedAcrossDevices
                                                                   : HandledFile::Action::moved;
            reports.report({Placement{record.path(), outcome.target, date.date, date.origin},
                            handledFile(action, record, outcome.target, outcome.digest), std::nullopt});
        }
        failure = outcome.failure;
    }
    reportFailure(reports, failure);
    return true;
}

// Does with one file, the `index`-th of the run, what its verdict says, and reports it; false when a
// stop came during its copy: it then stays where it was, neither placed nor failed.
bool carryOut(const RunJob& job, FilePlacer& placer, RunReports& reports, RunDisk& disk, const FileRecord& record,
              const FileVerdict& verdict, qsizetype index, const Progress& progress) {
    const PlacedDate& date = verdict.date;
    switch (verdict.kind) {
    case FileVerdict::Kind::refused:
        progress(record.path());
        reportFailure(reports, *verdict.refusal);
        return true;
    case FileVerdict::Kind::skipped:
        progress(record.path());
        reports.report({skippedPlacement(record), std::nullopt, std::nullopt});
        return true;
    case FileVerdict::Kind::inPlace:
        progress(record.path());
        reports.report({Placement{record.path(), record.path(), date.date, date.origin}, std::nullopt, std::nullopt});
        return true;
    case FileVerdict::Kind::alreadyThere:
        keepIdenticalCopy(job, placer, reports, record, verdict, progress);
        return true;
    case FileVerdict::Kind::place:
        return placeFile(job, placer, reports, disk, record, date, index, progress);
    }
    return true;
}

// After the last file: the copies written out to the disk at once, and after a move that asks for
// it, the origin's emptied folders removed.
void finishRun(const RunJob& job, bool copiesPlaced, RunResult& result) {
    if (job.moveOption == MoveOption::copy && copiesPlaced && job.destinationPath) {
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
}

} // namespace

RunJob RunJob::of(const FileManager& job) {
    return RunJob{job.getSelectedFiles(),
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
                  job.filesByExtension,
                  job.skipIdentical && job.skipIdenticalAnywhere,
                  MoveWindowSize()};
}

RunResult organizeSelectedFiles(const RunJob& job, const RunObserver& observer, const std::atomic_bool& stop) {
    RunResult result;
    result.moveOption = job.moveOption;
    const qsizetype total = job.files.size();
    if (observer.progress)
        observer.progress(u"-"_s, 0, total);
    const qint64 bytesTotal = sizeOf(job.files);
    qint64 bytesDone = 0;
    if (observer.bytes)
        observer.bytes(0, bytesTotal);
    if (refusedBeforeAnyFile(job, result))
        return result;

    std::unique_ptr<CopyReadAhead> readAhead = readAheadFor(job, stop);
    RunReports reports(result, observer);
    FilePlacer placer(job, readAhead.get(), reports);
    placer.setStop(&stop);
    if (observer.handled)
        placer.setFolderMadeHook([&reports](const QString& folder) {
            reports.report({std::nullopt,
                            HandledFile{HandledFile::Action::folderMade, QString(), folder, 0, QDateTime(), QString()},
                            std::nullopt});
        });
    const std::unique_ptr<LibraryIndex> library = libraryFor(job, stop);
    if (library)
        result.unlistedFolder = library->unlisted();
    FileDecision decision(job, PlacementDates::Keep::ahead, library.get());
    RunDisk disk(placer, library.get(), result.placements);
    qsizetype attempted = 0;
    const Progress progress = [&observer, &attempted, total](const QString& path) {
        if (observer.progress)
            observer.progress(path, attempted, total);
    };
    for (const FileRecordPtr& record : job.files) {
        // A journal that cannot be written stops the run before another origin goes.
        if (stop.load(std::memory_order_relaxed) || reports.journalFailed()) {
            result.stopped = !reports.journalFailed();
            break;
        }
        ++attempted;
        const FileVerdict verdict = decision.decide(attempted - 1, disk);
        if (!carryOut(job, placer, reports, disk, *record, verdict, attempted - 1, progress)) {
            // Stopped during its copy: it stays where it was, neither placed nor failed.
            --attempted;
            result.stopped = true;
            break;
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
    finishRun(job, placer.copiesPlaced() > 0, result);
    return result;
}

RunResult organizeSelectedFiles(FileManager& job, const RunObserver& observer, const std::atomic_bool& stop) {
    return organizeSelectedFiles(RunJob::of(job), observer, stop);
}

RunResult organizeSelectedFiles(FileManager& job, const RunObserver& observer) {
    const std::atomic_bool never = false;
    return organizeSelectedFiles(job, observer, never);
}

PlanResult planSelectedFiles(const FileManager& job, const std::function<void(const Placement&)>& onPlacement) {
    const std::atomic_bool never = false;
    return planSelectedFiles(RunJob::of(job), onPlacement, never);
}

PlanResult planSelectedFiles(const RunJob& plan, const std::function<void(const Placement&)>& onPlacement,
                             const std::atomic_bool& stop) {
    PlanResult result;
    if (!plan.destinationPath)
        return result;
    const QList<FileRecordPtr>& files = plan.files;
    Q_ASSERT(files.size() <= std::numeric_limits<qint32>::max());
    // As in the run: what the destination holds, and then each file the plan places.
    const std::unique_ptr<LibraryIndex> library = libraryFor(plan, stop);
    if (library)
        result.unlistedFolder = library->unlisted();
    FileDecision decision(plan, PlacementDates::Keep::all, library.get());
    // The names the run gives, remembered as the run's placer remembers them.
    TargetNames names(*plan.destinationPath, plan.organization);
    names.setUndatedFolder(plan.undated.folderFor(plan.dateSource));
    // What the run will have changed on the disk by the time each file comes.
    PlannedDisk disk(files, [&](qint32 index, qint32 counter) -> QString {
        return CounterName::in(decision.folderOf(index), files.at(index)->name(), counter);
    });
    // Every target lies under the destination, so a file moved from elsewhere frees no target name
    // and need not be remembered.
    const QString cleanDestination = QDir::cleanPath(*plan.destinationPath);
    const QString targetPrefix = cleanDestination.endsWith(u'/') ? cleanDestination : cleanDestination + u'/';
    const bool moves = plan.moveOption == MoveOption::move;

    for (qint32 index = 0; index < qint32(files.size()); ++index) {
        if (stop.load(std::memory_order_relaxed))
            return result;
        const FileRecord& record = *files.at(index);
        const QString path = record.path();
        const FileVerdict verdict = decision.decide(index, disk);
        const PlacedDate& date = verdict.date;
        switch (verdict.kind) {
        case FileVerdict::Kind::refused:
            continue; // the run fails it
        case FileVerdict::Kind::skipped:
            onPlacement(skippedPlacement(record));
            continue;
        case FileVerdict::Kind::inPlace:
            onPlacement(Placement{path, path, date.date, date.origin});
            continue;
        case FileVerdict::Kind::alreadyThere:
            if (moves) {
                disk.removed(index);
                names.forgetNames(TargetNames::parentFolder(path));
            }
            onPlacement(Placement{path, verdict.identical->target(), date.date, date.origin, true});
            continue;
        case FileVerdict::Kind::place:
            break;
        }
        if (verdict.folder.isEmpty())
            continue; // a date without folders: the run fails it
        int counter = 0;
        const QString target = names.freeName(verdict.folder, record.name(), counter,
                                              [&disk](const QString& p) { return disk.exists(p); });
        names.markTaken(verdict.folder, record.name(), counter);
        disk.placed(target, index, counter);
        if (library)
            library->add(target, record.size, path);
        if (moves) {
            if (QDir::cleanPath(path).startsWith(targetPrefix))
                disk.removed(index);
            names.forgetNames(TargetNames::parentFolder(path));
        }
        onPlacement(Placement{path, target, date.date, date.origin});
    }
    return result;
}

QList<Placement> planSelectedFiles(const FileManager& job) {
    QList<Placement> plan;
    planSelectedFiles(job, [&plan](const Placement& placement) { plan.append(placement); });
    return plan;
}
