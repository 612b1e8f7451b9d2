// The real plivra-cli under trouble: killed mid-run (and run again until it converges), out of space, without
// permission, given names no one expects, run twice at once, fed files still being written, links out of the origin,
// special files, a destination inside the origin and an exFAT destination; undone through links planted after the
// run, or from a journal with hostile lines. Afterwards every file must exist, whole, at
// its origin or at its target, every file that was not placed must be reported, and what the run said (--json) must
// match the disk. The trees come from plivra_stress_tree, whose files carry their own index, so the check goes by
// content and catches partial or mixed files; the reports are compared with the disk by stress/report_check.py, the
// same check scripts/stress uses.
#include "program_run.h"
#include "small_disk.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
using Outcome = ProgramOutcome;

Outcome run(const QString& program, const QStringList& arguments) {
    return runProgram(program, arguments, 120000);
}

Outcome runCli(const QStringList& arguments) {
    return run(QStringLiteral(PLIVRA_CLI_PATH), arguments);
}

// plivra-cli as the unprivileged user 65534.
Outcome runCliAsNobody(const QStringList& arguments) {
    return run(u"setpriv"_s, QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                                         QStringLiteral(PLIVRA_CLI_PATH)} +
                                 arguments);
}

// COUNT files numbered from FIRST; their names (and dates) numbered from NAMEFIRST.
bool makeTree(const QString& folder, int count, int size, int folders, int first = 0, int nameFirst = -1) {
    const Outcome made =
        run(QStringLiteral(PLIVRA_STRESS_TREE_PATH),
            {u"make"_s, folder, QString::number(count), QString::number(size), QString::number(folders),
             QString::number(first), QString::number(nameFirst < 0 ? first : nameFirst)});
    return made.exitCode == 0;
}

// "name=number" pairs of a checker's line.
QHash<QString, int> countsOf(const Outcome& checked) {
    QHash<QString, int> counts;
    static const QRegularExpression pair(u"(\\w+)=(\\d+)"_s);
    for (const QRegularExpressionMatch& match : pair.globalMatch(QString::fromUtf8(checked.out)))
        counts.insert(match.captured(1), match.captured(2).toInt());
    return counts;
}

// The checker's counts: files, lost, damaged, duplicates, renamed, leftover, origin, destination.
// `gone`: a file of indices not looked for; `grown`: a file of "INDEX BYTES" appended during the run.
QHash<QString, int> check(const QString& mode, int count, const QString& origin, const QString& destination,
                          const QString& gone = u"-"_s, const QString& grown = QString()) {
    QStringList arguments{u"check"_s, mode, QString::number(count), origin, destination, gone};
    if (!grown.isEmpty())
        arguments.append(grown);
    const Outcome checked = run(QStringLiteral(PLIVRA_STRESS_TREE_PATH), arguments);
    const QHash<QString, int> counts = countsOf(checked);
    if (counts.value(u"lost"_s) || counts.value(u"damaged"_s) || counts.value(u"duplicates"_s) ||
        counts.value(u"leftover"_s) || counts.value(u"renamed"_s))
        qWarning("%s", checked.err.left(2000).constData());
    return counts;
}

bool hasPython() {
    return !QStandardPaths::findExecutable(u"python3"_s).isEmpty();
}

// What the runs' reports say against the disk: reports, placed, failed, mismatches (report_check.py).
QHash<QString, int> reportCheck(const QString& mode, const QString& destination, const QString& before,
                                const QStringList& reports) {
    const Outcome checked =
        run(u"python3"_s,
            QStringList{QStringLiteral(PLIVRA_REPORT_CHECK_PATH), u"check"_s, mode, destination, before} + reports);
    const QHash<QString, int> counts = countsOf(checked);
    if (counts.value(u"mismatches"_s, -1) != 0)
        qWarning("report check: %s%s", checked.out.constData(), checked.err.left(2000).constData());
    return counts;
}

// Every entry under `folder` (not following links) with its type, link target and content digest,
// leaving out `exclude`.
QByteArray snapshot(const QString& folder, const QStringList& exclude = {}) {
    return run(u"python3"_s, QStringList{QStringLiteral(PLIVRA_REPORT_CHECK_PATH), u"snapshot"_s, folder} + exclude)
        .out;
}

