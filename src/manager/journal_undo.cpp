/*
 * Reads a journal into a list of handled files and reverses them from the last to the first.
 * read() keeps the lines fileOf() understands and counts the rest; run() walks the list backwards
 * and gives each entry to undo(), which checks the disk and then acts by the kind of action. Going
 * backwards empties a date folder before the line that made it is reached. A step that cannot be
 * done is reported with its reason and the walk goes on. A dry run takes the same path but notes
 * its changes in a Simulation, which later steps consult in place of the disk.
 */
#include "journal_undo.h"

#include "content_digest.h"
#include "date_layout.h"
#include "file_placement.h"
#include "identical_copy.h"
#include "native_path.h"
#include "run_journal.h"
#include "target_names.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Action = HandledFile::Action;

// Compares with the names RunJournal writes, so they are spelled in one place. An action missing
// from this list makes its lines count as unreadable.
std::optional<Action> actionOf(const QString& name) {
    for (const Action action : {Action::folderMade, Action::copied, Action::moved, Action::movedAcrossDevices,
                                Action::alreadyThere, Action::originRemoved}) {
        if (name == RunJournal::actionName(action))
            return action;
    }
    return std::nullopt;
}

// A line is usable when it is a JSON object with a known action and a target, and, except for a
// folder, a source. Other missing members become empty or 0.
std::optional<HandledFile> fileOf(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<Action> action = actionOf(object.value(u"action").toString());
    if (!action || object.value(u"target").toString().isEmpty())
        return std::nullopt;
    HandledFile file;
    file.action = *action;
    file.source = object.value(u"source").toString();
    file.target = object.value(u"target").toString();
    // JSON numbers arrive as doubles, which are exact for sizes up to 2^53 bytes.
    file.size = qint64(object.value(u"size").toDouble());
    // A missing or unreadable time becomes an invalid one, and unchangedSince() then compares the
    // size alone.
    file.modified = QDateTime::fromString(object.value(u"modified").toString(), Qt::ISODateWithMs);
    file.digest = object.value(u"digest").toString();
    if (file.action != Action::folderMade && file.source.isEmpty())
        return std::nullopt;
    return file;
}

// lstat describes a link itself, so a link put in a file's place is not taken for a regular file.
bool statusOf(const QString& path, struct stat& status) {
    return ::lstat(nativePath(path).constData(), &status) == 0;
}

// Whether the regular file at `path` still has the size and modification time the run wrote down.
bool unchangedSince(const HandledFile& file, const QString& path) {
    struct stat status;
    if (!statusOf(path, status) || !S_ISREG(status.st_mode) || status.st_size != file.size)
        return false;
    if (!file.modified.isValid())
        return true;
    // The journal keeps milliseconds, so the finer part is cut off before comparing: 5 s and
    // 123456789 ns give 5123.
    const qint64 milliseconds = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return milliseconds == file.modified.toMSecsSinceEpoch();
}

// Makes the folders up to `folder`, as the origin had them.
int makeFolders(const QString& folder) {
    // Ends the recursion at the nearest folder that exists: with only "/a" there, "/a/b/c" makes
    // "/a/b" first, then itself.
    if (entryExists(folder))
        return 0;
    if (const int error = makeFolders(TargetNames::parentFolder(folder)); error != 0)
        return error;
    // EEXIST counts as success, as something else may have made the folder since the check above.
    return ::mkdir(nativePath(folder).constData(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

QString systemReason(const QString& what, int error) {
    return what + u" ("_s + QString::fromLocal8Bit(::strerror(error)) + u')';
}

// Copies `from` to the free name `to`, with its times and (where allowed) owner, written to the disk
// and read back against the digest taken while copying. Gives an empty text or the reason it failed.
QString copyBack(const QString& from, const QString& to) {
    int error = 0;
    PendingCopy::Stage stage = PendingCopy::Stage::source;
    // The copy is prepared in the folder of `to` but gets that name only in placeAs(), after the
    // read-back, so a copy that fails earlier never appears under it.
    const auto copy = PendingCopy::start(from, TargetNames::parentFolder(to), error, stage, CopyStaging::automatic,
                                         SourceLock::exclusive, CopyCheck::digest);
    if (!copy)
        return stage == PendingCopy::Stage::changed ? u"The file changed while it was being copied back"_s
                                                    : systemReason(u"Cannot copy the file back"_s, error);
    copy->takeSourceOwner();
    bool accessFailed = false;
    // The times come from the file being copied, not from the journal, which keeps only
    // milliseconds. They are set before the flush.
    error = copy->setTimes(copy->sourceStatus().st_mtim, copy->sourceStatus().st_atim, accessFailed);
    if (error == 0)
        error = copy->flush();
    if (error != 0)
        return systemReason(u"Cannot copy the file back"_s, error);
    bool same = false;
    if ((error = copy->verifyOnDisk(same)) != 0)
        return systemReason(u"Cannot read back the copy"_s, error);
    if (!same)
        return u"The copy read back from the disk differs from the file, which was kept"_s;
    // undo() found the name free, but it may have been taken while the bytes were copied.
    if ((error = copy->placeAs(to)) == EEXIST)
        return u"The way back is taken by another file"_s;
    // The new name must be on the disk before the caller deletes the other file, or a power loss
    // could take both. When this fails the caller gets a reason and deletes nothing.
    if (error == 0)
        error = syncFolder(TargetNames::parentFolder(to));
    return error == 0 ? QString() : systemReason(u"Cannot copy the file back"_s, error);
}

} // namespace

std::optional<JournalUndo> JournalUndo::read(const QString& path, int& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.error() == QFileDevice::OpenError && !file.exists() ? ENOENT : EACCES;
        return std::nullopt;
    }
    error = 0;
    JournalUndo undo;
    while (!file.atEnd()) {
        // Trimming takes off the line feed; blank lines are skipped without being counted as
        // unreadable.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (std::optional<HandledFile> handled = fileOf(line))
            undo.m_files.append(*handled);
        else
            ++undo.m_unreadableLines;
    }
    return undo;
}

bool JournalUndo::Simulation::exists(const QString& path) const {
    // `gone` is asked first and wins over both other sources, so a path that is filled again must
    // be taken out of it, as undo() does for a file brought back.
    if (gone.contains(path))
        return false;
    return bytesFrom.contains(path) || entryExists(path);
}

bool JournalUndo::run(bool dryRun, const std::function<void(const Step&)>& onStep) const {
    Simulation simulation; // stays empty outside a dry run
    bool all = true;
    for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
        const HandledFile& file = m_files.at(i);
        if (file.action == Action::alreadyThere)
            continue; // the run changed nothing for it
        const Step step = undo(file, dryRun, simulation);
        // A date folder that stays holds files of others: that is no failure of the undo.
        all = all && (step.done || file.action == Action::folderMade);
        if (onStep)
            onStep(step);
    }
    return all;
}

