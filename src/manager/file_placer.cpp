#include "file_placer.h"

#include "date_layout.h"
#include "file_system.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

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

FilePlacer::FilePlacer(const RunJob& job, CopyReadAhead* readAhead, RunReports& reports)
    : m_job(job)
    , m_readAhead(readAhead)
    , m_reports(reports)
    , m_names(job.destinationPath.value_or(QString()), job.organization)
    , m_window(job.moveWindow) {
    m_names.setUndatedFolder(job.undated.folderFor(job.dateSource));
}

FilePlacer::~FilePlacer() {
    if (m_readWindow && m_readWindow->readingBack.joinable())
        m_readWindow->readingBack.join();
}

QString FilePlacer::target(const FileRecord& record, const QDateTime& date, FileFailure& failure) {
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

QString FilePlacer::place(const FileRecord& record, const PlacedDate& date, qsizetype index, FileFailure& failure) {
    m_digest.clear();
    m_acrossDevices = false;
    if (m_job.moveOption != MoveOption::copy)
        return move(record, date, failure);
    return copy(record, m_readAhead ? m_readAhead->take(index) : CopyReadAhead::StagedCopy(), failure);
}

bool FilePlacer::holdsMovesChangingLookFor(const QString& targetFolder, const QString& name,
                                           const QString& sourceFolder) const {
    return m_window.changesLookFor(targetFolder, name, sourceFolder) ||
           (m_readWindow && m_readWindow->changesLookFor(targetFolder, name, sourceFolder));
}

QString FilePlacer::nextFreeName() {
    // The first try for a file is not tested on the disk: the placement's own system call refuses
    // a taken name, and only after such a refusal are the names tested one by one. Most names are
    // free, and a test before each would cost a system call per file.
    static const auto untested = [](const QString&) { return false; };
    m_target = m_untestedTry ? m_names.freeName(m_folder, m_name, m_counter, untested)
                             : m_names.freeName(m_folder, m_name, m_counter, entryExists);
    return m_target;
}

void FilePlacer::nameTaken() {
    m_names.markTaken(m_folder, m_name, m_counter);
    m_untestedTry = false;
}

bool FilePlacer::remakeFolder(FileFailure& failure) {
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

FileFailure FilePlacer::failureOf(const QString& operation, int error) const {
    return FileFailure::fromErrno(m_source, operation + m_target + u'\'', m_source, error);
}

bool FilePlacer::placeCopy(PendingCopy& copy, int& error) {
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

FileFailure FilePlacer::changedFailure() const {
    return FileFailure{m_source, u"File changed while it was being copied"_s, m_source, QString(), 0};
}

FileFailure FilePlacer::damagedFailure() const {
    return FileFailure{m_source, u"The copy read back from the disk differs from the original, which was kept"_s,
                       m_target, QString(), 0};
}

bool FilePlacer::verified(PendingCopy& copy, FileFailure& failure) {
    bool same = false;
    if (const int error = copy.verifyOnDisk(same); error != 0) {
        failure = failureOf(u"Cannot read back the copy at '"_s, error);
        return false;
    }
    if (!same)
        failure = damagedFailure();
    return same;
}

void FilePlacer::sweepAbandonedStagingFiles() {
    if (!m_sweptFolders.contains(m_folder)) {
        m_sweptFolders.insert(m_folder);
        if (stagesInHiddenFiles(m_folder))
            removeAbandonedStagingFiles(m_folder);
    }
}

FileFailure FilePlacer::stageFailure(PendingCopy::Stage stage, int error) const {
    if (stage == PendingCopy::Stage::changed)
        return changedFailure();
    if (stage == PendingCopy::Stage::inUse)
        return FileFailure{m_source, u"File is in use by another run"_s, m_source, QString(), 0};
    return failureOf(m_operation, error);
}

std::unique_ptr<PendingCopy> FilePlacer::stage(FileFailure& failure, SourceLock lock, CopyCheck check) {
    sweepAbandonedStagingFiles();
    int error = 0;
    PendingCopy::Stage stage = PendingCopy::Stage::source;
    auto copy = PendingCopy::start(m_source, m_folder, error, stage, CopyStaging::automatic, lock, check, m_stop);
    m_stageFailedInFolder = false;
    if (!copy && stage == PendingCopy::Stage::target && error == ENOENT && !isFolder(m_folder)) {
        if (!remakeFolder(failure)) {
            m_stageFailedInFolder = true;
            return nullptr;
        }
        copy = PendingCopy::start(m_source, m_folder, error, stage, CopyStaging::automatic, lock, check, m_stop);
    }
    if (copy)
        return copy;
    if (stage == PendingCopy::Stage::stopped) {
        m_stopped = true;
        failure = FileFailure();
        return nullptr;
    }
    m_failedStage = stage;
    m_failedError = error;
    failure = stageFailure(stage, error);
    return nullptr;
}

FilePlacer::Finished FilePlacer::finishCopy(PendingCopy& copy, FileFailure& failure, int& error) {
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

QString FilePlacer::copy(const FileRecord& record, CopyReadAhead::StagedCopy staged, FileFailure& failure) {
    m_operation = u"Cannot copy file to '"_s;
    sweepAbandonedStagingFiles();
    if (staged.staged && !staged.copy && staged.stage == PendingCopy::Stage::stopped) {
        m_stopped = true;
        return QString();
    }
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

QString FilePlacer::placed(int timesError, bool accessFailed, FileFailure& failure) {
    ++m_copiesPlaced;
    // A copy whose times were refused stays in place and still counts as failed.
    if (timesError != 0)
        failure = FileFailure::fromErrno(
            m_source, accessFailed ? u"Failed to set file access time"_s : u"Failed to set file modification time"_s,
            m_target, timesError);
    return m_target;
}

QString FilePlacer::move(const FileRecord& record, const PlacedDate& date, FileFailure& failure) {
    m_operation = u"Cannot rename file to '"_s;
    if (!m_crossDevices.isEmpty()) {
        FileStatus status;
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
        // Each name tried is in the journal before the rename, which may take it at once.
        if (m_reports.originsGoing({handledFile(HandledFile::Action::moved, record, m_target)}) != 0) {
            failure = m_reports.journalFailureOf(m_source);
            return QString();
        }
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

QString FilePlacer::moveAcrossFileSystems(const FileRecord& record, const PlacedDate& date, FileFailure& failure) {
    FileStatus status;
    if (const int error = fileSystem::statusOf(m_source, status, fileSystem::Links::leave); error != 0) {
        failure = failureOf(m_operation, error);
        return QString();
    }
    if (status.isFile() && windowsAllowed())
        return hold(record, date, status, failure);
    int error = 0;
    bool placed = false;
    // Holds the original locked until it is gone: another run moving the same file waits its turn
    // and then finds it gone, rather than copying it a second time.
    std::unique_ptr<PendingCopy> copy;
    if (status.isLink()) {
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
        error = copy->setTimes(copy->sourceStatus().modified, copy->sourceStatus().accessed, accessFailed);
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
    if (placed && error == 0 &&
        m_reports.originsGoing({handledFile(HandledFile::Action::movedAcrossDevices, record, m_target,
                                            copy ? copy->digest() : QString())}) != 0) {
        removeFile(m_target);
        failure = m_reports.journalFailureOf(m_source);
        return QString();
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

void FilePlacer::resume(const FileInHand& file) {
    m_source = file.source;
    m_date = file.date;
    m_name = file.name;
    m_folder = file.folder;
    m_target = file.target;
    m_counter = file.counter;
    m_untestedTry = file.untestedTry;
}

quint64 FilePlacer::deviceOf(const QString& folder) {
    if (const auto known = m_folderDevices.constFind(folder); known != m_folderDevices.cend())
        return *known;
    FileStatus status;
    const quint64 device =
        fileSystem::statusOf(folder, status, fileSystem::Links::follow) == 0 ? status.identity.device : unknownDevice;
    if (device != unknownDevice)
        m_folderDevices.insert(folder, device);
    return device;
}

void FilePlacer::noteCrossDevices() {
    FileStatus status;
    const quint64 folderDevice = deviceOf(m_folder);
    if (fileSystem::statusOf(m_source, status, fileSystem::Links::leave) == 0 && folderDevice != unknownDevice &&
        status.identity.device != folderDevice)
        m_crossDevices.insert({status.identity.device, folderDevice});
}

bool FilePlacer::windowsAllowed() {
    if (!m_windowsAllowed)
        m_windowsAllowed = m_job.destinationPath && !stagesInHiddenFiles(*m_job.destinationPath);
    return *m_windowsAllowed;
}

bool FilePlacer::mayHold(FileStatus& status) {
    if (!windowsAllowed() || fileSystem::statusOf(m_source, status, fileSystem::Links::leave) != 0 || !status.isFile())
        return false;
    const quint64 folderDevice = deviceOf(m_folder);
    if (!m_crossDevices.contains({status.identity.device, folderDevice}))
        return false;
    const QString sourceFolder = TargetNames::parentFolder(m_source);
    return !m_window.meets(status, sourceFolder, m_folder, folderDevice) &&
           !(m_readWindow && m_readWindow->meets(status, sourceFolder, m_folder, folderDevice));
}

QString FilePlacer::hold(const FileRecord& record, const PlacedDate& date, const FileStatus& status,
                         FileFailure& failure) {
    if (m_window.isFull())
        startReadingBack();
    HeldMove move;
    move.record = &record;
    move.date = date;
    FileFailure stagingFailure;
    move.copy = stage(stagingFailure, SourceLock::exclusive, CopyCheck::digest);
    if (m_stopped) { // not held: the file stays where it was
        failure = FileFailure();
        return QString();
    }
    if (move.copy) {
        move.copy->takeSourceOwner(); // kept where allowed, as a rename would
        bool accessFailed = false;
        const FileStatus& copied = move.copy->sourceStatus();
        if (const int error = move.copy->setTimes(copied.modified, copied.accessed, accessFailed); error != 0) {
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
    m_window.add(std::move(move), status);
    failure = FileFailure();
    return QString();
}

RunReports::Outcome FilePlacer::removeOrigin(HeldMove& move, int written) {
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

void FilePlacer::startReadingBack() {
    finishReadWindow();
    m_readWindow = std::make_unique<MoveWindow>(std::move(m_window));
    m_window = MoveWindow(m_job.moveWindow);
    MoveWindow* window = m_readWindow.get();
    // Not stopped by the run's stop: a window begun is finished, each of its files moved or kept.
    window->readingBack = std::jthread([window] { writeOutAndReadBack(*window); });
}

void FilePlacer::finishReadWindow() {
    if (!m_readWindow)
        return;
    m_readWindow->readingBack.join();
    settle(*m_readWindow);
    m_readWindow.reset();
}

void FilePlacer::setStop(const std::atomic_bool* stop) {
    m_stop = StopRequest(stop);
}

void FilePlacer::settle(MoveWindow& window) {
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
    const int namesWritten = window.writeOut();
    // The journal holds every origin of the window before the first goes.
    QList<HandledFile> going;
    for (const HeldMove& move : window.moves) {
        if (move.copy)
            going.append(handledFile(HandledFile::Action::movedAcrossDevices, *move.record, move.file.target,
                                     move.copy->digest()));
    }
    const bool journaled = namesWritten != 0 || m_reports.originsGoing(going) == 0;
    for (HeldMove& move : window.moves) {
        if (!move.copy)
            continue;
        resume(move.file);
        if (!journaled) {
            removeFile(m_target);
            move.copy.reset();
            m_reports.settle(move.ticket, {std::nullopt, std::nullopt, m_reports.journalFailureOf(m_source)});
            continue;
        }
        const RunReports::Outcome outcome = removeOrigin(move, namesWritten);
        move.copy.reset(); // the original's lock goes only now that it is gone
        m_reports.settle(move.ticket, outcome);
    }
    resume(file);
}

void FilePlacer::finishHeldMoves() {
    finishReadWindow();
    if (m_window.moves.empty())
        return;
    writeOutAndReadBack(m_window);
    settle(m_window);
    m_window = MoveWindow(m_job.moveWindow);
}
