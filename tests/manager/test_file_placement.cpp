#include "files/system_error.h"
#include "fuse_image_mount.h"
#include "placement/file_placement.h"
#include "placement_fixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/mount.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace fixture;

Q_DECLARE_METATYPE(CopyStaging)
Q_DECLARE_METATYPE(FuseImageMount::Kind)

namespace {

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

void addFuseRows() {
    QTest::addColumn<FuseImageMount::Kind>("kind");
    QTest::newRow("exFAT") << FuseImageMount::Kind::exfat;
    QTest::newRow("FAT") << FuseImageMount::Kind::fat;
}

// "photo.jpg", "photo(1).jpg", ... as the run names a file whose name is taken.
QString numberedName(const QString& folder, int counter) {
    return folder + (counter == 0 ? u"/photo.jpg"_s : u"/photo(%1).jpg"_s.arg(counter));
}

void addStagingRows() {
    QTest::addColumn<CopyStaging>("staging");
    QTest::newRow("unnamed file") << CopyStaging::automatic;
    QTest::newRow("hidden temporary file") << CopyStaging::hiddenFile;
}

} // namespace

class TestFilePlacement final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_origin;
    QString m_folder;
    int m_round = 0;

    std::unique_ptr<PendingCopy> start(const QString& source, CopyStaging staging, int& error,
                                       PendingCopy::Stage& stage, const QString& folder = QString()) {
        return PendingCopy::start(source, folder.isEmpty() ? m_folder : folder, error, stage, staging);
    }