JournalUndo::Step JournalUndo::undo(const HandledFile& file, bool dryRun, Simulation& simulation) const {
    Step step{file, false, QString()};
    // Ends a step as not done, with its reason; `done` is still false wherever this is called.
    const auto kept = [&step](const QString& reason) {
        step.reason = reason;
        return step;
    };
    switch (file.action) {
    case Action::alreadyThere:
        step.done = true;
        return step;
    case Action::folderMade: {
        struct stat status;
        if (!statusOf(file.target, status))
            return kept(u"The folder is gone already"_s);
        if (dryRun) {
            step.done = true;
            return step;
        }
        // rmdir refuses a folder that holds anything, so no look inside is needed beforehand.
        step.done = ::rmdir(nativePath(file.target).constData()) == 0;
        return step.done ? step : kept(u"The folder is not empty"_s);
    }
    case Action::copied: {
        if (!simulation.exists(file.target))
            return kept(u"The copy is gone already"_s);
        // Removed only while the origin still holds the same bytes: otherwise the copy may be the
        // only one left of them.
        if (!simulation.exists(file.source))
            return kept(u"The original is gone: the copy is kept"_s);
        // In a dry run the original may be back only on paper: if an earlier step would have
        // returned D/x to O/x, the bytes of O/x are still read from D/x.
        if (!IdenticalCopy::sameContent(simulation.bytesOf(file.source), simulation.bytesOf(file.target)))
            return kept(u"The copy differs from the original now: it is kept"_s);
        if (dryRun) {
            simulation.gone.insert(file.target);
        } else {
            if (const int error = removeFile(file.target); error != 0)
                return kept(systemReason(u"Cannot delete the copy"_s, error));
        }
        step.done = true;
        return step;
    }
    case Action::moved:
    case Action::movedAcrossDevices:
    case Action::originRemoved: {
        // The path on the real disk that holds the target's bytes; outside a dry run it is the
        // target itself.
        const QString bytes = simulation.bytesOf(file.target);
        if (!simulation.exists(file.target) || !unchangedSince(file, bytes))
            return kept(simulation.exists(file.target) ? u"The file changed after the run: it is kept"_s
                                                       : u"The file is gone from the destination"_s);
        // The digest needs the whole file read, so it comes after the quick check of size and
        // time, and catches new content that kept both. Lines without a digest rest on that quick
        // check.
        if (!file.digest.isEmpty()) {
            int error = 0;
            if (ContentDigest::ofFile(bytes, error) != file.digest)
                return kept(u"The file changed after the run: it is kept"_s);
        }
        if (simulation.exists(file.source))
            return kept(u"The way back is taken by another file"_s);
        if (dryRun) {
            // Stores the path that really holds the bytes, not the target's name, so one lookup is
            // enough for later steps.
            simulation.bytesFrom.insert(file.source, bytes);
            simulation.gone.remove(file.source);
            // An originRemoved step leaves the target in place, so later steps must still find it.
            if (file.action != Action::originRemoved)
                simulation.gone.insert(file.target);
            step.done = true;
            return step;
        }
        // Made only after the checks above, so that a step they refuse leaves no new folders in
        // the origin.
        if (const int error = makeFolders(TargetNames::parentFolder(file.source)); error != 0)
            return kept(systemReason(u"Cannot make the origin folder again"_s, error));
        if (file.action == Action::moved) {
            // The rename itself refuses a taken name, which covers a file that appeared after the
            // check above.
            const int error = renameNoReplace(file.target, file.source);
            if (error == EEXIST)
                return kept(u"The way back is taken by another file"_s);
            // EXDEV means origin and destination are on different file systems now, though the run
            // could rename between them: the step goes on to copyBack() below.
            if (error != 0 && error != EXDEV)
                return kept(systemReason(u"Cannot move the file back"_s, error));
            if (error == 0) {
                step.done = true;
                return step;
            }
        }
        if (const QString reason = copyBack(file.target, file.source); !reason.isEmpty())
            return kept(reason);
        // The destination held the file before the run when the run removed only the origin.
        if (file.action != Action::originRemoved) {
            // Reached only after copyBack() has checked and placed the copy. If the deletion
            // fails, the file stands in both places and the step counts as not done.
            if (const int error = removeFile(file.target); error != 0)
                return kept(
                    systemReason(u"The file was copied back, but cannot be deleted from the destination"_s, error));
        }
        step.done = true;
        return step;
    }
    }
    return step;
}
