/*
 * Puts one file at its target by copying it, by renaming it, or by copying it and then removing
 * the original, and gives an Outcome for it. target() comes first: it fills m_file, the file in
 * hand, with source, date, folder and name, which place() and the steps below it read and renew. A
 * regular file whose rename is refused as across devices is copied, checked and only then removed,
 * at once or held in m_window. A full window trades places with m_readWindow, which m_worker works
 * on while the next one fills. Held moves are settled later, so finishHeldMoves() has to follow
 * the last file.
 */
#include "placement/file_placer.h"

#include "dates/date_layout.h"
#include "files/file_system.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// Follows links, so a link to a folder counts as one. A status that cannot be read gives false,
// the same answer as a folder that is gone.
bool isFolder(const QString& path) {
    FileStatus status;
    return fileSystem::statusOf(path, status, fileSystem::Links::follow) == 0 && status.isFolder();
}

} // namespace

HandledFile handledFile(HandledFile::Action action, const FileRecord& record, const QString& target,
                        const QString& digest) {
    HandledFile handled{action, record.path(), target, record.size, record.modified, digest};
    handled.sourceIsLink = record.isLink;
    return handled;
}

// Without a destination the names are built on an empty path; target() turns each file away before
// they are used. Both windows are made from the same setting, so they can be swapped freely.
FilePlacer::FilePlacer(const RunJob& job, CopyReadAhead* readAhead, RunReports& reports)
    : m_job(job)
    , m_readAhead(readAhead)
    , m_reports(reports)
    , m_names(job.destinationPath.value_or(QString()), job.organization)
    , m_window(std::make_unique<MoveWindow>(job.moveWindow))
    , m_readWindow(std::make_unique<MoveWindow>(job.moveWindow)) {
    m_names.setUndatedFolder(job.undated.folderFor(job.dateSource));
}

// Source, date and name are set before anything can fail, because intendedTarget() builds its
// message from the date and name even when no target was found.
QString FilePlacer::target(const FileRecord& record, const QDateTime& date, FileFailure& failure) {
    m_file.source = record.path();
    m_file.untestedTry = true;
    m_file.date = date;
    m_file.name = record.name();
    if (!m_job.destinationPath) {
        failure = FileFailure{m_file.source, u"No destination folder"_s, QString(), QString(), 0};
        return QString();
    }
    m_file.folder = m_names.makeFolders(m_file.date, failure);
    if (m_file.folder.isEmpty()) {
        // The operation names the folder; the path names the file that could not be placed.
        failure.source = m_file.source;
        failure.path = m_file.source;
        return QString();
    }
    return m_file.nextFreeName(m_names);
}

FilePlacer::Outcome FilePlacer::place(const FileRecord& record, const PlacedDate& date, qsizetype index) {
    if (m_job.moveOption != MoveOption::copy)
        return move(record, date);
    return copy(record, m_readAhead ? m_readAhead->take(index) : CopyReadAhead::StagedCopy());
}

// The second window counts only while m_readingBack is true; once it is settled, its moves are on
// the disk and a look sees them there.
bool FilePlacer::holdsMovesChangingLookFor(const QString& targetFolder, const QString& name,
                                           const QString& sourceFolder) const {
    return m_window->changesLookFor(targetFolder, name, sourceFolder) ||
           (m_readingBack && m_readWindow->changesLookFor(targetFolder, name, sourceFolder));
}

FileInHand::Operation FilePlacer::operation() const {
    return m_job.moveOption == MoveOption::copy ? FileInHand::Operation::copy : FileInHand::Operation::rename;
}

// What is remembered of folders and names goes first, since it describes a folder that no longer
// exists. The date kept in m_file leads to the same date folder again, and m_file.target is then
// chosen anew, so callers must read it again afterwards.
bool FilePlacer::remakeFolder(FileFailure& failure) {
    m_names.forgetFolders();
    m_names.forgetNames(m_file.folder);
    m_file.folder = m_names.makeFolders(m_file.date, failure);
    if (m_file.folder.isEmpty()) {
        failure.source = m_file.source;
        failure.path = m_file.source;
        return false;
    }
    m_file.nextFreeName(m_names);
    return true;
}

