#include "journal/journal_undo.h"

#include "dates/date_layout.h"
#include "files/file_system.h"
#include "journal/run_journal.h"
#include "placement/beneath_folder.h"
#include "placement/content_digest.h"
#include "placement/file_placement.h"
#include "placement/identical_copy.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using Action = HandledFile::Action;

std::optional<Action> actionOf(const QString& name) {
    for (const Action action : {Action::folderMade, Action::copied, Action::moved, Action::movedAcrossDevices,
                                Action::alreadyThere, Action::originRemoved}) {
        if (name == RunJournal::actionName(action))
            return action;
    }
    return std::nullopt;
}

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
    file.size = qint64(object.value(u"size").toDouble());
    file.modified = QDateTime::fromString(object.value(u"modified").toString(), Qt::ISODateWithMs);
    file.digest = object.value(u"digest").toString();
    file.sourceIsLink = object.value(u"link").toBool();
    file.intent = object.value(u"intent").toBool();
    file.modifiedNs = object.value(u"modifiedNs").toInteger(-1);
    file.targetModifiedNs = object.value(u"targetModifiedNs").toInteger(-1);
    if (file.action != Action::folderMade && file.source.isEmpty())
        return std::nullopt;
    return file;
}

QString systemReason(const QString& what, int error) {
    return what + u" ("_s + QString::fromLocal8Bit(::strerror(error)) + u')';
}

// The part of `path` below `folder`, or nothing when `path` is not strictly beneath it.
std::optional<QString> below(const QString& path, const QString& folder) {
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return std::nullopt;
    return path.mid(prefix.size());
}

// Why a line does not fit the run of its header, or an empty text when it does: paths as a run
// writes them, a source beneath the origin, a target in a date folder of the destination, and never
// one path for both.
QString misfitOf(const JournalHeader& header, const HandledFile& file) {
    const qsizetype levels = dateFolderNames(header.layout, QDateTime(QDate(2000, 1, 1), QTime(0, 0))).size();
    const auto clean = [](const QString& path) { return path.startsWith(u'/') && QDir::cleanPath(path) == path; };
    const std::optional<QString> target = clean(file.target) ? below(file.target, header.destination) : std::nullopt;
    if (file.action == Action::folderMade) {
        if (!target || target->count(u'/') >= levels)
            return u"The line names a folder outside the date folders of its run's destination: it is left alone"_s;
        return QString();
    }
    // A copy found already there stands anywhere under the destination in a run that looked everywhere.
    const bool foundAnywhere =
        header.skipIdenticalAnywhere && (file.action == Action::alreadyThere || file.action == Action::originRemoved);
    if (!target || (target->count(u'/') != levels && !foundAnywhere))
        return u"The line names a target outside the date folders of its run's destination: it is left alone"_s;
    if (!clean(file.source) || !below(file.source, header.origin))
        return u"The line names a source outside its run's origin: it is left alone"_s;
    if (file.source == file.target)
        return u"The line names one file as both source and target: it is left alone"_s;
    return QString();
}

// The entry at `path` beneath the run's destination or origin, reached without following links.
BeneathEntry entryOf(const JournalHeader& header, const QString& path, bool make, int& error) {
    if (const std::optional<QString> relative = below(path, header.destination))
        return BeneathEntry::open(header.destinationReal, *relative, make, error);
    if (const std::optional<QString> relative = below(path, header.origin))
        return BeneathEntry::open(header.originReal, *relative, make, error);
    error = EINVAL;
    return BeneathEntry();
}

// The status of the entry itself, not of what a link there names; the error number or 0.
int statusOf(const BeneathEntry& entry, FileStatus& status) {
    return fileSystem::statusIn(entry.folder, entry.name, status, fileSystem::Links::leave);
}

FileHandle openFile(const BeneathEntry& entry, bool followLink, int& error) {
    return followLink ? fileSystem::openInFollowingLink(entry.folder, entry.name, error)
                      : fileSystem::openIn(entry.folder, entry.name, fileSystem::Opening::fileToRead, error);
}

bool isLinkOnTheWay(int error) {
    return error == ELOOP || error == ENOTDIR || error == EINVAL;
}

const QString linkOnTheWay = u"A folder on the way is a link or a file now: nothing is done through it"_s;
const QString otherRun =
    u"The line follows a header naming other folders than the journal's first run: it is left alone"_s;

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

timespec timeOf(qint64 nanoseconds) {
    return timespec{time_t(nanoseconds / 1000000000), long(nanoseconds % 1000000000)};
}

