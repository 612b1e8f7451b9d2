/*
 * Runs the command-line program, the tree maker, the checkers and system tools as child processes,
 * and turns what they print or leave on disk into counts, texts and snapshots that a case can
 * compare. Nearly all of them go through run(); peakMemoryKiB() spawns its child itself. A case
 * typically makes a tree, runs the program, then passes the result of check() to lossIn(), or
 * compares two snapshots with difference(). Failures come back as false, -1 or empty values,
 * sometimes with a warning in the log, so the caller has to assert on what it gets.
 */
#include "stress_tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

Outcome run(const QString& program, const QStringList& arguments) {
    return runProgram(program, arguments, 120000);
}

QString cliPath() {
    return qEnvironmentVariable("PLIVRA_CLI", QStringLiteral(PLIVRA_CLI_PATH));
}

Outcome runCli(const QStringList& arguments) {
    return run(cliPath(), arguments);
}

// Without --clear-groups the child would keep root's supplementary groups, which could still open
// files that the case means to deny.
Outcome runCliAsNobody(const QStringList& arguments) {
    return run(u"setpriv"_s,
               QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, cliPath()} + arguments);
}

bool canRunAsNobody() {
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(u"setpriv"_s).isEmpty();
}

bool chownTree(const QString& root) {
    return run(u"chown"_s, {u"-R"_s, u"65534:65534"_s, root}).exitCode == 0;
}

bool makeTree(const QString& folder, int count, int size, int folders, int first, int nameFirst) {
    // The tool takes both numbers, so a negative nameFirst is replaced by first: first 100 alone
    // passes 100 twice, while first 100 with nameFirst 0 makes files whose names repeat those of a
    // tree numbered from 0.
    const Outcome made =
        run(QStringLiteral(PLIVRA_STRESS_TREE_PATH),
            {u"make"_s, folder, QString::number(count), QString::number(size), QString::number(folders),
             QString::number(first), QString::number(nameFirst < 0 ? first : nameFirst)});
    return made.exitCode == 0;
}

namespace {

// "name=number" pairs of a checker's line.
QHash<QString, int> countsOf(const Outcome& checked) {
    QHash<QString, int> counts;
    // "files=40 lost=0" gives 40 under "files" and 0 under "lost"; a repeated name keeps its last
    // number. Output without pairs gives an empty hash, in which value() reads 0 for a name, or
    // the default its caller passes.
    static const QRegularExpression pair(u"(\\w+)=(\\d+)"_s);
    for (const QRegularExpressionMatch& match : pair.globalMatch(QString::fromUtf8(checked.out)))
        counts.insert(match.captured(1), match.captured(2).toInt());
    return counts;
}

QByteArray sha256Of(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be opened gets the digest of no data; the size beside it in the snapshot
    // line still comes from lstat.
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result().toHex();
}

// The snapshot line of `path` (a path relative to the snapshot's root, `relative`).
QByteArray describe(const QByteArray& path, const QByteArray& relative, const struct stat& status, bool withTimes) {
    // In hex, a blank, a line break or an invalid byte in a name cannot break the one-line format:
    // "a b" becomes 612062.
    QByteArray line = relative.toHex() + ' ';
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
        // readlink adds no end mark and tells the length, so the buffer is cut to it; -1 on
        // failure becomes an empty target.
        return line + "link " + target.left(qMax<ssize_t>(size, 0)).toHex();
    }
    if (S_ISDIR(status.st_mode))
        return line + "folder";
    if (S_ISREG(status.st_mode)) {
        line += "file " + QByteArray::number(qint64(status.st_size)) + ' ' + sha256Of(path);
        // The seconds are widened to 64 bits before the multiplication: 1.5 s gives 1500000000.
        if (withTimes)
            line += ' ' + QByteArray::number(qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec);
        return line;
    }
    const char* kind = S_ISFIFO(status.st_mode)   ? "fifo"
                       : S_ISSOCK(status.st_mode) ? "socket"
                       : S_ISCHR(status.st_mode)  ? "chardev"
                       : S_ISBLK(status.st_mode)  ? "blockdev"
                                                  : nullptr;
    if (!kind)
        return line + "other";
    return line + kind + ' ' + QByteArray::number(quint64(status.st_rdev));
}