void FilePlacer::sweepAbandonedStagingFiles() {
    if (!m_sweptFolders.contains(m_file.folder)) {
        // Noted before the sweep and whatever it finds, so a folder is looked at once per run
        // however many files go there.
        m_sweptFolders.insert(m_file.folder);
        if (stagesInHiddenFiles(m_file.folder))
            removeAbandonedStagingFiles(m_file.folder);
    }
}

// Makes at most two attempts. The result holds a copy, or the stage and error of the last attempt,
// or a folderFailure when the vanished folder could not be made again.
Staging FilePlacer::stage(SourceLock lock, CopyCheck check) {
    sweepAbandonedStagingFiles();
    Staging staging;
    const auto start = [&] {
        staging.copy = PendingCopy::start(m_file.source, m_file.folder, staging.error, staging.stage,
                                          CopyStaging::automatic, lock, check, m_stop);
    };
    start();
    // ENOENT alone does not say what is missing. Only an error on the target side, with the folder
    // really gone, is worth a second attempt; a missing source is reported as it is.
    if (!staging.copy && staging.stage == PendingCopy::Stage::target && staging.error == ENOENT &&
        !isFolder(m_file.folder)) {
        FileFailure failure;
        if (!remakeFolder(failure)) {
            staging.folderFailure = failure;
            return staging;
        }
        start();
    }
    return staging;
}

FilePlacer::Finished FilePlacer::finishCopy(PendingCopy& copy, FileFailure& failure, int& error, QString& digest) {
    if (m_job.verifyCopies) {
        // Written out before it is read back, so that the check is made on what reached the disk.
        // Without verification the digest stays empty.
        if (const int flushError = copy.flush(); flushError != 0) {
            failure = m_file.failure(operation(), flushError);
            return Finished::failed;
        }
        if (!readBackWhole(copy, m_file, failure))
            return Finished::failed;
        digest = copy.digest();
    }
    error = m_file.placeCopy(copy, m_names);
    return error == 0 ? Finished::placed : Finished::notPlaced;
}

FilePlacer::Outcome FilePlacer::copy(const FileRecord& record, CopyReadAhead::StagedCopy staged) {
    sweepAbandonedStagingFiles();
    // An attempt made ahead that gave no copy is final: its own error or stop is reported and the
    // file is not tried a second time.
    if (staged.staged && !staged.copy) {
        const Staging made{nullptr, staged.stage, staged.error, std::nullopt};
        return made.stopped() ? stopped() : failed(made.failureOf(m_file, operation()));
    }
    FileFailure failure;
    int error = 0;
    QString digest;
    // A copy made ahead is placed only while its source is as it was copied; a source changed
    // since is copied again, as it is now.
    if (staged.copy && !staged.copy->sourceChanged()) {
        // finishCopy may move the file in hand on to other names, so its state is kept for the
        // second attempt, which starts from the same target.
        const FileInHand first = m_file;
        switch (finishCopy(*staged.copy, failure, error, digest)) {
        case Finished::placed:
            return placed(staged.timesError, staged.accessFailed, digest);
        case Finished::failed:
            return failed(failure);
        case Finished::notPlaced:
            break;
        }
        // Made in another folder than the target's, the copy could not get its name there: it is
        // made again in the target folder, which gives the reason a copy made there meets. Only
        // names found taken on the disk were marked meanwhile.
        staged.copy.reset();
        m_file = first;
        digest.clear();
    }
    staged.copy.reset();
    // A digest is asked for only when the run verifies, which is the only case in which finishCopy
    // reads one.
    const Staging staging = stage(SourceLock::none, m_job.verifyCopies ? CopyCheck::digest : CopyCheck::none);
    if (!staging.copy)
        return staging.stopped() ? stopped() : failed(staging.failureOf(m_file, operation()));
    // The record's times, with the nanoseconds the disk has for them.
    timespec modified{};
    timespec created{};
    copyTimesOf(record, staging.copy->sourceStatus(), modified, created);
    bool accessFailed = false;
    // Set before the copy gets its name, so it appears at the target with its times. A refusal
    // does not end the work here: placed() reports it beside the finished copy.
    const int timesError = staging.copy->setTimes(modified, created, accessFailed);
    switch (finishCopy(*staging.copy, failure, error, digest)) {
    case Finished::placed:
        return placed(timesError, accessFailed, digest);
    case Finished::failed:
        return failed(failure);
    case Finished::notPlaced:
        break;
    }
    return failed(m_file.failure(operation(), error));
}