// stress/undo_tamper.py ARGUMENTS: what it did to the trees or the journal, as "name=number" pairs.
QHash<QString, int> tamper(const QStringList& arguments) {
    const Outcome tampered = run(u"python3"_s, QStringList{QStringLiteral(PLIVRA_UNDO_TAMPER_PATH)} + arguments);
    if (tampered.exitCode != 0)
        qWarning("undo_tamper.py: %s", tampered.err.left(2000).constData());
    return countsOf(tampered);
}

// The steps of an undo's --json report on files (not date folders): how many were undone and how
// many kept, with the reasons of those kept.
struct UndoSteps {
    int undone = 0;
    int kept = 0;
    QStringList reasons;
};

UndoSteps undoStepsOf(const QByteArray& json) {
    UndoSteps steps;
    const QJsonArray array = QJsonDocument::fromJson(json).object().value(u"steps"_s).toArray();
    for (const QJsonValue& value : array) {
        const QJsonObject step = value.toObject();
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

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The JSON a run printed, kept in a file for report_check.py.
QString keepReport(const QString& path, const Outcome& outcome) {
    writeFile(path, outcome.out);
    return path;
}

int placementCount(const QByteArray& json) {
    return int(QJsonDocument::fromJson(json).object().value(u"placements"_s).toArray().size());
}

// How many placements of a run's report name a target other than their source: those that changed the disk.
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

// A temporary folder removed by rm, which also removes names that are not valid UTF-8 and folders
// left without permissions.
class ScratchDir final {
public:
    ScratchDir()
        : m_dir(QDir::currentPath() + u"/stress-XXXXXX"_s) {}
    ~ScratchDir() {
        if (m_dir.isValid()) {
            run(u"chmod"_s, {u"-R"_s, u"u+rwx"_s, m_dir.path()});
            run(u"rm"_s, {u"-rf"_s, m_dir.path()});
        }
    }
    Q_DISABLE_COPY_MOVE(ScratchDir)
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// exFAT through exfat-fuse on a loop device, mounted for the life of this object; why() says what
// was missing when isMounted() is false.
class ExfatDisk final {
public:
    ExfatDisk(const QString& image, const QString& folder)
        : m_folder(folder) {
        if (QStandardPaths::findExecutable(u"mount.exfat-fuse"_s).isEmpty() ||
            QStandardPaths::findExecutable(u"mkfs.exfat"_s).isEmpty() || !QFileInfo::exists(u"/dev/fuse"_s)) {
            m_why = u"needs exfat-fuse, exfatprogs and /dev/fuse"_s;
            return;
        }
        QDir().mkpath(folder);
        if (run(u"truncate"_s, {u"-s"_s, u"256M"_s, image}).exitCode != 0) {
            m_why = u"cannot make the image"_s;
            return;
        }
        const Outcome loop = run(u"losetup"_s, {u"-f"_s, u"--show"_s, image});
        if (loop.exitCode != 0) {
            m_why = u"no loop device (needs root)"_s;
            return;
        }
        m_loop = QString::fromUtf8(loop.out.trimmed());
        if (run(u"mkfs.exfat"_s, {m_loop}).exitCode != 0 ||
            run(u"mount.exfat-fuse"_s, {m_loop, folder}).exitCode != 0) {
            m_why = u"exfat-fuse could not mount the image"_s;
            return;
        }
        m_mounted = true;
    }
    ~ExfatDisk() {
        if (m_mounted)
            run(u"umount"_s, {m_folder});
        if (!m_loop.isEmpty())
            run(u"losetup"_s, {u"-d"_s, m_loop});
    }
    Q_DISABLE_COPY_MOVE(ExfatDisk)
    bool isMounted() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QString m_folder;
    QString m_loop;
    QString m_why;
    bool m_mounted = false;
};

// Appends 16 KiB of 'W' to each of `paths` in turn, about every 5 ms, until stopped or every file is
// gone; then tells how many bytes each got, as "INDEX BYTES" lines with the index of its header.
class AppendingWriter final {
public:
    explicit AppendingWriter(const QStringList& paths) {
        for (const QString& path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                m_files.push_back({QFile::encodeName(path), file.read(64).split(' ').value(1).toInt(), 0});
        }
        m_thread = std::thread([this] { work(); });
    }
    ~AppendingWriter() { stop(); }
    Q_DISABLE_COPY_MOVE(AppendingWriter)

    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    QByteArray grown() const {
        QByteArray lines;
        for (const File& file : m_files)
            lines += QByteArray::number(file.index) + ' ' + QByteArray::number(file.appended) + '\n';
        return lines;
    }
    qint64 total() const {
        qint64 sum = 0;
        for (const File& file : m_files)
            sum += file.appended;
        return sum;
    }

private:
    struct File {
        QByteArray path;
        int index;
        qint64 appended;
    };

    void work() {
        const QByteArray chunk(16384, 'W');
        std::vector<bool> gone(m_files.size(), false);
        while (!m_stop) {
            bool any = false;
            for (size_t i = 0; i < m_files.size(); ++i) {
                if (gone[i])
                    continue;
                const int fd = ::open(m_files[i].path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (fd < 0) {
                    gone[i] = true;
                    continue;
                }
                any = true;
                const ssize_t written = ::write(fd, chunk.constData(), size_t(chunk.size()));
                if (written > 0)
                    m_files[i].appended += written;
                ::close(fd);
            }
            if (!any)
                return;
            QThread::msleep(5);
        }
    }

    std::vector<File> m_files;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};

// The lines of `after` that are not in `before`, and those of `before` that are gone from `after`.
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

// Snapshot lines with their paths decoded, for a message.
QByteArray readable(const QList<QByteArray>& lines) {
    QByteArray text;
    for (const QByteArray& line : lines.mid(0, 10)) {
        const qsizetype blank = line.indexOf(' ');
        text += QByteArray::fromHex(line.left(blank)) + line.mid(blank) + '\n';
    }
    return text;
}

// The links under `folder` whose target exists.
QStringList resolvingLinks(const QString& folder) {
    QStringList links;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() && info.exists())
            links.append(info.filePath());
    }
    links.sort();
    return links;
}

bool chownTree(const QString& root) {
    return run(u"chown"_s, {u"-R"_s, u"65534:65534"_s, root}).exitCode == 0;
}
// What `check` found wrong: files lost, damaged or present twice; empty when every file is there once, whole.
QByteArray lossIn(const QHash<QString, int>& counts) {
    QByteArray loss;
    for (const char* kind : {"lost", "damaged", "duplicates"}) {
        if (const int count = counts.value(QString::fromLatin1(kind)))
            loss += QByteArray(kind) + ": " + QByteArray::number(count) + "; ";
    }
    return loss;
}

} // namespace

class TestStress final : public QObject {
    Q_OBJECT

    struct KillTrial {
        QString origin;
        QString destination;
        QStringList arguments; // the organize command the trial runs
    };

    // Organizes (`mode`: copy or move) a fresh tree of `files` files, from a tmpfs origin when
    // `crossDevice`: once to its end, then killed with SIGKILL at 15, 50 and 85 % of that run's length.
    // After each run `inspect(fraction, trial)` looks at what it left (a fraction below 0 for the run
    // that went to its end).
    static void runKilledAtMoments(const QString& mode, bool crossDevice, int files,
                                   const std::function<void(double, const KillTrial&)>& inspect) {
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        std::unique_ptr<SmallDisk> originDisk;
        if (crossDevice) {
            originDisk = std::make_unique<SmallDisk>(origin, "256m");
            if (!originDisk->isMounted())
                QSKIP("cannot mount a tmpfs here (needs root)");
        }
        QStringList arguments{u"organize"_s, origin, destination};
        if (mode == u"move"_s)
            arguments.append(u"--move"_s);
        const KillTrial trial{origin, destination, arguments};

        qint64 duration = 0;
        for (const double fraction : {-1.0, 0.15, 0.5, 0.85}) {
            QDir(origin).removeRecursively();
            QDir(destination).removeRecursively();
            QDir().mkpath(origin);
            QDir().mkpath(destination);
            QVERIFY(makeTree(origin, files, 64, 50));
            QProcess process;
            QElapsedTimer timer;
            timer.start();
            process.start(QStringLiteral(PLIVRA_CLI_PATH), arguments);
            QVERIFY(process.waitForStarted());
            if (fraction < 0) {
                QVERIFY(process.waitForFinished(120000));
                QCOMPARE(process.exitCode(), 0);
                duration = timer.elapsed();
            } else {
                QThread::msleep(qMax<qint64>(1, qint64(double(duration) * fraction)));
                process.kill();
                process.waitForFinished();
            }
            inspect(fraction, trial);
            if (QTest::currentTestFailed())
                return;
        }
    }

private slots:
    void killedRunLosesNothing_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crossDevice");
        QTest::addColumn<int>("files");
        QTest::newRow("move on one disk") << u"move"_s << false << 2000;
        QTest::newRow("copy on one disk") << u"copy"_s << false << 2000;
        QTest::newRow("move from a tmpfs origin to the disk") << u"move"_s << true << 200;
    }

    // SIGKILL at a few moments of a run: each file is still there exactly once by content (or, for
    // a copy, still in the origin), and no visible name holds a partial file.
    void killedRunLosesNothing() {
        QFETCH(QString, mode);
        QFETCH(bool, crossDevice);
        QFETCH(int, files);
        runKilledAtMoments(mode, crossDevice, files, [&](double fraction, const KillTrial& trial) {
            const QString& origin = trial.origin;
            const QString& destination = trial.destination;
            const QHash<QString, int> counts = check(mode, files, origin, destination);
            QCOMPARE(counts.value(u"files"_s), files);
            QCOMPARE(counts.value(u"lost"_s), 0);
            QCOMPARE(counts.value(u"damaged"_s), 0);
            // Only a kill between the naming of cross-device copies and the removal of their sources
            // may leave files twice, whole: at most one window of them (64 files).
            QVERIFY(counts.value(u"duplicates"_s) <= (crossDevice ? 64 : 0));
            if (fraction < 0)
                QCOMPARE(counts.value(u"destination"_s), files);
        });
    }

    void killedRunThenRerunConverges_data() { killedRunLosesNothing_data(); }

    // A run killed at a few moments and started again with --skip-identical ends with every file
    // exactly once in the destination, whole (a copy: also still in the origin; a move: nothing
    // left there), whatever the kill left behind.
    void killedRunThenRerunConverges() {
        QFETCH(QString, mode);
        QFETCH(bool, crossDevice);
        QFETCH(int, files);
        runKilledAtMoments(mode, crossDevice, files, [&](double fraction, const KillTrial& trial) {
            const QString& origin = trial.origin;
            const QString& destination = trial.destination;
            if (fraction < 0)
                return;
            const Outcome rerun = runCli(trial.arguments + QStringList{u"--skip-identical"_s});
            QCOMPARE(rerun.exitCode, 0);
            const QHash<QString, int> counts = check(mode, files, origin, destination);
            QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
            QCOMPARE(counts.value(u"destination"_s), files);
            QCOMPARE(counts.value(u"origin"_s), mode == u"move"_s ? 0 : files);
        });
    }

    void undoReachesNothingThroughPlantedLinks_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    // After a run with a journal, a date folder is moved into a backup beside both trees with a link
    // to it in its place, and an origin folder is replaced by a link into the backup: undo keeps every
    // step behind a link, undoes every other, changes nothing in the backup, and every file, the run's
    // and the backup's, is still there (once, after a move).
    void undoReachesNothingThroughPlantedLinks() {
        QFETCH(bool, move);
        if (!hasPython())
            QSKIP("needs python3 to plant the links and compare the trees");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.filePath(u"tree"_s);
        const QString origin = base + u"/origin"_s;
        const QString destination = base + u"/destination"_s;
        const QString backup = base + u"/backup"_s;
        const QString journal = dir.filePath(u"journal.jsonl"_s);
        constexpr int files = 100;
        constexpr int backupFiles = 20;
        QVERIFY(makeTree(origin, files, 64, 5));
        QVERIFY(makeTree(backup, backupFiles, 64, 2, files));
        QVERIFY(QDir().mkpath(destination) && QDir().mkpath(dir.filePath(u"empty"_s)));
        QStringList arguments{u"organize"_s, origin, destination, u"--journal"_s, journal};
        if (move)
            arguments.append(u"--move"_s);
        QCOMPARE(runCli(arguments).exitCode, 0);
        const int behind = tamper({u"links"_s, origin, destination, backup, u"5"_s}).value(u"behind"_s);
        QVERIFY(behind > 0);
        const QByteArray outsideBefore = snapshot(base, {origin, destination});

        const Outcome undone = runCli({u"undo"_s, journal, u"--json"_s});

        QCOMPARE(undone.exitCode, 1);
        const auto [added, changed] = difference(outsideBefore, snapshot(base, {origin, destination}));
        QVERIFY2(added.isEmpty() && changed.isEmpty(), readable(added + changed).constData());
        const UndoSteps steps = undoStepsOf(undone.out);
        QCOMPARE(steps.kept, behind);
        QCOMPARE(steps.undone, files - behind);
        // Every file under the trees and the backup, links not followed.
        const QHash<QString, int> counts =
            check(move ? u"move"_s : u"copy"_s, files + backupFiles, base, dir.filePath(u"empty"_s));
        QCOMPARE(counts.value(u"lost"_s), 0);
        QCOMPARE(counts.value(u"damaged"_s), 0);
        if (move)
            QCOMPARE(counts.value(u"duplicates"_s), 0);
    }

    void undoRefusesHostileJournalLines_data() { undoReachesNothingThroughPlantedLinks_data(); }

    // After a run with a journal, hostile lines are written into it: a copied line whose source is its
    // target, the same through "..", lines between files of a backup beside the trees, a moved line from
    // a place outside to a file of the backup, a forged header naming the backup as a run's destination
    // with lines under it, and the run's own lines of one file changed to name it twice. Undo keeps
    // each of them, undoes every other line, changes nothing outside the trees, and loses no file.
    void undoRefusesHostileJournalLines() {
        QFETCH(bool, move);
        if (!hasPython())
            QSKIP("needs python3 to write the lines and compare the trees");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.filePath(u"tree"_s);
        const QString origin = base + u"/origin"_s;
        const QString destination = base + u"/destination"_s;
        const QString backup = base + u"/backup"_s;
        const QString journal = dir.filePath(u"journal.jsonl"_s);
        constexpr int files = 100;
        QVERIFY(makeTree(origin, files, 64, 5));
        QVERIFY(makeTree(backup, 20, 64, 2, files));
        QVERIFY(QDir().mkpath(destination));
        QStringList arguments{u"organize"_s, origin, destination, u"--journal"_s, journal};
        if (move)
            arguments.append(u"--move"_s);
        QCOMPARE(runCli(arguments).exitCode, 0);
        const int hostile = tamper({u"lines"_s, journal, origin, destination, backup}).value(u"hostile"_s);
        QVERIFY(hostile > 0);
        const QByteArray outsideBefore = snapshot(base, {origin, destination});

        const Outcome undone = runCli({u"undo"_s, journal, u"--json"_s});

        QCOMPARE(undone.exitCode, 1);
        const auto [added, changed] = difference(outsideBefore, snapshot(base, {origin, destination}));
        QVERIFY2(added.isEmpty() && changed.isEmpty(), readable(added + changed).constData());
        const UndoSteps steps = undoStepsOf(undone.out);
        QVERIFY2(steps.kept == hostile, qPrintable(steps.reasons.join(u'\n')));
        // The file whose lines were changed stays in the destination; every other goes back.
        QCOMPARE(steps.undone, files - 1);
        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, files, origin, destination);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"destination"_s), 1);
        QCOMPARE(counts.value(u"origin"_s), move ? files - 1 : files);
    }

    void fullDiskPlacesWhatFits_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("cross-device move") << true;
    }

    // 100 files of 512 KiB into 10 MB: what fits is placed, the rest fails for want of space, and
    // nothing partial is left under a target name.
    void fullDiskPlacesWhatFits() {
        QFETCH(bool, move);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        SmallDisk disk(destination, "10m");
        if (!disk.isMounted())
            QSKIP("cannot mount a tmpfs here (needs root)");
        QVERIFY(makeTree(origin, 100, 512 * 1024, 10));

        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        QCOMPARE(outcome.exitCode, 1);
        const QStringList failures = failureTexts(outcome.out);
        for (const QString& text : failures)
            QVERIFY2(text.contains(u"No space left on device"_s), qPrintable(text));

        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, 100, origin, destination);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QVERIFY(counts.value(u"destination"_s) > 0);
        QCOMPARE(counts.value(u"destination"_s) + failures.size(), 100);
        if (!move)
            QCOMPARE(counts.value(u"origin"_s), 100);
    }

    void hostileNamesStayWhole_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    // Spaces, newlines, quotes, leading dashes, non-ASCII, invalid UTF-8 and two colliding 255-byte
    // names: each file is placed under its own name (or its counter name) or fails and stays.
    void hostileNamesStayWhole() {
        QFETCH(bool, move);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        const Outcome made = run(QStringLiteral(PLIVRA_STRESS_TREE_PATH), {u"hostile"_s, origin});
        QCOMPARE(made.exitCode, 0);
        const int files = made.out.trimmed().toInt();
        QVERIFY(files > 0);

        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        QCOMPARE(outcome.exitCode, 1); // the second 255-byte name has no room for a counter
        const QStringList failures = failureTexts(outcome.out);
        QVERIFY(failures.join(u'\n').contains(u"File name too long"_s));

        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, files, origin, destination);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"renamed"_s), 0);
        QCOMPARE(counts.value(u"destination"_s) + failures.size(), files);

        QCOMPARE(failures.size(), 1);
    }

    // As an unprivileged user, a move into a destination it may not write: every file fails with the
    // reason and stays in the origin.
    void unwritableDestinationKeepsEveryFile() {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("needs root and setpriv to run as a second user");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        QVERIFY(makeTree(origin, 40, 64, 4));
        QVERIFY(chownTree(dir.path()));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner | QFile::ExeOwner));
        // The second user must reach the tree through every parent folder.
        for (QDir parent = QFileInfo(dir.path()).absoluteDir(); !parent.isRoot(); parent.cdUp()) {
            if (!(QFileInfo(parent.path()).permissions() & QFile::ExeOther))
                QSKIP("the second user cannot reach the working folder");
        }

        const Outcome outcome = runCliAsNobody({u"organize"_s, origin, destination, u"--move"_s, u"--json"_s});
        QCOMPARE(outcome.exitCode, 1);
        const QStringList failures = failureTexts(outcome.out);
        QCOMPARE(failures.size(), 40);
        for (const QString& text : failures)
            QVERIFY2(text.contains(u"Permission denied"_s), qPrintable(text));
        const QHash<QString, int> counts = check(u"move"_s, 40, origin, destination);
        QCOMPARE(counts.value(u"lost"_s), 0);
        QCOMPARE(counts.value(u"origin"_s), 40);
    }

    // Two cross-device moves of one origin at once: each file ends up once, whole, and only the run
    // that placed it reports it.
    void parallelMovesOfOneOrigin() {
        if (!hasPython())
            QSKIP("needs python3 for the report check");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        SmallDisk originDisk(origin, "256m");
        if (!originDisk.isMounted())
            QSKIP("cannot mount a tmpfs here (needs root)");
        QDir().mkpath(destination);
        const int files = 300;
        QVERIFY(makeTree(origin, files, 4096, 20));

        const QStringList arguments{u"organize"_s, origin, destination, u"--move"_s, u"--json"_s};
        QProcess first, second;
        first.start(QStringLiteral(PLIVRA_CLI_PATH), arguments);
        second.start(QStringLiteral(PLIVRA_CLI_PATH), arguments);
        QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
        const QString report1 =
            keepReport(dir.filePath(u"run1.json"_s), {first.exitCode(), first.readAllStandardOutput(), {}});
        const QString report2 =
            keepReport(dir.filePath(u"run2.json"_s), {second.exitCode(), second.readAllStandardOutput(), {}});

        const QHash<QString, int> counts = check(u"move"_s, files, origin, destination);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"leftover"_s), 0);
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, u"-"_s, {report1, report2});
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
        QCOMPARE(said.value(u"placed"_s), counts.value(u"destination"_s));
    }

    void fileStillBeingWritten_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move across devices") << true;
    }

    // Another program appends to four 8 MiB files while the run copies them: a file that changed
    // during its copy is not placed and keeps every appended byte at the origin; a placed copy is
    // the file as it was, never a mix.
    void fileStillBeingWritten() {
        QFETCH(bool, move);
        if (!hasPython())
            QSKIP("needs python3 for the report check");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        SmallDisk originDisk(origin, "512m");
        if (!originDisk.isMounted())
            QSKIP("cannot mount a tmpfs here (needs root)");
        QDir().mkpath(destination);
        QVERIFY(makeTree(origin, 100, 4096, 10));
        QVERIFY(makeTree(origin + u"/big"_s, 4, 8 << 20, 4, 100));
        QStringList big;
        for (int i = 100; i < 104; ++i)
            big.append(origin + u"/big/d%1/f%2.dat"_s.arg(i % 4).arg(i));

        AppendingWriter writer(big);
        QThread::msleep(200);
        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        writer.stop();
        QVERIFY(writer.total() > 0);
        const QString grown = dir.filePath(u"grown"_s);
        QVERIFY(writeFile(grown, writer.grown()));

        const QString mode = move ? u"move"_s : u"copy"_s;
        const QHash<QString, int> counts = check(mode, 104, origin, destination, u"-"_s, grown);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"leftover"_s), 0);
        const QHash<QString, int> said =
            reportCheck(mode, destination, u"-"_s, {keepReport(dir.filePath(u"run.json"_s), outcome)});
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
        // The small files, which nobody wrote to, are all placed.
        QVERIFY(said.value(u"placed"_s) >= 100);
    }

    // A move whose origin holds links to a folder outside it, to its ancestor (relative and
    // absolute), a dangling link and a link to one of its own files: nothing outside the origin
    // changes, the destination keeps its own files, and no link that resolved is left dangling.
    void linksOutOfTheOrigin() {
        if (!hasPython())
            QSKIP("needs python3 for the report check");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        // The checker's lists stay beside the tree: a move that follows the link to the ancestor would take them.
        const QString base = dir.filePath(u"tree"_s);
        const QString origin = base + u"/origin"_s;
        const QString destination = base + u"/destination"_s;
        QVERIFY(makeTree(origin, 100, 64, 5));
        QVERIFY(makeTree(base + u"/outside"_s, 20, 64, 2, 100));
        QVERIFY(makeTree(destination + u"/kept"_s, 5, 64, 1, 120));
        QVERIFY(makeTree(base + u"/beside"_s, 5, 64, 1, 125));
        QVERIFY(QFile::link(u"../../outside"_s, origin + u"/d0/to-outside"_s));
        QVERIFY(QFile::link(u"../.."_s, origin + u"/d1/to-ancestor"_s));
        QVERIFY(QFile::link(base, origin + u"/d2/to-ancestor-absolute"_s));
        QVERIFY(QFile::link(u"../missing"_s, origin + u"/d3/dangling.dat"_s));
        QVERIFY(QFile::link(u"../d4/f4.dat"_s, origin + u"/d0/to-own-file.dat"_s));
        QByteArray gone;
        for (int i = 100; i < 130; ++i)
            if (i < 120 || i >= 125)
                gone += QByteArray::number(i) + '\n';
        QVERIFY(writeFile(dir.filePath(u"gone"_s), gone));
        const QByteArray outsideBefore = snapshot(base, {origin});
        QVERIFY(writeFile(dir.filePath(u"destination.before"_s), snapshot(destination)));
        const QStringList linksBefore = resolvingLinks(origin);
        QCOMPARE(linksBefore.size(), 4);

        const Outcome outcome =
            runCli({u"organize"_s, origin, destination, u"--move"_s, u"--delete-empty-folders"_s, u"--json"_s});
        QVERIFY2(outcome.exitCode == 0 || outcome.exitCode == 1, outcome.err.constData());

        const auto [added, changed] = difference(outsideBefore, snapshot(base, {origin}));
        QVERIFY2(changed.isEmpty(), readable(changed).constData());
        const QByteArray inDestination = QByteArray("destination/").toHex();
        for (const QByteArray& line : added)
            QVERIFY2(line.startsWith(inDestination), readable({line}).constData());
        QCOMPARE(resolvingLinks(origin), linksBefore);

        const QHash<QString, int> counts = check(u"move"_s, 130, origin, destination, dir.filePath(u"gone"_s));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, dir.filePath(u"destination.before"_s),
                                                     {keepReport(dir.filePath(u"run.json"_s), outcome)});
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
    }

    // A FIFO, a socket and a character device in the origin of a move: not files, so never listed,
    // opened or moved; the regular files beside them are placed.
    void specialFilesAreLeftAlone() {
        if (!hasPython())
            QSKIP("needs python3 for the report check");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        QVERIFY(makeTree(origin, 50, 64, 2));
        const QByteArray fifo = QFile::encodeName(origin + u"/d0/pipe.jpg"_s);
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
        const QByteArray socketPath = QFile::encodeName(origin + u"/d1/socket.jpg"_s);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(listener);
        // The null device: harmless if opened, but a device all the same. Only root may make one.
        const QByteArray device = QFile::encodeName(origin + u"/d1/null.jpg"_s);
        const bool hasDevice = ::mknod(device.constData(), S_IFCHR | 0644, makedev(1, 3)) == 0;
        const QByteArray specialBefore = snapshot(origin);

        const Outcome scan = runCli({u"scan"_s, origin, u"--json"_s});
        QCOMPARE(scan.exitCode, 0);
        for (const char* name : {"pipe.jpg", "socket.jpg", "null.jpg"})
            QVERIFY2(!scan.out.contains(name), name);

        const Outcome outcome = runCli({u"organize"_s, origin, destination, u"--move"_s, u"--json"_s});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(failureTexts(outcome.out).isEmpty());
        struct stat status;
        QVERIFY(::lstat(fifo.constData(), &status) == 0 && S_ISFIFO(status.st_mode));
        QVERIFY(::lstat(socketPath.constData(), &status) == 0 && S_ISSOCK(status.st_mode));
        if (hasDevice)
            QVERIFY(::lstat(device.constData(), &status) == 0 && S_ISCHR(status.st_mode) &&
                    status.st_rdev == makedev(1, 3));
        // Only the special files remain in the origin, as they were.
        const QList<QByteArray> remaining = snapshot(origin).trimmed().split('\n');
        for (const QByteArray& line : remaining)
            QVERIFY2(line.contains(" folder") || specialBefore.contains(line), readable({line}).constData());

        const QHash<QString, int> counts = check(u"move"_s, 50, origin, destination);
        QCOMPARE(counts.value(u"lost"_s), 0);
        QCOMPARE(counts.value(u"damaged"_s), 0);
        QCOMPARE(counts.value(u"destination"_s), 50);
        const QHash<QString, int> said =
            reportCheck(u"move"_s, destination, u"-"_s, {keepReport(dir.filePath(u"run.json"_s), outcome)});
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
        QCOMPARE(said.value(u"placed"_s), 50);
    }

    void destinationInsideTheOriginTwice_data() {
        QTest::addColumn<QString>("destinationName");
        // Files already where they belong are reported in place (source = target) when the second run's
        // catalogue holds them; a destination inside the origin is left out of that catalogue.
        QTest::addColumn<int>("reportedInPlace");
        QTest::newRow("destination inside the origin") << u"origin/sorted"_s << 0;
        QTest::newRow("destination equal to the origin") << u"origin"_s << 200;
    }

    // A move into a destination inside the origin, or equal to it, run twice: the first places
    // every file once, the second changes nothing.
    void destinationInsideTheOriginTwice() {
        QFETCH(QString, destinationName);
        QFETCH(int, reportedInPlace);
        if (!hasPython())
            QSKIP("needs python3 for the report check");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(destinationName);
        QVERIFY(makeTree(origin, 200, 64, 5));
        QDir().mkpath(destination);
        QDir().mkpath(dir.filePath(u"empty"_s));
        const QStringList arguments{u"organize"_s, origin, destination, u"--move"_s, u"--json"_s};

        const Outcome first = runCli(arguments);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(placementCount(first.out), 200);
        const QByteArray afterFirst = snapshot(origin);
        QVERIFY(writeFile(dir.filePath(u"destination.after1"_s), snapshot(destination)));

        const Outcome second = runCli(arguments);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(placementCount(second.out), reportedInPlace);
        QCOMPARE(placementsThatMoved(second.out), 0);
        QVERIFY(failureTexts(second.out).isEmpty());
        const auto [added, changed] = difference(afterFirst, snapshot(origin));
        QVERIFY2(added.isEmpty() && changed.isEmpty(), readable(added + changed).constData());

        // The destination lies in the origin's tree: walk that tree once, with an empty second one.
        const QHash<QString, int> counts = check(u"move"_s, 200, origin, dir.filePath(u"empty"_s));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"renamed"_s), 0);
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, dir.filePath(u"destination.after1"_s),
                                                     {keepReport(dir.filePath(u"run2.json"_s), second)});
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
    }

    // Four moves at once of files with the same names and dates (different contents) into one exFAT
    // destination, where a rename cannot refuse to replace: every file ends up once, whole.
    void parallelMovesIntoExfat() {
        if (!hasPython())
            QSKIP("needs python3 for the report check");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString destination = dir.filePath(u"destination"_s);
        ExfatDisk disk(dir.filePath(u"exfat.img"_s), destination);
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const int files = 50;
        QStringList reports;
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int k = 0; k < 4; ++k)
            QVERIFY(makeTree(dir.filePath(u"origin/o%1"_s.arg(k)), files, 4096, 5, k * files, 0));
        for (int k = 0; k < 4; ++k) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(QStringLiteral(PLIVRA_CLI_PATH), {u"organize"_s, dir.filePath(u"origin/o%1"_s.arg(k)),
                                                                 destination, u"--move"_s, u"--json"_s});
        }
        for (int k = 0; k < 4; ++k) {
            QVERIFY(runs[size_t(k)]->waitForFinished(120000));
            reports.append(keepReport(dir.filePath(u"run%1.json"_s.arg(k)),
                                      {runs[size_t(k)]->exitCode(), runs[size_t(k)]->readAllStandardOutput(), {}}));
        }

        const QHash<QString, int> counts = check(u"move"_s, 4 * files, dir.filePath(u"origin"_s), destination);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"leftover"_s), 0);
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, u"-"_s, reports);
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
        QCOMPARE(said.value(u"placed"_s), counts.value(u"destination"_s));
    }
};

QTEST_GUILESS_MAIN(TestStress)
#include "test_stress.moc"