// Whether the regular file of `status` still has the size and modification time the run wrote down
// for its source.
bool unchangedSince(const HandledFile& file, const FileStatus& status) {
    if (!status.isFile() || status.size != file.size)
        return false;
    if (file.action == Action::originRemoved && file.targetModifiedNs >= 0)
        return nanoseconds(status.modified) == file.targetModifiedNs;
    if (!file.modified.isValid())
        return true;
    // A copy on FAT or exFAT got the time to the step that file system keeps.
    return keptAsWritten(status.modified, file.modified.toMSecsSinceEpoch());
}

// Whether `entry` still names the file of `status`, just before it goes: 0, the error that kept its
// status from being read, or ENOENT when the name leads to another file now.
int stillNames(const BeneathEntry& entry, const FileStatus& status) {
    FileStatus now;
    const int error = statusOf(entry, now);
    return error != 0 ? error : now.identity == status.identity ? 0 : ENOENT;
}

// Copies the file at `from` to the free name `to`, with its times (or `modified`, when given) and,
// where allowed, its owner, written to the disk and read back against the digest taken while copying.
// Gives an empty text or the reason it failed.
QString copyBack(const BeneathEntry& from, const FileStatus& fromStatus, const BeneathEntry& to, qint64 modified) {
    int error = 0;
    PendingCopy::Stage stage = PendingCopy::Stage::source;
    // Paths through the handles of the folders opened without following links.
    const auto copy = PendingCopy::start(from.heldPath(), to.heldFolder(), error, stage, CopyStaging::automatic,
                                         SourceLock::exclusive, CopyCheck::digest);
    if (!copy)
        return stage == PendingCopy::Stage::changed ? u"The file changed while it was being copied back"_s
                                                    : systemReason(u"Cannot copy the file back"_s, error);
    if (copy->sourceStatus().identity != fromStatus.identity)
        return u"The file changed while it was being copied back"_s;
    copy->takeSourceOwner();
    bool accessFailed = false;
    const timespec time = modified >= 0 ? timeOf(modified) : copy->sourceStatus().modified;
    error = copy->setTimes(time, modified >= 0 ? time : copy->sourceStatus().accessed, accessFailed);
    if (error == 0)
        error = copy->flush();
    if (error != 0)
        return systemReason(u"Cannot copy the file back"_s, error);
    bool same = false;
    if ((error = copy->verifyOnDisk(same)) != 0)
        return systemReason(u"Cannot read back the copy"_s, error);
    if (!same)
        return u"The copy read back from the disk differs from the file, which was kept"_s;
    if ((error = copy->placeAs(to.heldPath())) == EEXIST)
        return u"The way back is taken by another file"_s;
    if (error == 0)
        error = syncFolder(to.heldFolder());
    return error == 0 ? QString() : systemReason(u"Cannot copy the file back"_s, error);
}

} // namespace

std::optional<JournalUndo> JournalUndo::read(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = u"cannot read the journal '%1': %2"_s.arg(path, file.errorString());
        return std::nullopt;
    }
    JournalUndo undo;
    std::optional<qsizetype> header; // none before the first header, or after a damaged one
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (JournalHeader::looksLikeHeader(line)) {
            const std::optional<JournalHeader> read = JournalHeader::of(line);
            header.reset();
            if (read) {
                undo.m_headers.append(*read);
                header = undo.m_headers.size() - 1;
            } else {
                ++undo.m_unreadableLines;
            }
            continue;
        }
        if (undo.m_headers.isEmpty() && undo.m_unreadableLines == 0) {
            problem = u"the journal '%1' has no header line: it was written by an older plivra-cli or by hand, "
                      u"and undo cannot tell which folders it may touch; nothing was changed"_s.arg(path);
            return std::nullopt;
        }
        // The lines of a run whose header cannot be read are not trusted.
        std::optional<HandledFile> handled = header ? fileOf(line) : std::nullopt;
        if (handled)
            undo.m_files.append(Line{*handled, *header});
        else
            ++undo.m_unreadableLines;
    }
    if (undo.m_headers.isEmpty()) {
        problem = u"the journal '%1' holds no header this plivra-cli can read; nothing was changed"_s.arg(path);
        return std::nullopt;
    }
    // An intent followed by another line for the same source was settled by it.
    QSet<QString> settled;
    for (qsizetype i = undo.m_files.size() - 1; i >= 0; --i) {
        const HandledFile& handled = undo.m_files.at(i).file;
        if (handled.action == Action::folderMade)
            continue;
        if (handled.intent && settled.contains(handled.source))
            undo.m_files.removeAt(i);
        else
            settled.insert(handled.source);
    }
    return undo;
}