FilePlacer::Outcome FilePlacer::placed(int timesError, bool accessFailed, QString digest) {
    // Counts copies only, including those whose times were refused; moves never come through here.
    ++m_copiesPlaced;
    Outcome outcome{Outcome::Kind::placed, m_file.target, std::move(digest), false, {}};
    // A copy whose times were refused stays in place and still counts as failed.
    if (timesError != 0)
        outcome.failure = FileFailure::fromErrno(m_file.source,
                                                 accessFailed ? u"Failed to set file access time"_s
                                                              : u"Failed to set file modification time"_s,
                                                 m_file.target, timesError);
    return outcome;
}

// Tries the rename until it succeeds or meets an error that another name or a remade folder cannot
// cure. Once a device pair is known to refuse renames, the file is first offered to the window.
FilePlacer::Outcome FilePlacer::move(const FileRecord& record, const PlacedDate& date) {
    // The set is empty until a first rename is refused, so a run within one file system skips
    // these checks and their status calls.
    if (!m_crossDevices.isEmpty()) {
        FileStatus status;
        if (mayHold(status))
            return hold(record, date, status);
        // Whatever this file does, it does on the disk as the files before it left it, under the
        // name it would get after them.
        if (!m_window->isEmpty() || m_readingBack) {
            finishHeldMoves();
            m_file.nextFreeName(m_names);
        }
    }
    // Allows one remake per file: a folder that vanishes a second time ends in a failure instead
    // of an endless loop.
    bool remade = false;
    for (;;) {
        // Each name tried is in the journal before the rename, which may take it at once.
        if (m_reports.originsGoing({handledFile(HandledFile::Action::moved, record, m_file.target)}) != 0)
            return failed(m_reports.journalFailureOf(m_file.source));
        const int error = renameNoReplace(m_file.source, m_file.target);
        if (error == 0)
            break;
        if (error == EEXIST) {
            // Marked as taken first, so that the next search passes over it. The loop then starts
            // again at the journal, which has to know the new name before it is tried.
            m_file.nameTaken(m_names);
            m_file.nextFreeName(m_names);
            continue;
        }
        // ENOENT comes from a missing source as well as from a missing folder. With the source
        // gone this test is false and the file fails below.
        if (error == ENOENT && !remade && entryExists(m_file.source) && !isFolder(m_file.folder)) {
            remade = true;
            FileFailure failure;
            if (!remakeFolder(failure))
                return failed(failure);
            continue;
        }
        if (error == EXDEV) {
            noteCrossDevices();
            return moveAcrossFileSystems(record, date);
        }
        return failed(m_file.failure(operation(), error));
    }
    m_file.nameTaken(m_names);
    // The source left a free name behind, and its folder may itself be the target folder of a
    // later file.
    m_names.forgetNames(TargetNames::parentFolder(m_file.source));
    return {Outcome::Kind::placed, m_file.target, {}, false, {}};
}

FilePlacer::Outcome FilePlacer::moveAcrossFileSystems(const FileRecord& record, const PlacedDate& date) {
    FileStatus status;
    // The link itself is looked at, not what it points to, so that a link is made again as a link
    // instead of being followed and copied.
    if (const int error = fileSystem::statusOf(m_file.source, status, fileSystem::Links::leave); error != 0)
        return failed(m_file.failure(operation(), error));
    if (status.isFile() && windowsAllowed())
        return hold(record, date, status);
    if (status.isLink()) {
        bool placed = false;
        const int error = copyLink(placed);
        if (!placed)
            return failed(m_file.failure(operation(), error));
        return removeOriginOf(record, nullptr, error);
    }
    // Holds the original locked until it is gone: another run moving the same file waits its turn
    // and then finds it gone, rather than copying it a second time.
    const Staging staging = stage(SourceLock::exclusive, CopyCheck::digest);
    if (!staging.copy)
        return staging.stopped() ? stopped() : failed(staging.failureOf(m_file, operation()));
    std::optional<Outcome> refused;
    // Two answers come back. A refusal already carries its whole outcome; otherwise isPlaced()
    // tells an error from before the placing, where nothing has to be undone, from one after it,
    // which removeOriginOf answers by removing the copy.
    const int error = placeVerifiedCopy(*staging.copy, refused);
    if (refused)
        return *refused;
    if (!staging.copy->isPlaced())
        return failed(m_file.failure(operation(), error));
    return removeOriginOf(record, staging.copy.get(), error);
}

