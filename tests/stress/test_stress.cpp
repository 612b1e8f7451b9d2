// The real plivra-cli under trouble: killed mid-run (and run again until it converges), undone (also through
// links planted after the run, and from a journal with hostile lines), out of space, without permission, with
// an origin that changes under it, given names no one expects, run twice at once, fed files still being
// written, links out of the origin, special files, a destination inside the origin, an exFAT destination and a
// million files. Afterwards every file must exist, whole, at its origin or at its target, every file that was
// not placed must be reported, and what the run said (--json) must match the disk. The trees come from
// plivra_stress_tree, whose files carry their own index, so the check goes by content and catches partial or
// mixed files; the reports are compared with the disk by stress/report_check.py.
//
// Quick by default (CTest); PLIVRA_STRESS_SIZE=full is what scripts/stress runs (stress_size.h). Each case
// leaves one row of the table scripts/stress prints (stress_table.h).
#include "appending_writer.h"
#include "fuse_image_mount.h"
#include "small_disk.h"
#include "stress_size.h"
#include "stress_table.h"
#include "stress_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Skips the case, with the reason in its row of the table.
#define SKIP_CASE(why)                                                                                                 \
    do {                                                                                                               \
        m_row.skipped = (why);                                                                                         \
        QSKIP(qPrintable(m_row.skipped));                                                                              \
    } while (false)

class TestStress final : public QObject {
    Q_OBJECT

    const StressSize& m_size = StressSize::current();
    StressRow m_row;

    struct KillTrial {
        QString origin;
        QString destination;
        QStringList arguments; // the organize command the trial runs
    };

    // The moments of a run's length (fractions) at which the trials kill it: fixed when quick, random
    // (from a seed shown in the log, PLIVRA_STRESS_SEED to repeat it) when full.
    QList<double> killMoments() const {
        if (!m_size.full)
            return {0.15, 0.5, 0.85};
        const quint32 seed = qEnvironmentVariableIsSet("PLIVRA_STRESS_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("PLIVRA_STRESS_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("kill moments from seed %u", seed);
        QRandomGenerator random(seed);
        QList<double> moments;
        for (int i = 0; i < m_size.killTrials; ++i)
            moments.append(random.bounded(1.0));
        return moments;
    }

    // Organizes (`mode`: copy or move) a fresh tree of `files` files, from a tmpfs origin when
    // `crossDevice`: once to its end, then killed with SIGKILL at each of killMoments() of that run's length.
    // After each run `inspect(fraction, trial, report)` looks at what it left (a fraction below 0 for the run
    // that went to its end, whose report it gets).
    void runKilledAtMoments(const QString& mode, bool crossDevice, int files,
                            const std::function<void(double, const KillTrial&, const QByteArray&)>& inspect) {
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        std::unique_ptr<SmallDisk> originDisk;
        if (crossDevice) {
            originDisk = std::make_unique<SmallDisk>(origin, m_size.full ? "2g" : "256m");
            if (!originDisk->isMounted())
                SKIP_CASE(u"cannot mount a tmpfs here (needs root)"_s);
        }
        QStringList arguments{u"organize"_s, origin, destination};
        if (mode == u"move"_s)
            arguments.append(u"--move"_s);
        const KillTrial trial{origin, destination, arguments};

        qint64 duration = 0;
        const QList<double> moments = QList<double>{-1.0} + killMoments();
        m_row.trials = int(moments.size());
        m_row.files = files;
        for (const double fraction : moments) {
            QDir(origin).removeRecursively();
            QDir(destination).removeRecursively();
            QDir().mkpath(origin);
            QDir().mkpath(destination);
            QVERIFY(makeTree(origin, files, 64, m_size.full ? 100 : 50));
            QProcess process;
            QElapsedTimer timer;
            timer.start();
            process.start(cliPath(), fraction < 0 ? arguments + QStringList{u"--json"_s} : arguments);
            QVERIFY(process.waitForStarted());
            QByteArray report;
            if (fraction < 0) {
                QVERIFY(process.waitForFinished(600000));
                QCOMPARE(process.exitCode(), 0);
                duration = timer.elapsed();
                report = process.readAllStandardOutput();
                qInfo("a whole run: %lld ms", duration);
            } else {
                QThread::msleep(qMax<qint64>(1, qint64(double(duration) * fraction)));
                process.kill();
                process.waitForFinished();
            }
            inspect(fraction, trial, report);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Gives the scratch folder to the user 65534; empty, or why a second user cannot work in it here.
    static QString giveToNobody(const ScratchDir& dir) {
        if (!canRunAsNobody())
            return u"needs root and setpriv to run as a second user"_s;
        // The second user must reach the tree through every parent folder.
        for (QDir parent = QFileInfo(dir.path()).absoluteDir(); !parent.isRoot(); parent.cdUp()) {
            if (!(QFileInfo(parent.path()).permissions() & QFile::ExeOther))
                return u"the second user cannot reach the working folder"_s;
        }
        if (!chownTree(dir.path()) ||
            !QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther))
            return u"cannot give the folder to the second user"_s;
        return {};
    }

    // The empty hidden staging-named files directly in `folder`.
    static int emptyMarkersIn(const QString& folder) {
        static const QRegularExpression staging(u"^\\.plivra-\\d+-[A-Za-z0-9]{6}$"_s);
        int markers = 0;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries)
            markers += staging.match(entry.fileName()).hasMatch() && entry.size() == 0;
        return markers;
    }

    static int countOf(const QStringList& texts, const QString& part) { return int(texts.filter(part).size()); }

private slots:
    void init() {
        m_row = {};
        m_row.name = QString::fromLatin1(QTest::currentTestFunction());
        if (const char* tag = QTest::currentDataTag(); tag && *tag)
            m_row.name += u": "_s + QString::fromUtf8(tag);
    }

    void cleanup() { m_row.write(QTest::currentTestFailed()); }

    void killedRunLosesNothing_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crossDevice");
        QTest::addColumn<int>("files");
        QTest::newRow("move on one disk") << u"move"_s << false << StressSize::current().killFiles;
        QTest::newRow("copy on one disk") << u"copy"_s << false << StressSize::current().killFiles;
        QTest::newRow("move from a tmpfs origin to the disk") << u"move"_s << true << StressSize::current().crossFiles;
    }