bool JournalUndo::run(bool dryRun, const std::function<void(const Step&)>& onStep) const {
    Simulation simulation; // stays empty outside a dry run
    bool all = true;
    for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
        const Line& line = m_files.at(i);
        if (line.file.action == Action::alreadyThere)
            continue; // the run changed nothing for it
        const Step step = undo(line, dryRun, simulation);
        // A date folder that stays holds files of others: that is no failure of the undo.
        all = all && (step.done || line.file.action == Action::folderMade);
        if (onStep)
            onStep(step);
    }
    return all;
}

JournalUndo::Step JournalUndo::undo(const Line& line, bool dryRun, Simulation& simulation) const {
    const HandledFile& file = line.file;
    const JournalHeader& header = m_headers.at(line.header);
    // The journal's first header names the folders of its runs; organize adds no run of others.
    Step step{file, false, header.namesTheSameFolders(m_headers.first()) ? misfitOf(header, file) : otherRun};
    if (!step.reason.isEmpty())
        return step;
    switch (file.action) {
    case Action::alreadyThere:
        step.done = true;
        return step;
    case Action::folderMade:
        return undoFolder(line, dryRun);
    case Action::copied:
        return undoCopy(line, dryRun, simulation);
    case Action::moved:
    case Action::movedAcrossDevices:
    case Action::originRemoved:
        return undoFile(line, dryRun, simulation);
    }
    return step;
}

JournalUndo::Step JournalUndo::undoFolder(const Line& line, bool dryRun) const {
    const HandledFile& file = line.file;
    const JournalHeader& header = m_headers.at(line.header);
    Step step{file, false, QString()};
    const auto kept = [&step](const QString& reason) {
        step.reason = reason;
        return step;
    };
    int error = 0;
    const BeneathEntry folder = entryOf(header, file.target, false, error);
    FileStatus status;
    if (folder.folder.isValid())
        error = statusOf(folder, status);
    if (error != 0)
        return kept(isLinkOnTheWay(error) ? linkOnTheWay : u"The folder is gone already"_s);
    if (!status.isFolder())
        return kept(u"The folder is a link or a file now: it is left alone"_s);
    if (!dryRun && fileSystem::removeFolderIn(folder.folder, folder.name) != 0)
        return kept(u"The folder is not empty"_s);
    step.done = true;
    return step;
}

JournalUndo::Step JournalUndo::undoCopy(const Line& line, bool dryRun, Simulation& simulation) const {
    const HandledFile& file = line.file;
    const JournalHeader& header = m_headers.at(line.header);
    Step step{file, false, QString()};
    const auto kept = [&step](const QString& reason) {
        step.reason = reason;
        return step;
    };
    if (simulation.gone.contains(file.target))
        return kept(u"The copy is gone already"_s);
    if (simulation.gone.contains(file.source))
        return kept(u"The original is gone: the copy is kept"_s);
    int error = 0;
    const BeneathEntry target = entryOf(header, file.target, false, error);
    const FileHandle targetFile = target.folder.isValid() ? openFile(target, false, error) : FileHandle();
    if (!targetFile.isValid())
        return kept(isLinkOnTheWay(error) ? linkOnTheWay : u"The copy is gone already"_s);
    // A file that an earlier step of a dry run brings back from this copy holds its bytes.
    const QString sourceBytes = simulation.bytesOf(file.source);
    if (sourceBytes != file.target) {
        const BeneathEntry source = entryOf(header, sourceBytes, false, error);
        // Only a source the run itself read through a link is read through one now, and
        // never when it leads to the copy.
        const FileHandle sourceFile = source.folder.isValid()
                                          ? openFile(source, file.sourceIsLink && sourceBytes == file.source, error)
                                          : FileHandle();
        if (!sourceFile.isValid()) {
            return kept(error == ELOOP          ? u"The original is a link now: the copy is kept"_s
                        : isLinkOnTheWay(error) ? linkOnTheWay
                                                : u"The original is gone: the copy is kept"_s);
        }
        FileStatus sourceStatus;
        FileStatus targetStatus;
        if (fileSystem::statusOf(sourceFile, sourceStatus) == 0 &&
            fileSystem::statusOf(targetFile, targetStatus) == 0 && sourceStatus.identity == targetStatus.identity)
            return kept(u"The original is the copy itself: it is kept"_s);
        if (!IdenticalCopy::sameContent(sourceFile, targetFile))
            return kept(u"The copy differs from the original now: it is kept"_s);
    }
    if (dryRun) {
        simulation.gone.insert(file.target);
    } else {
        FileStatus status;
        if (fileSystem::statusOf(targetFile, status) != 0 || stillNames(target, status) != 0)
            return kept(u"The copy changed while it was compared: it is kept"_s);
        if (const int removeError = fileSystem::removeFileIn(target.folder, target.name); removeError != 0)
            return kept(systemReason(u"Cannot delete the copy"_s, removeError));
    }
    step.done = true;
    return step;
}