// A nonzero result does not mean that no link was made: with `placed` true it comes from
// syncFolder, and the caller must still take the link away.
int FilePlacer::copyLink(bool& placed) {
    int error = 0;
    while ((error = copyLinkNoReplace(m_file.source, m_file.target)) == EEXIST) {
        m_file.nameTaken(m_names);
        m_file.nextFreeName(m_names);
    }
    placed = error == 0;
    return placed ? syncFolder(m_file.folder) : error;
}

int FilePlacer::placeVerifiedCopy(PendingCopy& copy, std::optional<Outcome>& refused) {
    copy.takeSourceOwner(); // kept where allowed, as a rename would
    bool accessFailed = false;
    int error = copy.setTimes(copy.sourceStatus().modified, copy.sourceStatus().accessed, accessFailed);
    if (error == 0)
        error = copy.flush();
    if (error != 0)
        return error;
    if (copy.sourceChanged()) {
        refused = failed(m_file.changedFailure());
        return 0;
    }
    // The original goes only for a copy that the disk gives back whole.
    if (FileFailure failure; !readBackWhole(copy, m_file, failure)) {
        refused = failed(failure);
        return 0;
    }
    if ((error = m_file.placeCopy(copy, m_names)) != 0)
        return error;
    error = syncFolder(m_file.folder);
    // Checked once more just before the original goes, which must be the file copied.
    if (error == 0 && (copy.sourceChanged() || !copy.sourceIsAt(m_file.source))) {
        removeFile(m_file.target);
        refused = failed(m_file.changedFailure());
    }
    return error;
}

// Each step runs only while `error` is 0. If syncFolder gave EIO, for example, journal and removal
// are both skipped, the copy at the target is removed and the file fails with EIO, its original
// untouched.
FilePlacer::Outcome FilePlacer::removeOriginOf(const FileRecord& record, const PendingCopy* copy, int error) {
    const QString digest = copy ? copy->digest() : QString();
    if (error == 0 && m_reports.originsGoing(
                          {handledFile(HandledFile::Action::movedAcrossDevices, record, m_file.target, digest)}) != 0) {
        removeFile(m_file.target);
        return failed(m_reports.journalFailureOf(m_file.source));
    }
    if (error == 0)
        error = removeFile(m_file.source);
    // An original that is gone already was taken by someone else, who placed it: this copy
    // would be a second one.
    if (error != 0) {
        removeFile(m_file.target);
        return failed(m_file.failure(operation(), error));
    }
    m_file.nameTaken(m_names);
    m_names.forgetNames(TargetNames::parentFolder(m_file.source));
    return {Outcome::Kind::placed, m_file.target, digest, true, {}};
}

quint64 FilePlacer::deviceOf(const QString& folder) {
    if (const auto known = m_folderDevices.constFind(folder); known != m_folderDevices.cend())
        return *known;
    FileStatus status;
    const quint64 device =
        fileSystem::statusOf(folder, status, fileSystem::Links::follow) == 0 ? status.identity.device : unknownDevice;
    // Only a device that was read is remembered; after a failed status the folder is asked again
    // next time.
    if (device != unknownDevice)
        m_folderDevices.insert(folder, device);
    return device;
}

// The pair has a direction: a file on device 41 refused by a folder on device 52 notes (41, 52),
// which says nothing of moves from 52 to 41.
void FilePlacer::noteCrossDevices() {
    FileStatus status;
    const quint64 folderDevice = deviceOf(m_file.folder);
    if (fileSystem::statusOf(m_file.source, status, fileSystem::Links::leave) == 0 && folderDevice != unknownDevice &&
        status.identity.device != folderDevice)
        m_crossDevices.insert({status.identity.device, folderDevice});
}