private slots:
    void init() {
        const QString round = m_dir.path() + u"/round"_s + QString::number(++m_round);
        m_origin = round + u"/origin"_s;
        m_folder = round + u"/target"_s;
        QVERIFY(QDir().mkpath(m_origin));
        QVERIFY(QDir().mkpath(m_folder));
    }

    void copyKeepsBytesModeAndGivenTimes_data() {
        QTest::addColumn<CopyStaging>("staging");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qint64>("modifiedSeconds");
        QTest::addColumn<long>("modifiedNanoseconds");
        QTest::addColumn<int>("mode");

        const qsizetype blocks = qsizetype(3 << 20) + 17;
        QTest::newRow("unnamed, several blocks")
            << CopyStaging::automatic << blocks << qint64(1715940000) << 123456789L << 0640;
        QTest::newRow("hidden, several blocks")
            << CopyStaging::hiddenFile << blocks << qint64(1715940000) << 987654321L << 0640;
        QTest::newRow("empty file") << CopyStaging::automatic << qsizetype(0) << qint64(0) << 1L << 0644;
        QTest::newRow("before 1970, between seconds")
            << CopyStaging::automatic << qsizetype(10) << qint64(-2) << 500000000L << 0600;
        QTest::newRow("bits the creation mask removes")
            << CopyStaging::automatic << qsizetype(100) << qint64(5) << 0L << 0666;
        QTest::newRow("read-only source") << CopyStaging::automatic << qsizetype(100) << qint64(5) << 0L << 0444;
        QTest::newRow("read-only source, hidden")
            << CopyStaging::hiddenFile << qsizetype(100) << qint64(5) << 0L << 0444;
    }

    void copyKeepsBytesModeAndGivenTimes() {
        QFETCH(CopyStaging, staging);
        QFETCH(qsizetype, size);
        QFETCH(qint64, modifiedSeconds);
        QFETCH(long, modifiedNanoseconds);
        QFETCH(int, mode);

        const QString source = m_origin + u"/photo.jpg"_s;
        const QByteArray content = randomBytes(size);
        QVERIFY(writeFile(source, content));
        QVERIFY(::chmod(native(source).constData(), mode_t(mode)) == 0);
        const struct stat before = status(source);

        int error = 0;
        PendingCopy::Stage stage{};
        const auto copy = start(source, staging, error, stage);
        QVERIFY2(copy, qPrintable(systemErrorMessage(error)));
        const timespec modified = seconds(modifiedSeconds, modifiedNanoseconds);
        const timespec accessed = seconds(1600000000, 42);
        bool accessFailed = true;
        QCOMPARE(copy->setTimes(modified, accessed, accessFailed), 0);
        QVERIFY(!accessFailed);
        const QString target = m_folder + u"/photo.jpg"_s;
        QCOMPARE(copy->placeAs(target), 0);
        QVERIFY(copy->isPlaced());

        // The times before the content: reading may move the access time.
        const struct stat placed = status(target);
        QCOMPARE(placed.st_mode & 07777, mode_t(mode));
        QVERIFY(sameTime(placed.st_mtim, modified));
        QVERIFY(sameTime(placed.st_atim, accessed));
        QCOMPARE(readFile(target), content);
        QCOMPARE(entriesUnder(m_folder), QSet<QString>{u"photo.jpg"_s});
        // The origin is as it was.
        QCOMPARE(readFile(source), content);
        QVERIFY(sameTime(status(source).st_mtim, before.st_mtim));
    }

    void aRefusedTimeIsNamed_data() {
        QTest::addColumn<long>("modifiedNanoseconds");
        QTest::addColumn<long>("accessedNanoseconds");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<bool>("accessFailed");

        QTest::newRow("both accepted") << 5L << 6L << 0 << false;
        QTest::newRow("modification time refused") << 2000000000L << 6L << EINVAL << false;
        QTest::newRow("access time refused") << 5L << 2000000000L << EINVAL << true;
    }

    void aRefusedTimeIsNamed() {
        QFETCH(long, modifiedNanoseconds);
        QFETCH(long, accessedNanoseconds);
        QFETCH(int, errorCode);
        QFETCH(bool, accessFailed);

        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, "x"));
        int error = 0;
        PendingCopy::Stage stage{};
        const auto copy = start(source, CopyStaging::automatic, error, stage);
        QVERIFY(copy);
        bool failedOnAccess = !accessFailed;
        QCOMPARE(copy->setTimes(seconds(100, modifiedNanoseconds), seconds(200, accessedNanoseconds), failedOnAccess),
                 errorCode);
        QCOMPARE(failedOnAccess, accessFailed);
        QCOMPARE(copy->placeAs(m_folder + u"/photo.jpg"_s), 0);
        if (accessFailed)
            QVERIFY(sameTime(status(m_folder + u"/photo.jpg"_s).st_mtim, seconds(100, 5)));
    }

    void aTakenNameIsNeverReplaced_data() { addStagingRows(); }

    void aTakenNameIsNeverReplaced() {
        QFETCH(CopyStaging, staging);

        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, "new content"));
        const QString existing = m_folder + u"/photo.jpg"_s;
        const QByteArray kept = randomBytes(70000);
        QVERIFY(writeFile(existing, kept));
        QVERIFY(QFile::link(m_folder + u"/nowhere"_s, m_folder + u"/dangling.jpg"_s));
        const struct stat before = status(existing);

        int error = 0;
        PendingCopy::Stage stage{};
        const auto copy = start(source, staging, error, stage);
        QVERIFY(copy);
        QCOMPARE(copy->placeAs(existing), EEXIST);
        QCOMPARE(copy->placeAs(m_folder + u"/dangling.jpg"_s), EEXIST);
        QVERIFY(!copy->isPlaced());
        QCOMPARE(copy->placeAs(m_folder + u"/photo(1).jpg"_s), 0);

        QCOMPARE(readFile(existing), kept);
        QCOMPARE(status(existing).st_ino, before.st_ino);
        QVERIFY(sameTime(status(existing).st_mtim, before.st_mtim));
        QCOMPARE(readFile(m_folder + u"/photo(1).jpg"_s), QByteArray("new content"));
        QCOMPARE(entriesUnder(m_folder), (QSet<QString>{u"photo.jpg"_s, u"dangling.jpg"_s, u"photo(1).jpg"_s}));
    }

    void anUnplacedCopyLeavesNothing_data() { addStagingRows(); }

    void anUnplacedCopyLeavesNothing() {
        QFETCH(CopyStaging, staging);

        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, randomBytes(5000)));
        int error = 0;
        PendingCopy::Stage stage{};
        auto copy = start(source, staging, error, stage);
        QVERIFY(copy);
        copy.reset();
        QCOMPARE(entriesUnder(m_folder), QSet<QString>());
    }

    void failuresTellWhichSideFailed_data() {
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<PendingCopy::Stage>("stage");
        QTest::addColumn<int>("errorCode");

        QTest::newRow("source gone") << false << true << PendingCopy::Stage::source << ENOENT;
        QTest::newRow("target folder gone") << true << false << PendingCopy::Stage::target << ENOENT;
    }

    void failuresTellWhichSideFailed() {
        QFETCH(bool, sourceExists);
        QFETCH(bool, folderExists);
        QFETCH(PendingCopy::Stage, stage);
        QFETCH(int, errorCode);

        const QString source = m_origin + u"/photo.jpg"_s;
        if (sourceExists)
            QVERIFY(writeFile(source, "x"));
        const QString folder = folderExists ? m_folder : m_folder + u"/missing"_s;
        for (CopyStaging staging : {CopyStaging::automatic, CopyStaging::hiddenFile}) {
            int error = 0;
            PendingCopy::Stage failedStage{};
            QVERIFY(!start(source, staging, error, failedStage, folder));
            QCOMPARE(failedStage, stage);
            QCOMPARE(error, errorCode);
        }
    }

    void aFullDiskLeavesNoPartialFile_data() { addStagingRows(); }

    void aFullDiskLeavesNoPartialFile() {
        QFETCH(CopyStaging, staging);

        const QString small = m_folder + u"/small"_s;
        QVERIFY(QDir().mkpath(small));
        if (::mount("tmpfs", native(small).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a small file system here");
        const auto unmount = qScopeGuard([&] { ::umount2(native(small).constData(), MNT_DETACH); });

        const QString fits = m_origin + u"/fits.bin"_s;
        const QString tooLarge = m_origin + u"/large.bin"_s;
        QVERIFY(writeFile(fits, randomBytes(600 << 10)));
        QVERIFY(writeFile(tooLarge, randomBytes(600 << 10)));

        int error = 0;
        PendingCopy::Stage stage{};
        auto first = start(fits, staging, error, stage, small);
        QVERIFY(first);
        QCOMPARE(first->placeAs(small + u"/fits.bin"_s), 0);
        first.reset();

        QVERIFY(!start(tooLarge, staging, error, stage, small));
        QCOMPARE(error, ENOSPC);
        QCOMPARE(stage, PendingCopy::Stage::target);
        QCOMPARE(entriesUnder(small), QSet<QString>{u"fits.bin"_s});
        QCOMPARE(readFile(small + u"/fits.bin"_s), readFile(fits));
    }

    void renameNeverReplaces() {
        const QString source = m_origin + u"/photo.jpg"_s;
        const QString target = m_folder + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, "moving"));
        QVERIFY(writeFile(target, "staying"));

        QCOMPARE(renameNoReplace(source, target), EEXIST);
        QCOMPARE(readFile(target), QByteArray("staying"));
        QCOMPARE(readFile(source), QByteArray("moving"));
        // Onto itself counts as taken too.
        QCOMPARE(renameNoReplace(source, source), EEXIST);

        QVERIFY(setTimes(source, seconds(1000, 7), seconds(2000, 9)));
        const QString free = m_folder + u"/photo(1).jpg"_s;
        QCOMPARE(renameNoReplace(source, free), 0);
        QVERIFY(!QFileInfo::exists(source));
        QVERIFY(sameTime(status(free).st_mtim, seconds(2000, 9)));
        QVERIFY(sameTime(status(free).st_atim, seconds(1000, 7)));
        QCOMPARE(renameNoReplace(m_origin + u"/gone.jpg"_s, m_folder + u"/gone.jpg"_s), ENOENT);
    }

    void aLinkIsCopiedAsALink() {
        const QString link = m_origin + u"/link.jpg"_s;
        QVERIFY(QFile::link(u"../somewhere/else.jpg"_s, link));
        QVERIFY(setTimes(link, seconds(3000, 5), seconds(4000, 6)));
        const QString target = m_folder + u"/link.jpg"_s;
        QCOMPARE(copyLinkNoReplace(link, target), 0);
        QCOMPARE(QFileInfo(target).symLinkTarget(), QFileInfo(link).symLinkTarget());
        QVERIFY(sameTime(status(target).st_mtim, seconds(4000, 6)));
        QCOMPARE(copyLinkNoReplace(link, target), EEXIST);
    }

    void millisecondTimesKeepTheDisksNanoseconds_data() {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<qint64>("preciseSeconds");
        QTest::addColumn<long>("preciseNanoseconds");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("nanoseconds");

        QTest::newRow("same millisecond") << qint64(1500) << qint64(1) << 500999999L << qint64(1) << 500999999L;
        QTest::newRow("other millisecond") << qint64(1501) << qint64(1) << 500999999L << qint64(1) << 501000000L;
        QTest::newRow("before 1970, same millisecond")
            << qint64(-1500) << qint64(-2) << 500000123L << qint64(-2) << 500000123L;
        QTest::newRow("before 1970, other time") << qint64(-1500) << qint64(5) << 0L << qint64(-2) << 500000000L;
        QTest::newRow("exact second before 1970") << qint64(-3000) << qint64(0) << 0L << qint64(-3) << 0L;
    }

    void millisecondTimesKeepTheDisksNanoseconds() {
        QFETCH(qint64, milliseconds);
        QFETCH(qint64, preciseSeconds);
        QFETCH(long, preciseNanoseconds);
        QFETCH(qint64, seconds);
        QFETCH(long, nanoseconds);

        const timespec result = systemTime(QDateTime::fromMSecsSinceEpoch(milliseconds),
                                           fixture::seconds(preciseSeconds, preciseNanoseconds));
        QCOMPARE(qint64(result.tv_sec), seconds);
        QCOMPARE(result.tv_nsec, nanoseconds);
    }

    void parallelPlacementsNeverReplace_data() {
        QTest::addColumn<FuseImageMount::Kind>("kind");
        QTest::addColumn<bool>("staged");
        QTest::newRow("exFAT, renamed") << FuseImageMount::Kind::exfat << false;
        QTest::newRow("exFAT, staged copy") << FuseImageMount::Kind::exfat << true;
        // Not staged copies on FAT: fusefat mixes up the clusters of files written at once (their
        // bytes end up in each other and in the folder), whoever names them.
        QTest::newRow("FAT, renamed") << FuseImageMount::Kind::fat << false;
    }

    // Neither file system refuses a taken name in a rename nor has hard links: four placements at
    // once of files with one name into one folder must still keep every file.
    void parallelPlacementsNeverReplace() {
        QFETCH(FuseImageMount::Kind, kind);
        QFETCH(bool, staged);

        FuseImageMount disk;
        QString whyNot;
        if (!disk.mount(kind, 64, whyNot))
            QSKIP(qPrintable(whyNot));
        constexpr int writers = 4;
        // fusefat takes about a tenth of a second per new name in a folder of a few hundred.
        const int filesEach = kind == FuseImageMount::Kind::exfat ? 200 : 25;
        // Moved files start on the same disk; copies come from the local one.
        const QString origin = staged ? m_origin : disk.path() + u"/origin"_s;
        const QString folder = disk.path() + u"/2024"_s;
        QVERIFY(QDir().mkpath(folder));
        QSet<QByteArray> expected;
        for (int writer = 0; writer < writers; ++writer) {
            for (int i = 0; i < filesEach; ++i) {
                const QByteArray content = "writer " + QByteArray::number(writer) + " file " + QByteArray::number(i);
                QVERIFY(writeFile(origin + u"/%1/%2.jpg"_s.arg(writer).arg(i), content));
                expected.insert(content);
            }
        }

        std::vector<std::thread> threads;
        QList<int> failures(writers, 0);
        for (int writer = 0; writer < writers; ++writer) {
            threads.emplace_back([&, writer] {
                int counter = 0;
                for (int i = 0; i < filesEach; ++i) {
                    const QString source = origin + u"/%1/%2.jpg"_s.arg(writer).arg(i);
                    int error = 0;
                    PendingCopy::Stage stage{};
                    const auto copy = staged ? PendingCopy::start(source, folder, error, stage) : nullptr;
                    if (staged && !copy) {
                        ++failures[writer];
                        continue;
                    }
                    while ((error = staged ? copy->placeAs(numberedName(folder, counter))
                                           : renameNoReplace(source, numberedName(folder, counter))) == EEXIST)
                        ++counter;
                    if (error != 0)
                        ++failures[writer];
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();

        QCOMPARE(failures, QList<int>(writers, 0));
        const QSet<QString> placed = entriesUnder(folder);
        QCOMPARE(placed.size(), writers * filesEach);
        QSet<QByteArray> contents;
        for (const QString& name : placed)
            contents.insert(readFile(folder + u'/' + name));
        QCOMPARE(contents, expected);
    }

    void bitsTheDiskCannotKeepDoNotFailTheCopy_data() { addFuseRows(); }

    // FAT keeps no permission bits and no owner: the driver refuses to set them.
    void bitsTheDiskCannotKeepDoNotFailTheCopy() {
        QFETCH(FuseImageMount::Kind, kind);

        FuseImageMount disk;
        QString whyNot;
        if (!disk.mount(kind, 16, whyNot))
            QSKIP(qPrintable(whyNot));
        const QString source = m_origin + u"/photo.jpg"_s;
        const QByteArray content = randomBytes(300000);
        QVERIFY(writeFile(source, content));
        QVERIFY(::chmod(native(source).constData(), 0640) == 0);

        int error = 0;
        PendingCopy::Stage stage{};
        const auto copy = PendingCopy::start(source, disk.path(), error, stage);
        QVERIFY2(copy, qPrintable(systemErrorMessage(error)));
        copy->takeSourceOwner(); // refused or not, as the run does
        QCOMPARE(copy->flush(), 0);
        QCOMPARE(copy->placeAs(disk.path() + u"/photo.jpg"_s), 0);
        QCOMPARE(readFile(disk.path() + u"/photo.jpg"_s), content);
    }

    void aSourceWrittenDuringTheCopyIsNotCopied_data() {
        QTest::addColumn<CopyStaging>("staging");
        QTest::addColumn<bool>("appended");
        QTest::newRow("appended, unnamed file") << CopyStaging::automatic << true;
        QTest::newRow("appended, hidden temporary file") << CopyStaging::hiddenFile << true;
        QTest::newRow("modification time set, unnamed file") << CopyStaging::automatic << false;
        QTest::newRow("modification time set, hidden temporary file") << CopyStaging::hiddenFile << false;
    }

    void aSourceWrittenDuringTheCopyIsNotCopied() {
        QFETCH(CopyStaging, staging);
        QFETCH(bool, appended);

        const QString source = m_origin + u"/growing.log"_s;
        QVERIFY(writeFile(source, randomBytes(200000)));
        QVERIFY(setTimes(source, seconds(1000), seconds(2000)));
        // Another program writes while the bytes are copied.
        PendingCopy::setBytesCopiedHook([appended](const QString& copied) {
            if (appended) {
                QFile file(copied);
                if (file.open(QIODevice::Append))
                    file.write("appended meanwhile");
            } else {
                setTimes(copied, seconds(1000), seconds(3000));
            }
        });
        const auto noHook = qScopeGuard([] { PendingCopy::setBytesCopiedHook({}); });

        int error = -1;
        PendingCopy::Stage stage{};
        QVERIFY(!start(source, staging, error, stage));
        QCOMPARE(stage, PendingCopy::Stage::changed);
        QCOMPARE(error, 0);
        QCOMPARE(entriesUnder(m_folder), QSet<QString>());
    }

    void anUnchangedSourceIsSeenUnchanged() {
        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, randomBytes(5000)));
        int error = 0;
        PendingCopy::Stage stage{};
        const auto copy = start(source, CopyStaging::automatic, error, stage);
        QVERIFY(copy);
        QVERIFY(!copy->sourceChanged());
        QVERIFY(copy->sourceIsAt(source));
        QVERIFY(QFile::rename(source, m_origin + u"/renamed.jpg"_s));
        QVERIFY(!copy->sourceIsAt(source));
    }

    void aLockedSourceIsInUse() {
        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, "moving"));
        int error = 0;
        PendingCopy::Stage stage{};
        const auto first =
            PendingCopy::start(source, m_folder, error, stage, CopyStaging::automatic, SourceLock::exclusive);
        QVERIFY(first);
        QVERIFY(!PendingCopy::start(source, m_folder, error, stage, CopyStaging::automatic, SourceLock::exclusive));
        QCOMPARE(stage, PendingCopy::Stage::inUse);
        // A copy that does not ask for the lock is not held up.
        QVERIFY(PendingCopy::start(source, m_folder, error, stage));
    }

    void stagingFilesNameTheirProcess() {
        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, "staged"));
        int error = 0;
        PendingCopy::Stage stage{};
        const auto copy = start(source, CopyStaging::hiddenFile, error, stage);
        QVERIFY(copy);
        const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(names.size(), 1);
        const QString prefix = u".plivra-%1-"_s.arg(::getpid());
        QVERIFY2(names.first().startsWith(prefix) && names.first().size() == prefix.size() + 6,
                 qPrintable(names.first()));
    }

    // What a run does in a folder of a file system without unnamed files: abandoned staging files go,
    // one that a live process holds stays, and so does everything else.
    void abandonedStagingFilesGoAndHeldOnesStay() {
        QVERIFY(writeFile(m_folder + u"/.plivra-999999-abcdef"_s, randomBytes(1000)));
        QVERIFY(writeFile(m_folder + u"/.plivra-Zx81Qa"_s, randomBytes(1000))); // of an older version
        QVERIFY(writeFile(m_folder + u"/.plivra-1-heldby"_s, "a copy in flight elsewhere"));
        QVERIFY(writeFile(m_folder + u"/photo.jpg"_s, "a placed file"));
        QVERIFY(writeFile(m_folder + u"/.plivrarc"_s, "not ours"));
        // A user's files that only begin as staging files do: not of the exact pattern.
        QVERIFY(writeFile(m_folder + u"/.plivra-notes.txt"_s, "the user's notes"));
        QVERIFY(writeFile(m_folder + u"/.plivra-123-notes.txt"_s, "more notes"));
        QVERIFY(writeFile(m_folder + u"/.plivra-123-abcdefg"_s, "seven, not six"));
        QVERIFY(writeFile(m_folder + u"/.plivra--abcdef"_s, "no process"));
        QVERIFY(QDir().mkpath(m_folder + u"/.plivra-folder"_s));
        const LockHolder holder(m_folder + u"/.plivra-1-heldby"_s);
        QVERIFY(holder.isHolding());
        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, "staged here"));
        int error = 0;
        PendingCopy::Stage stage{};
        const auto copy = start(source, CopyStaging::hiddenFile, error, stage);
        QVERIFY(copy);
        const QSet<QString> kept =
            entriesUnder(m_folder) - QSet<QString>{u".plivra-999999-abcdef"_s, u".plivra-Zx81Qa"_s};

        QCOMPARE(removeAbandonedStagingFiles(m_folder), 2);

        QCOMPARE(entriesUnder(m_folder), kept);
        QCOMPARE(readFile(m_folder + u"/.plivra-1-heldby"_s), QByteArray("a copy in flight elsewhere"));
        QCOMPARE(copy->placeAs(m_folder + u"/photo(1).jpg"_s), 0);
        QCOMPARE(readFile(m_folder + u"/photo(1).jpg"_s), QByteArray("staged here"));
    }

    void theStagingFileInFlightCanBeRemoved() {
        const QString source = m_origin + u"/photo.jpg"_s;
        QVERIFY(writeFile(source, "staged"));
        int error = 0;
        PendingCopy::Stage stage{};
        auto copy = start(source, CopyStaging::hiddenFile, error, stage);
        QVERIFY(copy);
        QCOMPARE(entriesUnder(m_folder).size(), 1);
        removeStagingFileInFlight();
        QCOMPARE(entriesUnder(m_folder), QSet<QString>());
        copy.reset();
        // Nothing in flight any more: nothing else is touched.
        QVERIFY(writeFile(m_folder + u"/photo.jpg"_s, "placed"));
        removeStagingFileInFlight();
        QCOMPARE(entriesUnder(m_folder), QSet<QString>{u"photo.jpg"_s});
    }

    void writingOutSucceeds() {
        QCOMPARE(syncFolder(m_folder), 0);
        QCOMPARE(syncFileSystemOf(m_folder), 0);
        QCOMPARE(syncFolder(m_folder + u"/missing"_s), ENOENT);
    }
};

QTEST_GUILESS_MAIN(TestFilePlacement)
#include "test_file_placement.moc"