    // SIGKILL at moments of a run: each file is still there exactly once by content (or, for a copy, still
    // in the origin), and no visible name holds a partial file.
    void killedRunLosesNothing() {
        QFETCH(QString, mode);
        QFETCH(bool, crossDevice);
        QFETCH(int, files);
        int duplicates = 0;
        int leftover = 0;
        runKilledAtMoments(mode, crossDevice, files,
                           [&](double fraction, const KillTrial& trial, const QByteArray& report) {
                               const QHash<QString, int> counts = check(mode, files, trial.origin, trial.destination);
                               m_row.count(counts);
                               duplicates += counts.value(u"duplicates"_s);
                               leftover += counts.value(u"leftover"_s);
                               QCOMPARE(counts.value(u"files"_s), files);
                               QCOMPARE(counts.value(u"lost"_s), 0);
                               QCOMPARE(counts.value(u"damaged"_s), 0);
                               // Only a kill between the naming of cross-device copies and the removal of their sources
                               // may leave files twice, whole: at most one window of them (64 files).
                               QVERIFY(counts.value(u"duplicates"_s) <= (crossDevice ? 64 : 0));
                               if (fraction < 0) {
                                   m_row.addFailed(failureTexts(report).size());
                                   QCOMPARE(counts.value(u"destination"_s), files);
                               }
                           });
        m_row.note(u"duplicates %1, leftover temporaries %2"_s.arg(duplicates).arg(leftover));
    }

    void killedRunThenRerunConverges_data() { killedRunLosesNothing_data(); }

    // A run killed at moments and started again with --skip-identical ends with every file exactly once in
    // the destination, whole (a copy: also still in the origin; a move: nothing left there), whatever the
    // kill left behind.
    void killedRunThenRerunConverges() {
        QFETCH(QString, mode);
        QFETCH(bool, crossDevice);
        QFETCH(int, files);
        m_row.failed = 0;
        runKilledAtMoments(mode, crossDevice, files, [&](double fraction, const KillTrial& trial, const QByteArray&) {
            if (fraction < 0)
                return;
            const Outcome rerun = runCli(trial.arguments + QStringList{u"--skip-identical"_s, u"--json"_s});
            m_row.addFailed(failureTexts(rerun.out).size());
            const QHash<QString, int> counts = check(mode, files, trial.origin, trial.destination);
            m_row.count(counts);
            QCOMPARE(rerun.exitCode, 0);
            QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
            // Also a folder marker (the empty hidden file that tells whether two paths are one folder) that a run
            // killed early left in the destination or origin: the re-run removes it.
            QCOMPARE(emptyMarkersIn(trial.destination) + emptyMarkersIn(trial.origin), 0);
            QCOMPARE(counts.value(u"leftover"_s), 0);
            QCOMPARE(counts.value(u"destination"_s), files);
            QCOMPARE(counts.value(u"origin"_s), mode == u"move"_s ? 0 : files);
        });
        // The first run goes to its end and is not run again.
        --m_row.trials;
    }

    // A marker whose maker was killed (a process that held it locked, as a run holds its folder marker, and
    // then got SIGKILL) goes with the next run; one that a live process holds, as a parallel run holds its
    // own, stays where it is through the run.
    void killedMakersMarkerGoesLiveOneStays() {
        if (QStandardPaths::findExecutable(u"flock"_s).isEmpty())
            SKIP_CASE(u"needs flock (util-linux) to hold a marker's lock"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(origin) && QDir().mkpath(destination));
        QVERIFY(makeTree(origin, 4, 64, 1));
        const QString killed = destination + u"/.plivra-4000001-aB3dE9"_s;
        const QString live = destination + u"/.plivra-4000002-Zz09xy"_s;
        // flock makes the empty file and locks it, as a run makes its marker, and is then killed by the
        // command it runs (which does not inherit the lock): what a run killed in its first moments leaves.
        QProcess killedMaker;
        killedMaker.start(u"flock"_s, {u"-o"_s, killed, u"sh"_s, u"-c"_s, u"kill -KILL $PPID"_s});
        QVERIFY(killedMaker.waitForFinished());
        QCOMPARE(killedMaker.exitStatus(), QProcess::CrashExit);
        // A marker in use, as a parallel run holds its own: the lock on an open file of its own.
        const int liveMarker = ::open(QFile::encodeName(live).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(liveMarker >= 0);
        const auto closeLive = qScopeGuard([liveMarker] { ::close(liveMarker); });
        QCOMPARE(::flock(liveMarker, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(emptyMarkersIn(destination), 2);

        const Outcome outcome = runCli({u"organize"_s, origin, destination, u"--move"_s});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFileInfo::exists(live));
        QCOMPARE(emptyMarkersIn(destination), 1);
        const QHash<QString, int> counts = check(u"move"_s, 4, origin, destination);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"destination"_s), 4);
    }

