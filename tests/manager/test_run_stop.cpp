// A run that is stopped, and the windows of moves across file systems that a run reads back on a
// second thread: what stays, what is placed, and that both read as a run of one file after another.
#include "placement/file_placement.h"
#include "placement_fixture.h"
#include "run/organize_run.h"
#include "run_fixture.h"
#include "small_disk.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// Three blocks of a copy slice and more: a copy of it is stopped between blocks, never finished.
constexpr qsizetype largeFileSize = qsizetype(40) << 20;

bool hasStagingFile(const QString& root) {
    for (const QString& entry : entriesUnder(root)) {
        if (QFileInfo(entry).fileName().startsWith(u".plivra-"_s))
            return true;
    }
    return false;
}

} // namespace

class TestRunStop final : public QObject, private RunFixture {
    Q_OBJECT

private:
    // Makes the origin a file system of its own, so that a move to the destination copies.
    bool originOnAnotherDisk() { return RunFixture::originOnAnotherDisk("160m"); }

    // The job with a window of `files` moves, and one thread copying unless `copyWorkers` says more.
    RunJob runJob(qsizetype files, int copyWorkers = 1) {
        RunJob run = RunJob::of(job());
        run.moveWindow.files = files;
        run.copyWorkers = copyWorkers;
        return run;
    }

private slots:
    void init() { QVERIFY(startRound()); }

    void cleanup() {
        PendingCopy::setCopyWrittenHook({});
        PendingCopy::setBytesCopiedHook({});
        endRound();
    }