// Names are bytes here: a name that is not UTF-8 must come out as it is.
void walk(const QByteArray& folder, const QByteArray& relative, const QList<QByteArray>& exclude, bool withTimes,
          QList<QByteArray>& lines) {
    // A folder that cannot be opened adds no lines for its contents; its own line was already
    // added by the level above. For the root this means an empty snapshot.
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        const QByteArray inside = relative.isEmpty() ? name : relative + '/' + name;
        // An exact comparison of bytes, so an excluded path must be written with the same prefix
        // as the root. Skipping the entry here also leaves out what lies below it.
        if (exclude.contains(path))
            continue;
        struct stat status;
        // lstat describes a link itself instead of its target. A link to a folder is therefore not
        // entered, and one to an ancestor cannot make the walk endless. An entry that vanished
        // since readdir is skipped.
        if (::lstat(path.constData(), &status) != 0)
            continue;
        lines.append(describe(path, inside, status, withTimes));
        if (S_ISDIR(status.st_mode))
            walk(path, inside, exclude, withTimes, lines);
    }
    ::closedir(dir);
}

} // namespace

QHash<QString, int> check(const QString& mode, int count, const QString& origin, const QString& destination,
                          const QString& gone, const QString& grown) {
    QStringList arguments{u"check"_s, mode, QString::number(count), origin, destination, gone};
    if (!grown.isEmpty())
        arguments.append(grown);
    const Outcome checked = run(QStringLiteral(PLIVRA_STRESS_TREE_PATH), arguments);
    const QHash<QString, int> counts = countsOf(checked);
    // Only logs the checker's details; the caller decides what counts as a fault, since some cases
    // allow duplicates or leftovers.
    if (counts.value(u"lost"_s) || counts.value(u"damaged"_s) || counts.value(u"duplicates"_s) ||
        counts.value(u"leftover"_s) || counts.value(u"renamed"_s))
        qWarning("%s", checked.err.left(2000).constData());
    return counts;
}

// Two lost files and one duplicate give "lost: 2; duplicates: 1; ". Leftover and renamed files are
// not losses, so cases that care about them compare those counts themselves.
QByteArray lossIn(const QHash<QString, int>& counts) {
    QByteArray loss;
    for (const char* kind : {"lost", "damaged", "duplicates"}) {
        if (const int count = counts.value(QString::fromLatin1(kind)))
            loss += QByteArray(kind) + ": " + QByteArray::number(count) + "; ";
    }
    return loss;
}

bool hasPython() {
    return !QStandardPaths::findExecutable(u"python3"_s).isEmpty();
}

QHash<QString, int> reportCheck(const QString& mode, const QString& destination, const QString& before,
                                const QStringList& reports) {
    const Outcome checked =
        run(u"python3"_s, QStringList{QStringLiteral(PLIVRA_REPORT_CHECK_PATH), mode, destination, before} + reports);
    const QHash<QString, int> counts = countsOf(checked);
    // The default of -1 makes a checker that printed no mismatch count warn as well, instead of
    // passing for zero mismatches.
    if (counts.value(u"mismatches"_s, -1) != 0)
        qWarning("report check: %s%s", checked.out.constData(), checked.err.left(2000).constData());
    return counts;
}

QHash<QString, int> tamper(const QStringList& arguments) {
    const Outcome tampered = run(u"python3"_s, QStringList{QStringLiteral(PLIVRA_UNDO_TAMPER_PATH)} + arguments);
    if (tampered.exitCode != 0)
        qWarning("undo_tamper.py: %s", tampered.err.left(2000).constData());
    return countsOf(tampered);
}

QByteArray snapshot(const QString& folder, const QStringList& exclude, bool withTimes) {
    QList<QByteArray> excluded;
    // cleanPath drops a trailing slash and "..", so that these paths can equal the ones walk()
    // builds.
    for (const QString& path : exclude)
        excluded.append(QFile::encodeName(QDir::cleanPath(path)));
    QList<QByteArray> lines;
    walk(QFile::encodeName(QDir::cleanPath(folder)), {}, excluded, withTimes, lines);
    // readdir gives no fixed order; sorting makes snapshots of the same tree equal.
    std::sort(lines.begin(), lines.end());
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + '\n';
    return text;
}