// Decided once, on the destination root, and kept for the run. Without a destination the answer is
// false.
bool FilePlacer::windowsAllowed() {
    if (!m_windowsAllowed)
        m_windowsAllowed = m_job.destinationPath && !stagesInHiddenFiles(*m_job.destinationPath);
    return *m_windowsAllowed;
}

bool FilePlacer::mayHold(FileStatus& status) {
    if (!windowsAllowed() || fileSystem::statusOf(m_file.source, status, fileSystem::Links::leave) != 0 ||
        !status.isFile())
        return false;
    const quint64 folderDevice = deviceOf(m_file.folder);
    // A folder of unknown device never passes, because noteCrossDevices puts no such pair in the
    // set.
    if (!m_crossDevices.contains({status.identity.device, folderDevice}))
        return false;
    const QString sourceFolder = TargetNames::parentFolder(m_file.source);
    return !m_window->meets(status, sourceFolder, m_file.folder, folderDevice) &&
           !(m_readingBack && m_readWindow->meets(status, sourceFolder, m_file.folder, folderDevice));
}

// A copy that failed is held too, with its error in the staging, so the failure is reported in its
// turn. Only a stop returns without joining the window. The move keeps a pointer to `record`,
// which must therefore outlive the settling.
FilePlacer::Outcome FilePlacer::hold(const FileRecord& record, const PlacedDate& date, const FileStatus& status) {
    // Done before the copy is made: the swap puts the other, already settled window in place to
    // receive this move.
    if (m_window->isFull())
        startReadingBack();
    HeldMove move;
    move.record = &record;
    move.date = date;
    move.staging = stage(SourceLock::exclusive, CopyCheck::digest);
    if (move.staging.stopped()) // not held: the file stays where it was
        return stopped();
    if (PendingCopy* copy = move.staging.copy.get()) {
        copy->takeSourceOwner(); // kept where allowed, as a rename would
        bool accessFailed = false;
        const FileStatus& copied = copy->sourceStatus();
        if (const int error = copy->setTimes(copied.modified, copied.accessed, accessFailed); error != 0) {
            // Refused times turn the staging into a failed one: the copy is dropped and the error
            // stands as one of the target side.
            move.staging.copy.reset();
            move.staging.stage = PendingCopy::Stage::target;
            move.staging.error = error;
        }
    }
    // Taken after the staging, which may have made the folder again.
    move.file = m_file;
    move.ticket = m_reports.hold();
    // The folder's device is looked up for the first move of a window only; the later ones pass 0.
    const quint64 device = m_window->isEmpty() ? deviceOf(m_file.folder) : 0;
    m_window->add(std::move(move), status, device);
    return {Outcome::Kind::held, {}, {}, false, {}};
}

void FilePlacer::startReadingBack() {
    // The earlier window must be settled before the swap, or the run would begin filling a window
    // the worker still has.
    finishReadWindow();
    std::swap(m_window, m_readWindow);
    // Not stopped by the run's stop: a window begun is finished, each of its files moved or kept.
    m_worker.start(*m_readWindow);
    m_readingBack = true;
}

void FilePlacer::finishReadWindow() {
    if (!m_readingBack)
        return;
    // The worker has to be done with the window before it is settled here, on the run's own
    // thread, where the names and reports are changed.
    m_worker.wait();
    m_readingBack = false;
    m_readWindow->settle(m_names, m_reports);
}

// stage() hands the stop on when a copy starts, so it has to be set before the files it should
// reach are placed.
void FilePlacer::setStop(const std::atomic_bool* stop) {
    m_stop = StopRequest(stop);
}

void FilePlacer::finishHeldMoves() {
    // The window being read back holds the earlier files, so settling it first keeps the order in
    // which they were held.
    finishReadWindow();
    if (m_window->isEmpty())
        return;
    m_window->writeOutAndReadBack();
    m_window->settle(m_names, m_reports);
}
