/*
 * Builds the lines of a run's journal and appends them to its file. open() checks where the path
 * lies, then what the file already holds, and only then writes and flushes the new run's header,
 * so a caller that gets a journal has its header in place. After that, add() forms lines with
 * lineOf() and hands them to write(), through which all text reaches the file. write() and sync()
 * share m_error: it keeps the first failure and stops later writes, so a caller may check once
 * after several calls.
 */
#include "journal/run_journal.h"

#include "files/file_system.h"
#include "placement/target_names.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The time is given its own offset as a fixed one, since Qt writes a local time without any
// offset: noon at two hours east ends in "12:00:00.000+02:00" and names the same moment in
// whatever zone it is read. An invalid time gives an empty text.
QString isoTime(const QDateTime& time) {
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs) : QString();
}

// The slash is added before comparing so that "/a/bc" does not count as within "/a/b". The folder
// itself counts as within, and an empty folder holds nothing.
bool isWithin(const QString& path, const QString& folder) {
    return !folder.isEmpty() && (path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/'));
}

QString reasonOf(int error) {
    return QString::fromLocal8Bit(::strerror(error));
}

// Whether the start of an existing file is a journal's: its first line is a header of any version.
bool startsAsJournal(const FileHandle& file) {
    char start[32];
    qint64 got = 0;
    return fileSystem::readAt(file, 0, start, sizeof start, got) == 0 && got > 0 &&
           JournalHeader::looksLikeHeader(QByteArrayView(start, got));
}

// The header on the first line of an existing journal; nullopt when that line is no header of this version.
std::optional<JournalHeader> firstHeaderOf(const FileHandle& file) {
    // The first line must end within these 64 KiB: a longer one, or one with no line feed yet,
    // gives nullopt, and open() then refuses the file.
    QByteArray start(64 * 1024, Qt::Uninitialized);
    qint64 got = 0;
    if (fileSystem::readAt(file, 0, start.data(), start.size(), got) != 0 || got <= 0)
        return std::nullopt;
    // Drops the bytes that were never filled, so the search for the line feed sees only what was
    // read.
    start.truncate(got);
    const qsizetype end = start.indexOf('\n');
    return end < 0 ? std::nullopt : JournalHeader::of(QByteArrayView(start).first(end));
}

} // namespace

RunJournal::RunJournal(FileHandle file)
    : m_file(std::move(file)) {}

RunJournal::~RunJournal() = default;

std::unique_ptr<RunJournal> RunJournal::open(const QString& path, const JournalHeader& header, QString& problem) {
    // The journal's folder as the system sees it: a journal named through a link into the origin
    // would be moved as well.
    const QString absolute = journalPath(path);
    int error = 0;
    const QString folder = realFolder(TargetNames::parentFolder(absolute), &error);
    if (folder.isEmpty()) {
        problem = u"the folder of the journal '%1' cannot be opened: %2"_s.arg(path, reasonOf(error));
        return nullptr;
    }
    const QString real =
        folder + (folder.endsWith(u'/') ? u""_s : u"/"_s) + absolute.mid(absolute.lastIndexOf(u'/') + 1);
    // Both spellings are tested: the real path catches a journal reached through a link into the
    // origin, the path as named catches one written beneath the origin though a link there leads
    // elsewhere.
    if (isWithin(real, header.originReal) || isWithin(absolute, header.origin)) {
        problem = u"the journal '%1' lies inside the origin, whose files the run moves or copies: name a "
                  u"file outside '%2'"_s.arg(path, header.origin);
        return nullptr;
    }
    // Opened only after the location test, because opening makes a missing file, and a refused
    // path must not leave a new file in the origin. The checks below read through this handle, so
    // they judge the very file the lines will go to.
    FileHandle file = fileSystem::openToAppend(absolute, error);
    if (!file.isValid()) {
        problem = u"cannot open the journal '%1': %2"_s.arg(path, reasonOf(error));
        return nullptr;
    }
    FileStatus status;
    if (fileSystem::statusOf(file, status) != 0 || !status.isFile()) {
        problem = u"the journal '%1' is not a regular file"_s.arg(path);
        return nullptr;
    }
    // An existing but empty file passes and is used like a new one.
    if (status.size > 0 && !startsAsJournal(file)) {
        problem = u"'%1' exists and is not a journal: it is left as it is; name a new file"_s.arg(path);
        return nullptr;
    }
    // Undo trusts the folders of a journal's first header only: a run of others gets a journal of its own.
    if (status.size > 0) {
        // startsAsJournal() lets a header of any version through; this stricter reading separates
        // a journal of another version from a file that is none, so each gets its own message.
        const std::optional<JournalHeader> first = firstHeaderOf(file);
        if (!first) {
            problem = u"the journal '%1' starts with a header this plivra-cli cannot read: it is left as it is; name "
                      u"a new file"_s.arg(path);
            return nullptr;
        }
        if (!first->namesTheSameFolders(header)) {
            problem = u"the journal '%1' keeps the runs from '%2' into '%3': it is left as it is; name a new file "
                      u"for this origin and destination"_s.arg(path, first->origin, first->destination);
            return nullptr;
        }
    }
    std::unique_ptr<RunJournal> journal(new RunJournal(std::move(file)));
    // Each successful open() adds a header, so a journal used for three runs holds three, each
    // above its run's lines.
    if (journal->write(header.line()) != 0 || journal->sync() != 0) {
        problem = u"cannot write the journal '%1': %2"_s.arg(path, reasonOf(journal->error()));
        return nullptr;
    }
    return journal;
}

