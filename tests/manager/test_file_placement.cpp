#include "file_placement.h"
#include "placement_fixture.h"
#include "system_error.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/mount.h>

using namespace Qt::StringLiterals;
using namespace fixture;

Q_DECLARE_METATYPE(CopyStaging)

namespace {

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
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

    void writingOutSucceeds() {
        QCOMPARE(syncFolder(m_folder), 0);
        QCOMPARE(syncFileSystemOf(m_folder), 0);
        QCOMPARE(syncFolder(m_folder + u"/missing"_s), ENOENT);
    }
};

QTEST_GUILESS_MAIN(TestFilePlacement)
#include "test_file_placement.moc"