// Compares whole lines, so a file whose content changed appears in both lists: its new line in the
// first, its old one in the second. The empty piece after the final line break is skipped.
QPair<QList<QByteArray>, QList<QByteArray>> difference(const QByteArray& before, const QByteArray& after) {
    const QList<QByteArray> old = before.split('\n');
    const QList<QByteArray> now = after.split('\n');
    QList<QByteArray> added, gone;
    for (const QByteArray& line : now)
        if (!line.isEmpty() && !old.contains(line))
            added.append(line);
    for (const QByteArray& line : old)
        if (!line.isEmpty() && !now.contains(line))
            gone.append(line);
    return {added, gone};
}

QByteArray readable(const QList<QByteArray>& lines) {
    QByteArray text;
    // Ten lines at most keep a message short. Hex holds no blank, so the first blank ends the
    // path: "612062 folder" becomes "a b folder".
    for (const QByteArray& line : lines.mid(0, 10)) {
        const qsizetype blank = line.indexOf(' ');
        text += QByteArray::fromHex(line.left(blank)) + line.mid(blank) + '\n';
    }
    return text;
}

QStringList resolvingLinks(const QString& folder) {
    QStringList links;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // exists() follows the link, so a dangling one is dropped here.
        if (info.isSymLink() && info.exists())
            links.append(info.filePath());
    }
    links.sort();
    return links;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns the path so that the call can stand directly in the list of reports for reportCheck().
QString keepReport(const QString& path, const Outcome& outcome) {
    writeFile(path, outcome.out);
    return path;
}

int placementCount(const QByteArray& json) {
    // Output that is not JSON, or has no such array, counts as 0.
    return int(QJsonDocument::fromJson(json).object().value(u"placements"_s).toArray().size());
}

int placementsThatMoved(const QByteArray& json) {
    int moved = 0;
    const QJsonArray placements = QJsonDocument::fromJson(json).object().value(u"placements"_s).toArray();
    for (const QJsonValue& placement : placements)
        moved += placement.toObject().value(u"source"_s) != placement.toObject().value(u"target"_s);
    return moved;
}

QStringList failureTexts(const QByteArray& json) {
    QStringList texts;
    const QJsonArray failures = QJsonDocument::fromJson(json).object().value(u"failures"_s).toArray();
    for (const QJsonValue& failure : failures)
        texts.append(failure.toObject().value(u"text"_s).toString());
    return texts;
}

UndoSteps undoStepsOf(const QByteArray& json) {
    UndoSteps steps;
    const QJsonArray array = QJsonDocument::fromJson(json).object().value(u"steps"_s).toArray();
    for (const QJsonValue& value : array) {
        const QJsonObject step = value.toObject();
        // Steps on folders are left out so that undone and kept can be compared with a number of
        // files.
        if (step.value(u"action"_s).toString() == u"folderMade"_s)
            continue;
        if (step.value(u"undone"_s).toBool()) {
            ++steps.undone;
        } else {
            ++steps.kept;
            steps.reasons.append(step.value(u"target"_s).toString() + u": "_s + step.value(u"reason"_s).toString());
        }
    }
    return steps;
}

ScratchDir::ScratchDir()
    : m_dir(QDir::currentPath() + u"/stress-XXXXXX"_s) {}

ScratchDir::~ScratchDir() {
    if (m_dir.isValid()) {
        // Permissions come first: without them rm, when not run as root, could not empty a closed
        // folder. This body runs before the destructor of m_dir, which then finds the folder gone.
        run(u"chmod"_s, {u"-R"_s, u"u+rwx"_s, m_dir.path()});
        run(u"rm"_s, {u"-rf"_s, m_dir.path()});
    }
}

qint64 peakMemoryKiB(const QString& program, const QStringList& arguments) {
    // QProcess cannot tell a child's peak memory; wait4 can.
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.append(QFile::encodeName(argument));
    std::vector<char*> argv;
    // These pointers lead into the arrays of words, which must stay unchanged until the spawn.
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Does not search PATH, so program must be a path. Errors come back as the return value.
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // Waits without a time limit, unlike run(). A child ended by a signal or with a code other
    // than 0 gives -1, as its peak would not be that of a whole run.
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // Linux gives this value in KiB.
    return usage.ru_maxrss;
}
