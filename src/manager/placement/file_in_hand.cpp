#include "placement/file_in_hand.h"

#include "dates/date_layout.h"
#include "placement/target_names.h"

#include <cerrno>

using namespace Qt::StringLiterals;

const QString& FileInHand::nextFreeName(TargetNames& names) {
    // The first try for a file is not tested on the disk: the placement's own system call refuses
    // a taken name, and only after such a refusal are the names tested one by one. Most names are
    // free, and a test before each would cost a system call per file.
    static const auto untested = [](const QString&) { return false; };
    target = untestedTry ? names.freeName(folder, name, counter, untested)
                         : names.freeName(folder, name, counter, entryExists);
    return target;
}

void FileInHand::nameTaken(TargetNames& names) {
    names.markTaken(folder, name, counter);
    untestedTry = false;
}

int FileInHand::placeCopy(PendingCopy& copy, TargetNames& names) {
    int error = 0;
    while ((error = copy.placeAs(target)) == EEXIST) {
        nameTaken(names);
        nextFreeName(names);
    }
    if (error == 0)
        nameTaken(names);
    return error;
}

FileFailure FileInHand::failure(Operation operation, int error) const {
    const QString tried = operation == Operation::copy     ? u"Cannot copy file to '"_s
                          : operation == Operation::rename ? u"Cannot rename file to '"_s
                                                           : u"Cannot read back the copy at '"_s;
    return FileFailure::fromErrno(source, tried + target + u'\'', source, error);
}

FileFailure FileInHand::changedFailure() const {
    return FileFailure{source, u"File changed while it was being copied"_s, source, QString(), 0};
}

FileFailure FileInHand::damagedFailure() const {
    return FileFailure{source, u"The copy read back from the disk differs from the original, which was kept"_s, target,
                       QString(), 0};
}

FileFailure Staging::failureOf(const FileInHand& file, FileInHand::Operation operation) const {
    if (folderFailure)
        return *folderFailure;
    if (stage == PendingCopy::Stage::changed)
        return file.changedFailure();
    if (stage == PendingCopy::Stage::inUse)
        return FileFailure{file.source, u"File is in use by another run"_s, file.source, QString(), 0};
    return file.failure(operation, error);
}

bool readBackWhole(PendingCopy& copy, const FileInHand& file, FileFailure& failure) {
    bool same = false;
    if (const int error = copy.verifyOnDisk(same); error != 0) {
        failure = file.failure(FileInHand::Operation::readBack, error);
        return false;
    }
    if (!same)
        failure = file.damagedFailure();
    return same;
}