    void undoPutsBothTreesBack_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crossDevice");
        QTest::newRow("copy") << u"copy"_s << false;
        QTest::newRow("move") << u"move"_s << false;
        QTest::newRow("move from a tmpfs origin to the disk") << u"move"_s << true;
    }

    // A run with a journal, then its undo: the origin is again what it was, by content and modification
    // times, the destination holds only its own files, and no date folder is left.
    void undoPutsBothTreesBack() {
        QFETCH(QString, mode);
        QFETCH(bool, crossDevice);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        std::unique_ptr<SmallDisk> originDisk;
        if (crossDevice) {
            originDisk = std::make_unique<SmallDisk>(origin, "512m");
            if (!originDisk->isMounted())
                SKIP_CASE(u"cannot mount a tmpfs here (needs root)"_s);
        }
        const int files = m_size.undoFiles;
        m_row.files = files;
        QVERIFY(makeTree(origin, files, 64, 100));
        QVERIFY(QDir().mkpath(destination + u"/own"_s));
        QVERIFY(writeFile(destination + u"/own/file.txt"_s, "the destination's own\n"));
        const QByteArray originBefore = snapshot(origin, {}, true);
        const QByteArray destinationBefore = snapshot(destination, {}, true);
        const QString journal = dir.filePath(u"journal.jsonl"_s);
        QStringList arguments{u"organize"_s, origin, destination, u"--journal"_s, journal, u"--json"_s};
        if (mode == u"move"_s)
            arguments << u"--move"_s << u"--delete-empty-folders"_s;
        const Outcome organized = runCli(arguments);
        m_row.addFailed(failureTexts(organized.out).size());
        QCOMPARE(organized.exitCode, 0);

        const Outcome undone = runCli({u"undo"_s, journal, u"--json"_s});
        const UndoSteps steps = undoStepsOf(undone.out);
        m_row.note(u"undone %1, kept by undo %2"_s.arg(steps.undone).arg(steps.kept));
        const auto [addedToOrigin, goneFromOrigin] = difference(originBefore, snapshot(origin, {}, true));
        // Files not back as they were, by content and time.
        for (const QByteArray& line : goneFromOrigin)
            m_row.damaged += line.contains(" file ");
        QCOMPARE(undone.exitCode, 0);
        QVERIFY2(steps.kept == 0, qPrintable(steps.reasons.join(u'\n')));
        QCOMPARE(steps.undone, files);
        QVERIFY2(addedToOrigin.isEmpty() && goneFromOrigin.isEmpty(),
                 readable(addedToOrigin + goneFromOrigin).constData());
        const auto [addedToDestination, goneFromDestination] =
            difference(destinationBefore, snapshot(destination, {}, true));
        QVERIFY2(addedToDestination.isEmpty() && goneFromDestination.isEmpty(),
                 readable(addedToDestination + goneFromDestination).constData());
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
            SKIP_CASE(u"needs python3 to plant the links"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.filePath(u"tree"_s);
        const QString origin = base + u"/origin"_s;
        const QString destination = base + u"/destination"_s;
        const QString backup = base + u"/backup"_s;
        const QString journal = dir.filePath(u"journal.jsonl"_s);
        const int files = m_size.full ? 200 : 100;
        constexpr int backupFiles = 20;
        m_row.files = files;
        QVERIFY(makeTree(origin, files, 64, 5));
        QVERIFY(makeTree(backup, backupFiles, 64, 2, files));
        QVERIFY(QDir().mkpath(destination) && QDir().mkpath(dir.filePath(u"empty"_s)));
        QStringList arguments{u"organize"_s, origin, destination, u"--journal"_s, journal, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome organized = runCli(arguments);
        m_row.addFailed(failureTexts(organized.out).size());
        QCOMPARE(organized.exitCode, 0);
        const int behind = tamper({u"links"_s, origin, destination, backup, u"5"_s}).value(u"behind"_s);
        QVERIFY(behind > 0);
        const QByteArray outsideBefore = snapshot(base, {origin, destination});

        const Outcome undone = runCli({u"undo"_s, journal, u"--json"_s});

        // Every file under the trees and the backup, links not followed.
        const QHash<QString, int> counts =
            check(move ? u"move"_s : u"copy"_s, files + backupFiles, base, dir.filePath(u"empty"_s));
        m_row.count(counts);
        const UndoSteps steps = undoStepsOf(undone.out);
        const auto [added, changed] = difference(outsideBefore, snapshot(base, {origin, destination}));
        m_row.note(u"steps behind the links %1, kept %2, undone %3, entries changed outside the trees %4"_s.arg(behind)
                       .arg(steps.kept)
                       .arg(steps.undone)
                       .arg(added.size() + changed.size()));
        QCOMPARE(undone.exitCode, 1);
        QVERIFY2(added.isEmpty() && changed.isEmpty(), readable(added + changed).constData());
        QCOMPARE(steps.kept, behind);
        QCOMPARE(steps.undone, files - behind);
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
            SKIP_CASE(u"needs python3 to write the lines"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.filePath(u"tree"_s);
        const QString origin = base + u"/origin"_s;
        const QString destination = base + u"/destination"_s;
        const QString backup = base + u"/backup"_s;
        const QString journal = dir.filePath(u"journal.jsonl"_s);
        const int files = m_size.full ? 200 : 100;
        m_row.files = files;
        QVERIFY(makeTree(origin, files, 64, 5));
        QVERIFY(makeTree(backup, 20, 64, 2, files));
        QVERIFY(QDir().mkpath(destination));
        QStringList arguments{u"organize"_s, origin, destination, u"--journal"_s, journal, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome organized = runCli(arguments);
        m_row.addFailed(failureTexts(organized.out).size());
        QCOMPARE(organized.exitCode, 0);
        const int hostile = tamper({u"lines"_s, journal, origin, destination, backup}).value(u"hostile"_s);
        QVERIFY(hostile > 0);
        const QByteArray outsideBefore = snapshot(base, {origin, destination});

        const Outcome undone = runCli({u"undo"_s, journal, u"--json"_s});

        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, files, origin, destination);
        m_row.count(counts);
        const UndoSteps steps = undoStepsOf(undone.out);
        const auto [added, changed] = difference(outsideBefore, snapshot(base, {origin, destination}));
        m_row.note(u"hostile lines %1, kept %2, undone %3, entries changed outside the trees %4"_s.arg(hostile)
                       .arg(steps.kept)
                       .arg(steps.undone)
                       .arg(added.size() + changed.size()));
        QCOMPARE(undone.exitCode, 1);
        QVERIFY2(added.isEmpty() && changed.isEmpty(), readable(added + changed).constData());
        QVERIFY2(steps.kept == hostile, qPrintable(steps.reasons.join(u'\n')));
        // The file whose lines were changed stays in the destination; every other goes back.
        QCOMPARE(steps.undone, files - 1);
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
            SKIP_CASE(u"cannot mount a tmpfs here (needs root)"_s);
        m_row.files = 100;
        QVERIFY(makeTree(origin, 100, 512 * 1024, 10));

        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        const QStringList failures = failureTexts(outcome.out);
        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, 100, origin, destination);
        m_row.count(counts);
        m_row.addFailed(failures.size());
        m_row.note(
            u"exit %1, placed %2, failures not 'No space left on device': %3, leftover %4"_s.arg(outcome.exitCode)
                .arg(counts.value(u"destination"_s))
                .arg(failures.size() - countOf(failures, u"No space left on device"_s))
                .arg(counts.value(u"leftover"_s)));
        QCOMPARE(outcome.exitCode, 1);
        for (const QString& text : failures)
            QVERIFY2(text.contains(u"No space left on device"_s), qPrintable(text));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QVERIFY(counts.value(u"destination"_s) > 0);
        QCOMPARE(counts.value(u"destination"_s) + failures.size(), 100);
        if (!move)
            QCOMPARE(counts.value(u"origin"_s), 100);
    }

    // As an unprivileged user, a copy of a tree where 5 of 40 files cannot be read: those 5 fail with
    // the reason and stay, every other is placed.
    void unreadableFilesFailAndStay() {
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        m_row.files = 40;
        QVERIFY(makeTree(origin, 40, 64, 4));
        if (const QString why = giveToNobody(dir); !why.isEmpty())
            SKIP_CASE(why);
        for (const int i : {1, 5, 9, 13, 17})
            QVERIFY(QFile::setPermissions(origin + u"/d1/f%1.dat"_s.arg(i), {}));

        const Outcome outcome = runCliAsNobody({u"organize"_s, origin, destination, u"--json"_s});
        const QStringList failures = failureTexts(outcome.out);
        const QHash<QString, int> counts = check(u"copy"_s, 40, origin, destination);
        m_row.count(counts);
        m_row.addFailed(failures.size());
        m_row.note(u"exit %1, denied %2/5"_s.arg(outcome.exitCode).arg(countOf(failures, u"Permission denied"_s)));
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(failures.size(), 5);
        for (const QString& text : failures)
            QVERIFY2(text.contains(u"Permission denied"_s), qPrintable(text));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"destination"_s), 35);
    }

    // As an unprivileged user, a scan of an origin with a sub-folder it may not read stops with a message
    // naming that folder.
    void unreadableFolderStopsTheScan() {
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        m_row.files = 40;
        QVERIFY(makeTree(origin, 40, 64, 4));
        if (const QString why = giveToNobody(dir); !why.isEmpty())
            SKIP_CASE(why);
        QVERIFY(QFile::setPermissions(origin + u"/d2"_s, {}));

        const Outcome scan = runCliAsNobody({u"scan"_s, origin});
        m_row.note(u"exit %1: %2"_s.arg(scan.exitCode).arg(QString::fromUtf8(scan.err.left(160)).simplified()));
        QVERIFY(QFile::setPermissions(origin + u"/d2"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QHash<QString, int> counts = check(u"copy"_s, 40, origin, dir.filePath(u"destination"_s));
        m_row.count(counts);
        QVERIFY(scan.exitCode != 0);
        QVERIFY2(scan.err.contains("d2"), scan.err.constData());
        QCOMPARE(counts.value(u"lost"_s), 0);
    }

    // As an unprivileged user, a move into a destination it may not write: every file fails with the
    // reason and stays in the origin.
    void unwritableDestinationKeepsEveryFile() {
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        m_row.files = 40;
        QVERIFY(makeTree(origin, 40, 64, 4));
        if (const QString why = giveToNobody(dir); !why.isEmpty())
            SKIP_CASE(why);
        QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner | QFile::ExeOwner));

        const Outcome outcome = runCliAsNobody({u"organize"_s, origin, destination, u"--move"_s, u"--json"_s});
        const QStringList failures = failureTexts(outcome.out);
        const QHash<QString, int> counts = check(u"move"_s, 40, origin, destination);
        m_row.count(counts);
        m_row.addFailed(failures.size());
        m_row.note(u"exit %1, denied %2/40, in the origin %3"_s.arg(outcome.exitCode)
                       .arg(countOf(failures, u"Permission denied"_s))
                       .arg(counts.value(u"origin"_s)));
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(failures.size(), 40);
        for (const QString& text : failures)
            QVERIFY2(text.contains(u"Permission denied"_s), qPrintable(text));
        QCOMPARE(counts.value(u"lost"_s), 0);
        QCOMPARE(counts.value(u"origin"_s), 40);
    }

    // As an unprivileged user, a move across devices from an origin folder whose files it may not remove:
    // their copies are taken back, the files stay, each is reported, and none is left twice.
    void unremovableOriginKeepsTheFile() {
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        SmallDisk originDisk(origin, "64m");
        if (!originDisk.isMounted())
            SKIP_CASE(u"cannot mount a tmpfs here (needs root)"_s);
        QDir().mkpath(destination);
        m_row.files = 40;
        QVERIFY(makeTree(origin, 40, 64, 4));
        if (const QString why = giveToNobody(dir); !why.isEmpty())
            SKIP_CASE(why);
        QVERIFY(QFile::setPermissions(origin + u"/d3"_s,
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

        const Outcome outcome = runCliAsNobody({u"organize"_s, origin, destination, u"--move"_s, u"--json"_s});
        const QStringList failures = failureTexts(outcome.out);
        const QHash<QString, int> counts = check(u"move"_s, 40, origin, destination);
        m_row.count(counts);
        m_row.addFailed(failures.size());
        m_row.note(u"exit %1, denied %2/10, duplicates %3, in the destination %4/30"_s.arg(outcome.exitCode)
                       .arg(countOf(failures, u"Permission denied"_s))
                       .arg(counts.value(u"duplicates"_s))
                       .arg(counts.value(u"destination"_s)));
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(failures.size(), 10);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"destination"_s), 30);
    }

    // Files deleted (a tenth of them, in ten batches) and added (as many again) by others while a move
    // runs: every file that was not deleted ends up once, whole, at its origin or in the destination.
    void originChangingDuringAMove() {
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        const int files = m_size.changeFiles;
        const int extra = files / 10;
        m_row.files = files + extra;
        QVERIFY(makeTree(origin, files, 64, 100));
        QStringList victims;
        for (int i = 3; i < files; i += 10)
            victims.append(origin + u"/d%1/f%2.dat"_s.arg(i % 100).arg(i));

        QProcess move;
        move.start(cliPath(), {u"organize"_s, origin, destination, u"--move"_s, u"--json"_s});
        QVERIFY(move.waitForStarted());
        // A file the run has already moved is not there to delete: only what was deleted is not looked for.
        QByteArray gone;
        std::thread deleter([&victims, &gone] {
            const qsizetype batch = (victims.size() + 9) / 10;
            for (qsizetype first = 0; first < victims.size(); first += batch) {
                for (const QString& victim : victims.mid(first, batch)) {
                    if (::unlink(QFile::encodeName(victim).constData()) == 0)
                        gone += victim.section(u'/', -1).mid(1).chopped(4).toUtf8() + '\n';
                }
                QThread::msleep(20);
            }
        });
        const bool added = makeTree(origin, extra, 64, 100, files);
        deleter.join();
        QVERIFY(move.waitForFinished(600000));
        QVERIFY(added);
        QVERIFY(writeFile(dir.filePath(u"gone"_s), gone));
        const QStringList failures = failureTexts(move.readAllStandardOutput());

        const QHash<QString, int> counts =
            check(u"move"_s, files + extra, origin, destination, dir.filePath(u"gone"_s));
        m_row.count(counts);
        m_row.addFailed(failures.size());
        m_row.note(u"exit %1, deleted %2, added %3, duplicates %4"_s.arg(move.exitCode())
                       .arg(gone.count('\n'))
                       .arg(extra)
                       .arg(counts.value(u"duplicates"_s)));
        QVERIFY(move.exitStatus() == QProcess::NormalExit && (move.exitCode() == 0 || move.exitCode() == 1));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"leftover"_s), 0);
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
        m_row.files = files;

        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        const QStringList failures = failureTexts(outcome.out);
        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, files, origin, destination);
        m_row.count(counts);
        m_row.addFailed(failures.size());
        // The reasons only: the paths of these names are long.
        QStringList reasons;
        for (const QString& text : failures)
            reasons.append(text.section(u": "_s, -1));
        m_row.note(u"exit %1, renamed %2, duplicates %3, placed %4, reasons: %5"_s.arg(outcome.exitCode)
                       .arg(counts.value(u"renamed"_s))
                       .arg(counts.value(u"duplicates"_s))
                       .arg(counts.value(u"destination"_s))
                       .arg(reasons.join(u"; "_s)));
        QCOMPARE(outcome.exitCode, 1); // the second 255-byte name has no room for a counter
        QVERIFY(failures.join(u'\n').contains(u"File name too long"_s));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"renamed"_s), 0);
        QCOMPARE(counts.value(u"destination"_s) + failures.size(), files);
        QCOMPARE(failures.size(), 1);
    }

    // Two cross-device moves of one origin at once: each file ends up once, whole, and only the run
    // that placed it reports it.
    void parallelMovesOfOneOrigin() {
        if (!hasPython())
            SKIP_CASE(u"needs python3 for the report check"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        SmallDisk originDisk(origin, "1g");
        if (!originDisk.isMounted())
            SKIP_CASE(u"cannot mount a tmpfs here (needs root)"_s);
        QDir().mkpath(destination);
        const int files = m_size.parallelFiles;
        m_row.files = files;
        QVERIFY(makeTree(origin, files, 4096, 20));

        const QStringList arguments{u"organize"_s, origin, destination, u"--move"_s, u"--json"_s};
        QProcess first, second;
        first.start(cliPath(), arguments);
        second.start(cliPath(), arguments);
        QVERIFY(first.waitForFinished(600000) && second.waitForFinished(600000));
        const Outcome run1{first.exitCode(), first.readAllStandardOutput(), {}};
        const Outcome run2{second.exitCode(), second.readAllStandardOutput(), {}};
        const QString report1 = keepReport(dir.filePath(u"run1.json"_s), run1);
        const QString report2 = keepReport(dir.filePath(u"run2.json"_s), run2);

        const QHash<QString, int> counts = check(u"move"_s, files, origin, destination);
        m_row.count(counts);
        m_row.addFailed(failureTexts(run1.out).size() + failureTexts(run2.out).size());
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, u"-"_s, {report1, report2});
        m_row.note(u"exits %1/%2, placed %3 (reported %4), report mismatches %5"_s.arg(run1.exitCode)
                       .arg(run2.exitCode)
                       .arg(counts.value(u"destination"_s))
                       .arg(said.value(u"placed"_s))
                       .arg(said.value(u"mismatches"_s, -1)));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"leftover"_s), 0);
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
        QCOMPARE(said.value(u"placed"_s), counts.value(u"destination"_s));
    }

    void fileStillBeingWritten_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move across devices") << true;
    }

    // Another program appends to a few large files while the run copies them: a file that changed
    // during its copy is not placed and keeps every appended byte at the origin; a placed copy is
    // the file as it was, never a mix.
    void fileStillBeingWritten() {
        QFETCH(bool, move);
        if (!hasPython())
            SKIP_CASE(u"needs python3 for the report check"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        SmallDisk originDisk(origin, "1g");
        if (!originDisk.isMounted())
            SKIP_CASE(u"cannot mount a tmpfs here (needs root)"_s);
        QDir().mkpath(destination);
        const int small = m_size.full ? 200 : 100;
        const int big = m_size.growingFiles;
        m_row.files = small + big;
        QVERIFY(makeTree(origin, small, 4096, 10));
        QVERIFY(makeTree(origin + u"/big"_s, big, m_size.growingSize, big, small));
        QStringList bigFiles;
        for (int i = small; i < small + big; ++i)
            bigFiles.append(origin + u"/big/d%1/f%2.dat"_s.arg(i % big).arg(i));

        AppendingWriter writer(bigFiles);
        QThread::msleep(200);
        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        writer.stop();
        const QString grown = dir.filePath(u"grown"_s);
        QVERIFY(writeFile(grown, writer.grown()));

        const QString mode = move ? u"move"_s : u"copy"_s;
        const QHash<QString, int> counts = check(mode, small + big, origin, destination, u"-"_s, grown);
        const QStringList failures = failureTexts(outcome.out);
        m_row.count(counts);
        m_row.addFailed(failures.size());
        const QHash<QString, int> said =
            reportCheck(mode, destination, u"-"_s, {keepReport(dir.filePath(u"run.json"_s), outcome)});
        m_row.note(
            u"exit %1, appended %2 MiB, failures naming a change %3, big files placed %4/%5, report mismatches %6"_s
                .arg(outcome.exitCode)
                .arg(writer.total() >> 20)
                .arg(countOf(failures, u"chang"_s))
                .arg(said.value(u"placed"_s) - small)
                .arg(big)
                .arg(said.value(u"mismatches"_s, -1)));
        QVERIFY(writer.total() > 0);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"leftover"_s), 0);
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
        // The small files, which nobody wrote to, are all placed.
        QVERIFY(said.value(u"placed"_s) >= small);
    }

    // A move whose origin holds links to a folder outside it, to its ancestor (relative and
    // absolute), a dangling link and a link to one of its own files: nothing outside the origin
    // changes, the destination keeps its own files, and no link that resolved is left dangling.
    void linksOutOfTheOrigin() {
        if (!hasPython())
            SKIP_CASE(u"needs python3 for the report check"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        // The checker's lists stay beside the tree: a move that follows the link to the ancestor would take them.
        const QString base = dir.filePath(u"tree"_s);
        const QString origin = base + u"/origin"_s;
        const QString destination = base + u"/destination"_s;
        m_row.files = 130;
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

        const auto [added, changed] = difference(outsideBefore, snapshot(base, {origin}));
        const QByteArray inDestination = QByteArray("destination/").toHex();
        const auto addedElsewhere = std::count_if(
            added.begin(), added.end(), [&](const QByteArray& line) { return !line.startsWith(inDestination); });
        const QStringList linksAfter = resolvingLinks(origin);
        const QHash<QString, int> counts = check(u"move"_s, 130, origin, destination, dir.filePath(u"gone"_s));
        m_row.count(counts);
        m_row.addFailed(failureTexts(outcome.out).size());
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, dir.filePath(u"destination.before"_s),
                                                     {keepReport(dir.filePath(u"run.json"_s), outcome)});
        m_row.note(u"exit %1, outside the origin: changed or gone %2, added outside the destination %3, links that "
                   u"no longer resolve %4, report mismatches %5"_s.arg(outcome.exitCode)
                       .arg(changed.size())
                       .arg(addedElsewhere)
                       .arg(linksBefore.size() - linksAfter.size())
                       .arg(said.value(u"mismatches"_s, -1)));
        QVERIFY2(outcome.exitCode == 0 || outcome.exitCode == 1, outcome.err.constData());
        QVERIFY2(changed.isEmpty(), readable(changed).constData());
        for (const QByteArray& line : added)
            QVERIFY2(line.startsWith(inDestination), readable({line}).constData());
        QCOMPARE(linksAfter, linksBefore);
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
    }

    // A FIFO, a socket, a character device (zero: endless) and, where a loop device can be had, a block
    // device in the origin of a move into a small tmpfs: they are not files, so never listed, opened or
    // moved; the regular files beside them are placed.
    void specialFilesAreLeftAlone() {
        if (!hasPython())
            SKIP_CASE(u"needs python3 for the report check"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        // Small, so that a run reading the endless device would fill it and fail rather than go on.
        SmallDisk destinationDisk(destination, "64m");
        QDir().mkpath(destination);
        m_row.files = 50;
        QVERIFY(makeTree(origin, 50, 64, 2));
        QStringList special{u"pipe.jpg"_s, u"socket.jpg"_s};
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
        // Only root may make device nodes.
        const QByteArray zero = QFile::encodeName(origin + u"/d0/zero.jpg"_s);
        if (::mknod(zero.constData(), S_IFCHR | 0644, makedev(1, 5)) == 0)
            special.append(u"zero.jpg"_s);
        QString loop;
        if (writeFile(dir.filePath(u"block.img"_s), QByteArray(1 << 20, '\0'))) {
            const Outcome attached = run(u"losetup"_s, {u"-f"_s, u"--show"_s, dir.filePath(u"block.img"_s)});
            struct stat device;
            loop = attached.exitCode == 0 ? QString::fromUtf8(attached.out.trimmed()) : QString();
            if (!loop.isEmpty() && ::stat(QFile::encodeName(loop).constData(), &device) == 0 &&
                ::mknod(QFile::encodeName(origin + u"/d1/disk.jpg"_s).constData(), S_IFBLK | 0644, device.st_rdev) == 0)
                special.append(u"disk.jpg"_s);
        }
        const auto detachLoop = qScopeGuard([&loop] {
            if (!loop.isEmpty())
                run(u"losetup"_s, {u"-d"_s, loop});
        });
        const QByteArray specialBefore = snapshot(origin);

        const Outcome scan = runCli({u"scan"_s, origin, u"--json"_s});
        const Outcome outcome = runCli({u"organize"_s, origin, destination, u"--move"_s, u"--json"_s});
        const QHash<QString, int> counts = check(u"move"_s, 50, origin, destination);
        m_row.count(counts);
        const QStringList failures = failureTexts(outcome.out);
        m_row.addFailed(failures.size());
        QStringList listed;
        for (const QString& name : special)
            if (scan.out.contains(name.toUtf8()))
                listed.append(name);
        // Only the special files remain in the origin, as they were.
        QList<QByteArray> changed;
        const QList<QByteArray> remaining = snapshot(origin).trimmed().split('\n');
        for (const QByteArray& line : remaining)
            if (!line.contains(" folder") && !specialBefore.contains(line))
                changed.append(line);
        const QHash<QString, int> said =
            reportCheck(u"move"_s, destination, u"-"_s, {keepReport(dir.filePath(u"run.json"_s), outcome)});
        m_row.note(u"exit %1 (scan %2), special files: %3, listed by the scan: %4, report mismatches %5"_s
                       .arg(outcome.exitCode)
                       .arg(scan.exitCode)
                       .arg(special.join(u' '))
                       .arg(listed.isEmpty() ? u"none"_s : listed.join(u' '))
                       .arg(said.value(u"mismatches"_s, -1)));
        QCOMPARE(scan.exitCode, 0);
        QVERIFY2(listed.isEmpty(), qPrintable(listed.join(u' ')));
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QVERIFY2(changed.isEmpty(), readable(changed).constData());
        QCOMPARE(int(std::count_if(remaining.begin(), remaining.end(),
                                   [](const QByteArray& line) { return !line.contains(" folder"); })),
                 int(special.size()));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"destination"_s), 50);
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
            SKIP_CASE(u"needs python3 for the report check"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(destinationName);
        m_row.trials = 2;
        m_row.files = 200;
        QVERIFY(makeTree(origin, 200, 64, 5));
        QDir().mkpath(destination);
        QDir().mkpath(dir.filePath(u"empty"_s));
        const QStringList arguments{u"organize"_s, origin, destination, u"--move"_s, u"--json"_s};

        const Outcome first = runCli(arguments);
        const QByteArray afterFirst = snapshot(origin);
        QVERIFY(writeFile(dir.filePath(u"destination.after1"_s), snapshot(destination)));
        const Outcome second = runCli(arguments);
        const auto [added, changed] = difference(afterFirst, snapshot(origin));

        // The destination lies in the origin's tree: walk that tree once, with an empty second one.
        const QHash<QString, int> counts = check(u"move"_s, 200, origin, dir.filePath(u"empty"_s));
        m_row.count(counts);
        m_row.addFailed(failureTexts(first.out).size() + failureTexts(second.out).size());
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, dir.filePath(u"destination.after1"_s),
                                                     {keepReport(dir.filePath(u"run2.json"_s), second)});
        m_row.note(
            u"exits %1/%2, second run: files moved %3, entries changed %4, report mismatches %5"_s.arg(first.exitCode)
                .arg(second.exitCode)
                .arg(placementsThatMoved(second.out))
                .arg(added.size() + changed.size())
                .arg(said.value(u"mismatches"_s, -1)));
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(placementCount(first.out), 200);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(placementCount(second.out), reportedInPlace);
        QCOMPARE(placementsThatMoved(second.out), 0);
        QVERIFY(failureTexts(second.out).isEmpty());
        QVERIFY2(added.isEmpty() && changed.isEmpty(), readable(added + changed).constData());
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"renamed"_s), 0);
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
    }

    // Four moves at once of files with the same names and dates (different contents) into one exFAT
    // destination, where a rename cannot refuse to replace: every file ends up once, whole.
    void parallelMovesIntoExfat() {
        if (!hasPython())
            SKIP_CASE(u"needs python3 for the report check"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        FuseImageMount disk;
        QString whyNot;
        if (!disk.mount(FuseImageMount::Kind::exfat, m_size.full ? 512 : 256, whyNot))
            SKIP_CASE(whyNot);
        const QString destination = disk.path();
        const int files = m_size.exfatFiles;
        m_row.files = 4 * files;
        QStringList reports;
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int k = 0; k < 4; ++k)
            QVERIFY(makeTree(dir.filePath(u"origin/o%1"_s.arg(k)), files, 4096, m_size.full ? 10 : 5, k * files, 0));
        for (int k = 0; k < 4; ++k) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(cliPath(), {u"organize"_s, dir.filePath(u"origin/o%1"_s.arg(k)), destination,
                                           u"--move"_s, u"--json"_s});
        }
        QStringList exits;
        m_row.failed = 0;
        for (int k = 0; k < 4; ++k) {
            QVERIFY(runs[size_t(k)]->waitForFinished(600000));
            const Outcome outcome{runs[size_t(k)]->exitCode(), runs[size_t(k)]->readAllStandardOutput(), {}};
            exits.append(QString::number(outcome.exitCode));
            m_row.addFailed(failureTexts(outcome.out).size());
            reports.append(keepReport(dir.filePath(u"run%1.json"_s.arg(k)), outcome));
        }

        const QHash<QString, int> counts = check(u"move"_s, 4 * files, dir.filePath(u"origin"_s), destination);
        m_row.count(counts);
        const QHash<QString, int> said = reportCheck(u"move"_s, destination, u"-"_s, reports);
        m_row.note(u"exits %1, placed %2 (reported %3), report mismatches %4"_s.arg(exits.join(u' '))
                       .arg(counts.value(u"destination"_s))
                       .arg(said.value(u"placed"_s))
                       .arg(said.value(u"mismatches"_s, -1)));
        QVERIFY2(lossIn(counts).isEmpty(), lossIn(counts).constData());
        QCOMPARE(counts.value(u"leftover"_s), 0);
        QCOMPARE(said.value(u"mismatches"_s, -1), 0);
        QCOMPARE(said.value(u"placed"_s), counts.value(u"destination"_s));
    }

    // A scan and a dry run of a million empty files stay within 300 bytes of memory per file (peak, over
    // that of a scan of an empty folder). Full size only: the tree alone takes minutes to make.
    void millionFilesInLittleMemory() {
        if (!m_size.full)
            SKIP_CASE(u"a million files: full size only (PLIVRA_STRESS_SIZE=full)"_s);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        constexpr int files = 1000000;
        m_row.files = files;
        const QString origin = dir.filePath(u"origin"_s);
        QVERIFY(QDir().mkpath(dir.filePath(u"empty"_s)) && QDir().mkpath(dir.filePath(u"destination"_s)));
        // Making the tree takes minutes.
        const Outcome made = runProgram(QStringLiteral(PLIVRA_MAKE_TREE_PATH),
                                        {origin, QString::number(files), u"10000"_s, u"0"_s, u"depth=2"_s}, 1800000);
        QCOMPARE(made.exitCode, 0);
        const qint64 empty = peakMemoryKiB(cliPath(), {u"scan"_s, dir.filePath(u"empty"_s)});
        const qint64 scan = peakMemoryKiB(cliPath(), {u"scan"_s, origin});
        const qint64 dry =
            peakMemoryKiB(cliPath(), {u"organize"_s, origin, dir.filePath(u"destination"_s), u"--dry-run"_s});
        const qint64 scanPerFile = (scan - empty) * 1024 / files;
        const qint64 dryPerFile = (dry - empty) * 1024 / files;
        m_row.note(u"peak memory: empty %1 KiB, scan %2 KiB (%3 B/file), dry run %4 KiB (%5 B/file); limit 300 B/file"_s
                       .arg(empty)
                       .arg(scan)
                       .arg(scanPerFile)
                       .arg(dry)
                       .arg(dryPerFile));
        QVERIFY(empty > 0 && scan > 0 && dry > 0);
        QVERIFY2(scanPerFile <= 300, qPrintable(m_row.notes));
        QVERIFY2(dryPerFile <= 300, qPrintable(m_row.notes));
    }
};

QTEST_GUILESS_MAIN(TestStress)
#include "test_stress.moc"