JournalUndo::Step JournalUndo::undoFile(const Line& line, bool dryRun, Simulation& simulation) const {
    const HandledFile& file = line.file;
    const JournalHeader& header = m_headers.at(line.header);
    Step step{file, false, QString()};
    const auto kept = [&step](const QString& reason) {
        step.reason = reason;
        return step;
    };
    // The origin as the disk (or a dry run's earlier steps) has it.
    int error = 0;
    bool sourceStands = false;
    FileStatus sourceStatus;
    if (simulation.bytesFrom.contains(file.source)) {
        sourceStands = true;
    } else if (!simulation.gone.contains(file.source)) {
        const BeneathEntry source = entryOf(header, file.source, false, error);
        if (source.folder.isValid())
            error = statusOf(source, sourceStatus);
        if (error != 0 && error != ENOENT)
            return kept(isLinkOnTheWay(error) ? linkOnTheWay : systemReason(u"Cannot look at the origin"_s, error));
        sourceStands = error == 0;
    }
    // The file at the target, whose bytes go back.
    const QString bytes = simulation.bytesOf(file.target);
    BeneathEntry target;
    FileStatus targetStatus;
    error = ENOENT;
    if (!simulation.gone.contains(file.target)) {
        target = entryOf(header, bytes, false, error);
        if (target.folder.isValid())
            error = statusOf(target, targetStatus);
    }
    if (error != 0) {
        if (isLinkOnTheWay(error))
            return kept(linkOnTheWay);
        // An origin that never went (a run killed between its journal line and the move): nothing to undo.
        HandledFile asOrigin = file;
        asOrigin.action = Action::moved;
        if (file.intent && sourceStands && !simulation.bytesFrom.contains(file.source) &&
            unchangedSince(asOrigin, sourceStatus)) {
            step.done = true;
            return step;
        }
        return kept(u"The file is gone from the destination"_s);
    }
    if (!unchangedSince(file, targetStatus))
        return kept(u"The file changed after the run: it is kept"_s);
    if (!file.digest.isEmpty()) {
        const FileHandle digested = openFile(target, false, error);
        if (!digested.isValid() || ContentDigest::ofDescriptor(digested, error) != file.digest)
            return kept(u"The file changed after the run: it is kept"_s);
    }
    if (sourceStands)
        return kept(u"The way back is taken by another file"_s);
    if (dryRun) {
        simulation.bytesFrom.insert(file.source, bytes);
        simulation.gone.remove(file.source);
        if (file.action != Action::originRemoved)
            simulation.gone.insert(file.target);
        step.done = true;
        return step;
    }
    const BeneathEntry source = entryOf(header, file.source, true, error);
    if (!source.folder.isValid())
        return kept(isLinkOnTheWay(error) ? linkOnTheWay
                                          : systemReason(u"Cannot make the origin folder again"_s, error));
    if (file.action == Action::moved) {
        error = fileSystem::renameNoReplaceIn(target.folder, target.name, source.folder, source.name);
        if (error == EEXIST)
            return kept(u"The way back is taken by another file"_s);
        if (error != 0 && error != EXDEV)
            return kept(systemReason(u"Cannot move the file back"_s, error));
        if (error == 0) {
            step.done = true;
            return step;
        }
    }
    // The origin a run removed because the destination held it gets its own time back.
    const qint64 modified = file.action == Action::originRemoved ? file.modifiedNs : -1;
    if (const QString reason = copyBack(target, targetStatus, source, modified); !reason.isEmpty())
        return kept(reason);
    // The destination held the file before the run when the run removed only the origin.
    if (file.action != Action::originRemoved) {
        error = stillNames(target, targetStatus);
        if (error == 0)
            error = fileSystem::removeFileIn(target.folder, target.name);
        if (error != 0)
            return kept(systemReason(u"The file was copied back, but cannot be deleted from the destination"_s, error));
    }
    step.done = true;
    return step;
}
