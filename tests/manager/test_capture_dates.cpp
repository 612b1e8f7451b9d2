#include "capture_date.h"
#include "folder_scan.h"
#include "organize_run.h"
#include "test_files.h"

#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

const QString fixtures = QStringLiteral(PLIVRA_CAPTURE_FIXTURES);

// The file time every copied fixture gets, far from any capture date: its day is the file-times folder.
QDateTime fileTime() {
    return QDateTime(QDate(2024, 5, 17), QTime(12, 0));
}

} // namespace

// Files made by real cameras' tools (tests/data/capture_dates/make_fixtures), placed by the date they
// were taken. The whole test runs in Los Angeles, where a UTC video time can fall on the day before.
class TestCaptureDates final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qputenv("TZ", "America/Los_Angeles");
        ::tzset();
        QCOMPARE(QDateTime(QDate(2020, 1, 1), QTime(5, 30), Qt::UTC).toLocalTime().date(), QDate(2019, 12, 31));
    }

    void wallClockTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("timeOptional");
        QTest::addColumn<QDateTime>("expected"); // invalid: no date
        const QDateTime none;
        QTest::newRow("Exif time") << u"2019:07:14 23:30:00"_s << false << QDateTime(QDate(2019, 7, 14), QTime(23, 30));
        QTest::newRow("ISO time with an offset, kept as the wall clock shows it")
            << u"2021-06-15T23:10:00+0200"_s << false << QDateTime(QDate(2021, 6, 15), QTime(23, 10));
        QTest::newRow("UTC time with fractions")
            << u"2020-01-01T05:30:00.000000Z"_s << false << QDateTime(QDate(2020, 1, 1), QTime(5, 30));
        QTest::newRow("XMP day without a time") << u"2017-05-06"_s << true << QDateTime(QDate(2017, 5, 6), QTime(0, 0));
        QTest::newRow("XMP time without seconds")
            << u"2017-05-06T12:00+01:00"_s << true << QDateTime(QDate(2017, 5, 6), QTime(12, 0));
        QTest::newRow("zero date") << u"0000:00:00 00:00:00"_s << false << none;
        QTest::newRow("month 13") << u"2019:13:01 10:00:00"_s << false << none;
        QTest::newRow("30 February") << u"2019:02:30 10:00:00"_s << false << none;
        QTest::newRow("hour 25") << u"2019:02:03 25:00:00"_s << false << none;
        QTest::newRow("Exif day without its time") << u"2019:07:14"_s << false << none;
        QTest::newRow("blank Exif time") << u"    :  :     :  :  "_s << false << none;
        QTest::newRow("XMP year alone") << u"2017"_s << true << none;
        QTest::newRow("XMP year and month") << u"2017-05"_s << true << none;
        QTest::newRow("mixed separators") << u"2019:07-14 10:00:00"_s << false << none;
    }

    void wallClockTime() {
        QFETCH(QString, text);
        QFETCH(bool, timeOptional);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> time = ::wallClockTime(text, timeOptional);
        QCOMPARE(time.has_value(), expected.isValid());
        if (time)
            QCOMPARE(*time, expected);
    }

    void folderAndSource_data() {
        QTest::addColumn<QStringList>("files"); // copied into the origin; the first is the one looked at
        QTest::addColumn<DateSource>("source");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("origin");
        const auto taken = DateSource::captureDate;
        QTest::newRow("DateTimeOriginal, not the later CreateDate nor the file time")
            << QStringList{u"original.jpg"_s} << taken << u"2019/07/14"_s << u"exif"_s;
        QTest::newRow("file times chosen: the same photo by its file time")
            << QStringList{u"original.jpg"_s} << DateSource::fileTimes << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("only CreateDate") << QStringList{u"create_date.jpg"_s} << taken << u"2018/03/02"_s << u"exif"_s;
        QTest::newRow("zero DateTimeOriginal falls back to the file time")
            << QStringList{u"zero_date.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("only XMP photoshop:DateCreated")
            << QStringList{u"xmp_only.jpg"_s} << taken << u"2017/05/06"_s << u"xmp"_s;
        QTest::newRow("MP4 creation_time 2020-01-01 05:30 UTC is New Year's Eve in Los Angeles")
            << QStringList{u"video.mp4"_s} << taken << u"2019/12/31"_s << u"video"_s;
        QTest::newRow("MOV with Apple's wall-clock creationdate over a UTC creation_time of the next day")
            << QStringList{u"apple.mov"_s} << taken << u"2021/06/15"_s << u"video"_s;
        QTest::newRow("HEIC with Exif") << QStringList{u"photo.heic"_s} << taken << u"2022/02/22"_s << u"exif"_s;
        QTest::newRow("JPEG cut off inside its Exif block falls back without a failure")
            << QStringList{u"damaged.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("text file") << QStringList{u"notes.txt"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("sidecar without a date takes its photo's")
            << QStringList{u"IMG_0001.xmp"_s, u"IMG_0001.jpg"_s} << taken << u"2016/11/30"_s << u"exif"_s;
        QTest::newRow("sidecar named after the photo's whole name takes its date")
            << QStringList{u"IMG_0001.jpg.xmp"_s, u"IMG_0001.jpg"_s} << taken << u"2016/11/30"_s << u"exif"_s;
        QTest::newRow("a photo's own date goes before its namesake's")
            << QStringList{u"create_date.jpg"_s, u"create_date.mp4"_s} << taken << u"2018/03/02"_s << u"exif"_s;
        QTest::newRow("sidecar alone keeps its file time")
            << QStringList{u"IMG_0001.xmp"_s} << taken << u"2024/05/17"_s << u"file"_s;
    }

    // The plan and the run place the file in the same folder, by the same date, and fail nothing.
    void folderAndSource() {
        QFETCH(QStringList, files);
        QFETCH(DateSource, source);
        QFETCH(QString, folder);
        QFETCH(QString, origin);
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        for (const QString& name : files) {
            // A copy under another name keeps its content: IMG_0001.jpg.xmp is IMG_0001.xmp.
            QString fixture = name == u"IMG_0001.jpg.xmp"_s ? u"IMG_0001.xmp"_s : name;
            if (fixture == u"create_date.mp4"_s)
                fixture = u"video.mp4"_s;
            QVERIFY(writeFile(originPath + u'/' + name, readFile(fixtures + u'/' + fixture), fileTime()));
        }

        FileManager job;
        job.originPath = originPath;
        job.destinationPath = destination;
        job.dateSource = source;
        ScanResult scanned = scanFolder(originPath);
        QVERIFY(std::holds_alternative<FilesByExtension>(scanned));
        job.filesByExtension = std::get<FilesByExtension>(std::move(scanned));

        const QList<Placement> plan = planSelectedFiles(job);
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), files.size());
        QCOMPARE(plan, result.placements);
        const QString looked = originPath + u'/' + files.first();
        const auto placement = std::find_if(result.placements.cbegin(), result.placements.cend(),
                                            [&](const Placement& p) { return p.source == looked; });
        QVERIFY(placement != result.placements.cend());
        QCOMPARE(placement->target, destination + u'/' + folder + u'/' + files.first());
        QCOMPARE(dateOriginKey(placement->dateOrigin), origin);
        QCOMPARE(readFile(placement->target), readFile(looked));
    }

    // More files than the reading thread keeps ahead of a run, and a photo among the last of them: the
    // run waits for the reader and the reader for the run, and each file gets its own date.
    void runLongerThanTheReadAheadWindow() {
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        constexpr int files = 9000;
        for (int i = 0; i < files; ++i)
            QVERIFY(writeFile(originPath + u"/f%1/n%2.txt"_s.arg(i % 10).arg(i), QByteArray(), fileTime()));
        QVERIFY(writeFile(originPath + u"/zz/original.jpg"_s, readFile(fixtures + u"/original.jpg"_s), fileTime()));

        FileManager job;
        job.originPath = originPath;
        job.destinationPath = destination;
        job.dateSource = DateSource::captureDate;
        ScanResult scanned = scanFolder(originPath);
        QVERIFY(std::holds_alternative<FilesByExtension>(scanned));
        job.filesByExtension = std::get<FilesByExtension>(std::move(scanned));
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), files + 1);
        for (const Placement& placement : result.placements) {
            const bool photo = placement.source.endsWith(u".jpg"_s);
            QCOMPARE(placement.dateOrigin, photo ? DateOrigin::exif : DateOrigin::file);
            QVERIFY(placement.target.startsWith(destination + (photo ? u"/2019/07/14/"_s : u"/2024/05/17/"_s)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCaptureDates)
#include "test_capture_dates.moc"