QString RunJournal::actionName(HandledFile::Action action) {
    // JournalUndo finds the action of a line by comparing with these names: changing one makes the
    // lines already written under it unreadable.
    switch (action) {
    case HandledFile::Action::folderMade:
        return u"folderMade"_s;
    case HandledFile::Action::copied:
        return u"copied"_s;
    case HandledFile::Action::moved:
        return u"moved"_s;
    case HandledFile::Action::movedAcrossDevices:
        return u"movedAcrossDevices"_s;
    case HandledFile::Action::alreadyThere:
        return u"alreadyThere"_s;
    case HandledFile::Action::originRemoved:
        return u"originRemoved"_s;
    }
    return QString();
}

QByteArray RunJournal::lineOf(const HandledFile& handled) {
    QByteArray line = "{\"action\":\"" + actionName(handled.action).toLatin1() + '"';
    if (handled.action != HandledFile::Action::folderMade) {
        appendJsonMember(line, "source", journalPath(handled.source));
        appendJsonMember(line, "target", journalPath(handled.target));
        line += ",\"size\":" + QByteArray::number(handled.size);
        appendJsonMember(line, "modified", isoTime(handled.modified));
        // Members without a value are left out: no digest, a false flag or a negative time in
        // nanoseconds. A time of 0 is a value and is written.
        if (!handled.digest.isEmpty())
            appendJsonMember(line, "digest", handled.digest);
        if (handled.sourceIsLink)
            line += ",\"link\":true";
        if (handled.intent)
            line += ",\"intent\":true";
        if (handled.modifiedNs >= 0)
            line += ",\"modifiedNs\":" + QByteArray::number(handled.modifiedNs);
        if (handled.targetModifiedNs >= 0)
            line += ",\"targetModifiedNs\":" + QByteArray::number(handled.targetModifiedNs);
    } else {
        appendJsonMember(line, "target", journalPath(handled.target));
    }
    line += '}';
    return line;
}

int RunJournal::add(const HandledFile& handled) {
    return write(lineOf(handled));
}

int RunJournal::add(const QList<HandledFile>& handled) {
    // Without this return, write() would append a blank line. An earlier failure is still given
    // back.
    if (handled.isEmpty())
        return m_error;
    QByteArray lines;
    // Line feeds go between the lines only, as write() adds the last: two files give
    // "first\nsecond" here.
    for (const HandledFile& file : handled)
        lines += (lines.isEmpty() ? QByteArray() : QByteArray("\n")) + lineOf(file);
    return write(lines);
}

int RunJournal::write(const QByteArray& text) {
    // A failed write may have left part of a line, and further text would be joined to it.
    if (m_error != 0)
        return m_error;
    // Written at once: a line is never held in the process, where a kill would lose it.
    const QByteArray line = text + '\n';
    m_error = fileSystem::writeAll(m_file, line.constData(), line.size());
    return m_error;
}

int RunJournal::sync() {
    // A failed flush is kept like a failed write, so nothing is added after it.
    if (m_error == 0) {
        // EINVAL: a file that cannot be flushed at all; its lines are written as far as they can be.
        const int error = fileSystem::flushData(m_file);
        if (error != EINVAL)
            m_error = error;
    }
    return m_error;
}
