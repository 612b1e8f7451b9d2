#include "placement/move_window.h"

#include "placement/file_placer.h"
#include "placement/target_names.h"
#include "run/run_reports.h"

namespace {

// What became of a held move whose copy the disk gave back whole and that got its name, once the
// names are written out (`written` is the error of that write-out).
RunReports::Outcome removeOrigin(HeldMove& move, TargetNames& names, int written) {
    FileInHand& file = move.file;
    PendingCopy& copy = *move.staging.copy;
    int error = written;
    // Checked once more just before the original goes, which must be the file copied.
    if (error == 0 && (copy.sourceChanged() || !copy.sourceIsAt(file.source))) {
        removeFile(file.target);
        return {std::nullopt, std::nullopt, file.changedFailure()};
    }
    if (error == 0)
        error = removeFile(file.source);
    // An original that is gone already was taken by someone else, who placed it: this copy
    // would be a second one.
    if (error != 0) {
        removeFile(file.target);
        return {std::nullopt, std::nullopt, file.failure(FileInHand::Operation::rename, error)};
    }
    file.nameTaken(names);
    names.forgetNames(TargetNames::parentFolder(file.source));
    return {Placement{file.source, file.target, move.date.date, move.date.origin},
            handledFile(HandledFile::Action::movedAcrossDevices, *move.record, file.target, copy.digest()),
            std::nullopt};
}

} // namespace

int MoveWindow::writeOut() const {
    for (const HeldMove& move : m_moves) {
        if (move.staging.copy)
            return move.staging.copy->flushFileSystem();
    }
    return 0;
}

void MoveWindow::writeOutAndReadBack() {
    m_written = writeOut();
    if (m_written != 0)
        return;
    for (const HeldMove& move : m_moves) {
        if (move.staging.copy)
            move.staging.copy->startReadingBack();
    }
    for (HeldMove& move : m_moves) {
        if (move.staging.copy)
            move.readError = move.staging.copy->verifyOnDisk(move.readSame);
    }
}

void MoveWindow::add(HeldMove move, const FileStatus& status, quint64 targetDevice) {
    if (m_moves.empty())
        m_device = targetDevice;
    m_bytes += status.size;
    m_files.insert(status.identity);
    m_sourceFolders.insert(TargetNames::parentFolder(move.file.source));
    m_targetFolders.insert(move.file.folder);
    m_targetNameRoots.insert(move.file.folder + u'/' + nameRoot(move.file.name));
    m_moves.push_back(std::move(move));
}

bool MoveWindow::changesLookFor(const QString& targetFolder, const QString& name, const QString& sourceFolder) const {
    return !m_moves.empty() && (m_targetNameRoots.contains(targetFolder + u'/' + nameRoot(name)) ||
                                m_sourceFolders.contains(targetFolder) || m_targetFolders.contains(sourceFolder));
}

bool MoveWindow::name(HeldMove& move, TargetNames& names, FileFailure& failure) const {
    const FileInHand& file = move.file;
    const auto& copy = move.staging.copy;
    if (!copy)
        failure = move.staging.failureOf(file, FileInHand::Operation::rename);
    else if (m_written != 0)
        failure = file.failure(FileInHand::Operation::rename, m_written);
    else if (copy->sourceChanged())
        failure = file.changedFailure();
    else if (move.readError != 0)
        failure = file.failure(FileInHand::Operation::readBack, move.readError);
    // The original goes only for a copy that the disk gives back whole.
    else if (!move.readSame)
        failure = file.damagedFailure();
    else if (const int error = move.file.placeCopy(*copy, names); error != 0)
        failure = file.failure(FileInHand::Operation::rename, error);
    return failure.operation.isEmpty();
}

bool MoveWindow::journalOriginsGoing(RunReports& reports) const {
    QList<HandledFile> going;
    for (const HeldMove& move : m_moves) {
        if (move.staging.copy)
            going.append(handledFile(HandledFile::Action::movedAcrossDevices, *move.record, move.file.target,
                                     move.staging.copy->digest()));
    }
    return reports.originsGoing(going) == 0;
}

void MoveWindow::settle(TargetNames& names, RunReports& reports) {
    for (HeldMove& move : m_moves) {
        move.file.nextFreeName(names);
        FileFailure failure;
        if (!name(move, names, failure)) {
            move.staging.copy.reset();
            reports.settle(move.ticket, {std::nullopt, std::nullopt, failure});
        }
    }
    const int namesWritten = writeOut();
    const bool journaled = namesWritten != 0 || journalOriginsGoing(reports);
    for (HeldMove& move : m_moves) {
        if (!move.staging.copy)
            continue;
        if (!journaled) {
            removeFile(move.file.target);
            move.staging.copy.reset();
            reports.settle(move.ticket, {std::nullopt, std::nullopt, reports.journalFailureOf(move.file.source)});
            continue;
        }
        const RunReports::Outcome outcome = removeOrigin(move, names, namesWritten);
        move.staging.copy.reset(); // the original's lock goes only now that it is gone
        reports.settle(move.ticket, outcome);
    }
    m_moves.clear();
    m_bytes = 0;
    m_device = 0;
    m_files.clear();
    m_sourceFolders.clear();
    m_targetFolders.clear();
    m_targetNameRoots.clear();
    m_written = 0;
}

QString nameRoot(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    QStringView stem = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    // Every "(digits)" at the end: the counters counterName adds, once or more.
    for (;;) {
        if (!stem.endsWith(u')'))
            break;
        qsizetype open = stem.size() - 2;
        while (open >= 0 && stem.at(open).isDigit() && stem.at(open).unicode() < 128)
            --open;
        if (open < 0 || open == stem.size() - 2 || stem.at(open) != u'(')
            break;
        stem = stem.left(open);
    }
    // Composed and folded: a file system that folds case or normalizes names takes such names for one.
    return stem.toString().normalized(QString::NormalizationForm_C).toCaseFolded();
}