    // A stop that comes while a large file is being copied ends its copy between two blocks: the
    // file is neither placed nor failed, its origin is untouched and its copy is gone. The files
    // before it are placed.
    void aStopDuringALargeFileLeavesItWhereItWas_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("acrossDisks");
        QTest::addColumn<int>("copyWorkers");
        QTest::newRow("copy") << MoveOption::copy << false << false << 1;
        QTest::newRow("verified copy") << MoveOption::copy << true << false << 1;
        QTest::newRow("move across file systems") << MoveOption::move << false << true << 1;
    }

    void aStopDuringALargeFileLeavesItWhereItWas() {
        QFETCH(MoveOption, option);
        QFETCH(bool, verify);
        QFETCH(bool, acrossDisks);
        QFETCH(int, copyWorkers);
        if (acrossDisks && !originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        add(u"a.jpg"_s, "small");
        const QByteArray large(largeFileSize, 'v');
        const FileRecordPtr video = add(u"video.jpg"_s, large);
        add(u"c.jpg"_s, "after");
        job().moveOption = option;
        job().verifyCopies = verify;
        std::atomic_bool stop = false;
        RunObserver observer;
        observer.progress = [&](const QString&, qsizetype processed, qsizetype) {
            if (processed == 2)
                stop = true;
        };

        const RunResult result = organizeSelectedFiles(runJob(64, copyWorkers), observer, stop);

        QVERIFY(result.stopped);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(result.total, 1);
        QCOMPARE(result.placements.size(), 1);
        QCOMPARE(entriesUnder(m_day), QSet<QString>{u"a.jpg"_s});
        QCOMPARE(readFile(video->path()), large);
        QVERIFY(QFileInfo::exists(m_origin + u"/c.jpg"_s));
        QVERIFY(!hasStagingFile(m_root));
    }

    // The copy being made ahead of the run on the second thread is given up between two blocks as
    // well: the run's end does not wait for it.
    void aStopEndsTheCopyMadeAhead() {
        add(u"a.jpg"_s, "small");
        const FileRecordPtr video = add(u"video.jpg"_s, QByteArray(largeFileSize, 'v'));
        std::atomic_bool stop = false;
        QStringList copied;
        // On the second thread: the stop comes once the first file is copied ahead, as the second begins.
        PendingCopy::setBytesCopiedHook([&](const QString& source) {
            copied.append(source);
            stop = true;
        });

        const RunResult result = organizeSelectedFiles(runJob(64, 2), {}, stop);
        PendingCopy::setBytesCopiedHook({});

        QVERIFY(result.stopped);
        QCOMPARE(copied, QStringList{m_origin + u"/a.jpg"_s});
        QVERIFY(!QFileInfo::exists(m_day + u"video.jpg"_s));
        QCOMPARE(QFileInfo(video->path()).size(), largeFileSize);
        QVERIFY(!hasStagingFile(m_root));
    }

    // A stop while one window is read back on the second thread and the next is being filled: both
    // windows are finished, each file ending moved or kept exactly once, and the run ends after the
    // file in hand.
    void aStopWhileAWindowIsReadBackEndsEachFileOnce_data() {
        QTest::addColumn<qsizetype>("windowFiles");
        QTest::addColumn<qsizetype>("stopAt");
        QTest::newRow("windows of one, stopped at the fourth") << qsizetype(1) << qsizetype(4);
        QTest::newRow("windows of two, stopped at the fifth") << qsizetype(2) << qsizetype(5);
        QTest::newRow("windows of two, stopped at the sixth") << qsizetype(2) << qsizetype(6);
    }

    void aStopWhileAWindowIsReadBackEndsEachFileOnce() {
        QFETCH(qsizetype, windowFiles);
        QFETCH(qsizetype, stopAt);
        if (!originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        QList<FileRecordPtr> records;
        for (int i = 0; i < 9; ++i)
            records.append(add(u"photo%1.jpg"_s.arg(i), QByteArray(70000 + i, char('a' + i))));
        job().moveOption = MoveOption::move;
        std::atomic_bool stop = false;
        RunObserver observer;
        observer.progress = [&](const QString&, qsizetype processed, qsizetype) {
            if (processed == stopAt)
                stop = true;
        };

        const RunResult result = organizeSelectedFiles(runJob(windowFiles), observer, stop);

        QVERIFY(result.stopped);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(result.total, stopAt);
        QCOMPARE(result.placements.size(), stopAt);
        for (int i = 0; i < records.size(); ++i) {
            const QString name = u"photo%1.jpg"_s.arg(i);
            const bool placed = i < stopAt;
            QCOMPARE(QFileInfo::exists(records.at(i)->path()), !placed);
            QCOMPARE(QFileInfo::exists(m_day + name), placed);
            QCOMPARE(readFile(placed ? m_day + name : records.at(i)->path()), QByteArray(70000 + i, char('a' + i)));
        }
        QVERIFY(!hasStagingFile(m_root));
    }

    // A copy damaged between its writing and its reading back, read back on the second thread while
    // the run fills the next window: its original stays and its failure is listed in its place; the
    // rest of both windows is moved.
    void aCopyDamagedOnTheSecondThreadKeepsItsOrigin_data() {
        QTest::addColumn<qsizetype>("windowFiles");
        QTest::addColumn<int>("damaged");
        QTest::newRow("windows of one, the second file") << qsizetype(1) << 1;
        QTest::newRow("windows of two, the first of the second window") << qsizetype(2) << 2;
        QTest::newRow("windows of two, the last of the second window") << qsizetype(2) << 3;
    }

    void aCopyDamagedOnTheSecondThreadKeepsItsOrigin() {
        QFETCH(qsizetype, windowFiles);
        QFETCH(int, damaged);
        if (!originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        QList<FileRecordPtr> records;
        for (int i = 0; i < 6; ++i)
            records.append(add(u"photo%1.jpg"_s.arg(i), QByteArray(60000, char('a' + i))));
        job().moveOption = MoveOption::move;
        const std::thread::id runThread = std::this_thread::get_id();
        bool damagedElsewhere = false;
        PendingCopy::setCopyWrittenHook([&](const QString& copyPath) {
            if (readFile(copyPath) != QByteArray(60000, char('a' + damaged)))
                return;
            damagedElsewhere = std::this_thread::get_id() != runThread;
            QFile file(copyPath);
            if (file.open(QIODevice::ReadWrite)) {
                file.write("X");
                file.close();
            }
        });
        const std::atomic_bool never = false;

        const RunResult result = organizeSelectedFiles(runJob(windowFiles), {}, never);

        QVERIFY(damagedElsewhere);
        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors.first().text(),
                 u"The copy read back from the disk differs from the original, which was kept, path = '%1'"_s.arg(
                     m_day + u"photo%1.jpg"_s.arg(damaged)));
        QCOMPARE(result.placements.size(), 5);
        for (int i = 0; i < records.size(); ++i) {
            const QString name = u"photo%1.jpg"_s.arg(i);
            QCOMPARE(QFileInfo::exists(records.at(i)->path()), i == damaged);
            QCOMPARE(QFileInfo::exists(m_day + name), i != damaged);
        }
        QVERIFY(!hasStagingFile(m_root));
    }

    // Every window handed off is read back by the one worker the run starts with its first window,
    // not by a thread of its own; the last window is finished on the run's thread.
    void everyWindowIsReadBackByOneWorker() {
#ifndef Q_OS_LINUX
        QSKIP("tells threads apart by their kernel thread ids, which only Linux gives");
#else
        if (!originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        constexpr int files = 7;
        for (int i = 0; i < files; ++i)
            add(u"photo%1.jpg"_s.arg(i), QByteArray(50000 + i, char('a' + i)));
        job().moveOption = MoveOption::move;
        const pid_t runThread = ::gettid();
        QList<pid_t> readers; // the thread of each read-back, in order
        PendingCopy::setCopyWrittenHook([&](const QString&) { readers.append(::gettid()); });
        const std::atomic_bool never = false;

        const RunResult result = organizeSelectedFiles(runJob(1), {}, never);

        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(result.placements.size(), files);
        QCOMPARE(readers.size(), files);
        QCOMPARE(readers.last(), runThread);
        const QList<pid_t> handedOff = readers.first(files - 1);
        QVERIFY(!handedOff.contains(runThread));
        QCOMPARE(QSet<pid_t>(handedOff.cbegin(), handedOff.cend()).size(), 1);
#endif
    }

    // With files already in the destination skipped, the moves held in windows do not change what
    // the look for an identical copy sees: the run is its plan, one file after another, whatever
    // the window's size. Names of one root (photo, photo(1), PHOTO) meet the held moves.
    void skippingIdenticalFilesBesideHeldMovesIsThePlan_data() {
        QTest::addColumn<qsizetype>("windowFiles");
        QTest::newRow("windows of one") << qsizetype(1);
        QTest::newRow("windows of two") << qsizetype(2);
        QTest::newRow("windows of the run's size") << qsizetype(64);
    }

    void skippingIdenticalFilesBesideHeldMovesIsThePlan() {
        QFETCH(qsizetype, windowFiles);
        if (!originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        // Already there: b.jpg as b.jpg, one copy of photo.jpg's content as photo(1).jpg.
        QVERIFY(writeFile(m_day + u"b.jpg"_s, "bee"));
        QVERIFY(writeFile(m_day + u"photo(1).jpg"_s, "second"));
        add(u"a.jpg"_s, "aye");
        add(u"one/photo.jpg"_s, "first");
        add(u"b.jpg"_s, "bee");
        add(u"two/photo.jpg"_s, "first");    // the same as the first photo.jpg, held in a window
        add(u"three/photo.jpg"_s, "second"); // photo(1).jpg holds it
        add(u"photo(1).jpg"_s, "third");     // photo(1).jpg is taken: placed as photo(1)(1).jpg
        add(u"four/photo.jpg"_s, "third");   // photo(1)(1).jpg is not in its names: placed as photo(2).jpg
        add(u"c.jpg"_s, "sea");
        job().moveOption = MoveOption::move;
        job().skipIdentical = true;
        const QList<Placement> plan = planSelectedFiles(job());
        const std::atomic_bool never = false;

        const RunResult result = organizeSelectedFiles(runJob(windowFiles), {}, never);

        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(handledOf(result, plan), plan);
        QCOMPARE(result.alreadyInDestination.size(), 3);
        QCOMPARE(entriesUnder(m_day), (QSet<QString>{u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"photo.jpg"_s,
                                                     u"photo(1).jpg"_s, u"photo(1)(1).jpg"_s, u"photo(2).jpg"_s}));
        QCOMPARE(readFile(m_day + u"photo.jpg"_s), QByteArray("first"));
        QCOMPARE(readFile(m_day + u"photo(2).jpg"_s), QByteArray("third"));
        QCOMPARE(entriesUnder(m_origin), (QSet<QString>{u"one/"_s, u"two/"_s, u"three/"_s, u"four/"_s}));
    }
};

QTEST_GUILESS_MAIN(TestRunStop)
#include "test_run_stop.moc"
