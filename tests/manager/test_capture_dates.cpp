/*
 * Runs whole organising jobs on real fixture files and checks which date folder each file lands in
 * and which source gave the date. A test copies fixtures into a temporary origin, scans them into
 * a FileManager's catalogue, and calls organizeSelectedFiles(), in most tests after
 * planSelectedFiles() so that plan and run can be compared. The plan has to be made before the
 * run, because a moving run empties the origin. The copied files share one modification time, so a
 * file in that day's folder went by its file time unless its date origin says otherwise. The time
 * zone is state shared by the whole process: it is set once at the start, and a test that changes
 * it must put it back.
 */
#include "dates/capture_date.h"
#include "files/native_path.h"
#include "run/organize_run.h"
#include "scan/folder_scan.h"
#include "test_files.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The build has to define the macro as a string literal, because QStringLiteral works on literals
// alone. The path is used without a trailing slash; callers add u'/' themselves.
const QString fixtures = QStringLiteral(PLIVRA_CAPTURE_FIXTURES);

// The file time every copied fixture gets, far from any capture date: its day is the file-times folder.
QDateTime fileTime() {
    // Worked out on each call, so it means noon in whatever zone TZ names at that moment, and the
    // file-time day stays 17 May even in the tests that switch zones. Many expected folders spell
    // this day out as 2024/05/17, and the rows about dates later than the file depend on it too,
    // so changing it means changing those rows.
    return QDateTime(QDate(2024, 5, 17), QTime(12, 0));
}

// Copies each fixture into `origin`: "name" is the fixture of that name, "name<fixture" the fixture
// under another name (a video named .jpg, a sidecar named after another photo).
bool copyFixtures(const QString& origin, const QStringList& entries) {
    // The result is a bool rather than a QVERIFY in here, since a failing QVERIFY returns from the
    // function it stands in; the test has to wrap the call in its own QVERIFY to stop.
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(u'<');
        // Without a '<' the split gives one part, so first() and last() are the same name.
        // "clip.jpg<video.mp4" gives the parts "clip.jpg" and "video.mp4": the bytes are read from
        // the second and written under the first. Most callers do not create the origin folder
        // themselves and rely on writeFile() to make it.
        if (!writeFile(origin + u'/' + parts.first(), readFile(fixtures + u'/' + parts.last()), fileTime()))
            return false;
    }
    return true;
}

// `job` made a job on every file of `origin`, into `destination`, by `source`.
void prepareJob(FileManager& job, const QString& origin, const QString& destination, DateSource source) {
    // The move and skip options keep the defaults of FileManager; a test that needs others sets
    // them after this call and before planning.
    job.originPath = origin;
    job.destinationPath = destination;
    job.dateSource = source;
    // A failed scan is not reported from here: the catalogue simply stays empty, and the tests
    // notice it when they compare the number of placements with the number of files they wrote. On
    // success the map is moved out of the variant, not copied.
    ScanResult scanned = scanFolder(origin);
    if (std::holds_alternative<FilesByExtension>(scanned))
        job.filesByExtension = std::get<FilesByExtension>(std::move(scanned));
}

// Writes `content` to the file at the native path `path`, a name Qt's own file classes cannot open,
// with fileTime() as its modification time.
bool writeNativeFile(const QByteArray& path, const QByteArray& content) {
    // O_EXCL makes the call fail when the name is already there, so two equal entries in a test's
    // table cannot silently overwrite each other.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure as well. The result is kept until the end so that the
    // times are still set and the descriptor is still closed.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // The times are set after the write, because writing would move the modification time to the
    // present. Entry 0 is the access time and entry 1 the modification time; futimens() takes
    // both, so both get the same value.
    timespec times[2]{};
    times[0].tv_sec = time_t(fileTime().toSecsSinceEpoch());
    times[1] = times[0];
    return ::futimens(fd, times) == 0 && ::close(fd) == 0 && written;
}

// The placement of the file at `source`, or nullptr.
const Placement* placementOf(const RunResult& result, const QString& source) {
    // Searches the files the run placed, not those it found already in the destination. The
    // pointer leads into the list of `result`, so it holds only while that result lives and its
    // list is left unchanged.
    const auto found = std::find_if(result.placements.cbegin(), result.placements.cend(),
                                    [&](const Placement& p) { return p.source == source; });
    // Callers must check for nullptr before reading a field, which they do with QVERIFY right
    // after the call.
    return found == result.placements.cend() ? nullptr : &*found;
}

} // namespace

// Files made by real cameras' tools (tests/data/capture_dates/make_fixtures), placed by the date they
// were taken. The whole test runs in Los Angeles, where a UTC video time can fall on the day before.
class TestCaptureDates final : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this slot before every other one, so each test and each file time starts from
    // the Los Angeles zone. tzset() makes the C library read the changed variable again.
    void initTestCase() {
        qputenv("TZ", "America/Los_Angeles");
        ::tzset();
        // Proves that the zone really took effect: 05:30 UTC less eight hours is 21:30 on 31
        // December 2019. On a machine without zone data the day would stay 1 January, and the
        // video rows further down would fail for a reason hard to see.
        QCOMPARE(QDateTime(QDate(2020, 1, 1), QTime(5, 30), Qt::UTC).toLocalTime().date(), QDate(2019, 12, 31));
    }

    // Each expected value is a local QDateTime holding the digits of the text. An offset or a "Z"
    // does not shift them: 23:10 at +0200 is expected as 23:10, not as 21:10 UTC. With
    // timeOptional a full day alone is accepted and becomes midnight, while a year, or a year and
    // month, is still refused.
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
        // From here on the rows are texts that must give no date. Digits in the right places are
        // not enough: the month, the day within its month and the hour have to exist, and both
        // date separators have to be the same.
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
        // The leading :: is needed because this slot has the same name as the function it tests;
        // without it the name would find the slot.
        const std::optional<QDateTime> time = ::wallClockTime(text, timeOptional);
        // Presence is compared first, with an invalid expected time standing for "no date". The
        // value is read only when there is one, so the rows without a date end here.
        QCOMPARE(time.has_value(), expected.isValid());
        if (time)
            QCOMPARE(*time, expected);
    }

    // Only the first entry of "files" is checked for its folder and origin. The others are
    // companions it may borrow a date from, or must not, but each of them still has to be placed.
    // "folder" and "origin" are checked together because a right day from the wrong source would
    // otherwise pass.
    void folderAndSource_data() {
        QTest::addColumn<QStringList>("files"); // copied into the origin; the first is the one looked at
        QTest::addColumn<DateSource>("source");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("origin");
        const auto taken = DateSource::captureDate;
        QTest::newRow("DateTimeOriginal, not the later CreateDate nor the file time")
            << QStringList{u"original.jpg"_s} << taken << u"2019/07/14"_s << u"exif"_s;
        // The same photo as in the row before, so the two rows differ in the chosen source alone:
        // its Exif would give 2019/07/14, and choosing file times gives 2024/05/17.
        QTest::newRow("file times chosen: the same photo by its file time")
            << QStringList{u"original.jpg"_s} << DateSource::fileTimes << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("only CreateDate") << QStringList{u"create_date.jpg"_s} << taken << u"2018/03/02"_s << u"exif"_s;
        // This fixture serves many later rows as the photo without a date of its own. If it ever
        // gained a usable date, those rows would no longer test borrowing.
        QTest::newRow("zero DateTimeOriginal falls back to the file time")
            << QStringList{u"zero_date.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("only XMP photoshop:DateCreated")
            << QStringList{u"xmp_only.jpg"_s} << taken << u"2017/05/06"_s << u"xmp"_s;
        // A video's creation time is in UTC and is turned into local time before the day is taken:
        // 05:30 less eight hours is 21:30 on the day before, hence the folder 2019/12/31 instead
        // of 2020/01/01.
        QTest::newRow("MP4 creation_time 2020-01-01 05:30 UTC is New Year's Eve in Los Angeles")
            << QStringList{u"video.mp4"_s} << taken << u"2019/12/31"_s << u"video"_s;
        QTest::newRow("MOV with Apple's wall-clock creationdate over a UTC creation_time of the next day")
            << QStringList{u"apple.mov"_s} << taken << u"2021/06/15"_s << u"video"_s;
        QTest::newRow("HEIC with Exif") << QStringList{u"photo.heic"_s} << taken << u"2022/02/22"_s << u"exif"_s;
        QTest::newRow("JPEG cut off inside its Exif block falls back without a failure")
            << QStringList{u"damaged.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("text file") << QStringList{u"notes.txt"_s} << taken << u"2024/05/17"_s << u"file"_s;
        // The sidecar is the first entry, so it is the file looked at. Having no date itself, it
        // takes the photo's day, and its origin reads "sidecar" rather than "exif" to show that
        // the date was borrowed.
        QTest::newRow("sidecar without a date takes its photo's")
            << QStringList{u"IMG_0001.xmp"_s, u"IMG_0001.jpg"_s} << taken << u"2016/11/30"_s << u"sidecar"_s;
        QTest::newRow("sidecar named after the photo's whole name takes its date")
            << QStringList{u"IMG_0001.jpg.xmp<IMG_0001.xmp"_s, u"IMG_0001.jpg"_s} << taken << u"2016/11/30"_s
            << u"sidecar"_s;
        // Both files have a date here, 2018/03/02 in the photo and 2019/12/31 in the video, so the
        // folder shows which one was used.
        QTest::newRow("a photo's own date goes before its namesake's")
            << QStringList{u"create_date.jpg"_s, u"create_date.mp4<video.mp4"_s} << taken << u"2018/03/02"_s
            << u"exif"_s;
        QTest::newRow("sidecar alone keeps its file time")
            << QStringList{u"IMG_0001.xmp"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("a video's thumbnail takes the video's date")
            << QStringList{u"MVI_0002.thm<notes.txt"_s, u"MVI_0002.mp4<video.mp4"_s} << taken << u"2019/12/31"_s
            << u"sidecar"_s;
        // Borrowing depends on the kinds of both files, not on the shared name alone. A JPEG may
        // take a RAW file's date and a thumbnail a video's, but the next two rows refuse a video's
        // date to a photo and a photo's date to a text file.
        QTest::newRow("a JPEG without a date takes its RAW twin's")
            << QStringList{u"IMG_0003.jpg<zero_date.jpg"_s, u"IMG_0003.cr2<original.jpg"_s} << taken << u"2019/07/14"_s
            << u"sidecar"_s;
        QTest::newRow("a photo without a date does not take its namesake video's")
            << QStringList{u"clip.heic<zero_date.jpg"_s, u"clip.mov<apple.mov"_s} << taken << u"2024/05/17"_s
            << u"file"_s;
        QTest::newRow("a text file does not take its namesake photo's date")
            << QStringList{u"IMG_0001.txt<notes.txt"_s, u"IMG_0001.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;

        // The content, not the name, says which reader a file goes to.
        QTest::newRow("MP4 named .jpg by its video date")
            << QStringList{u"clip.jpg<video.mp4"_s} << taken << u"2019/12/31"_s << u"video"_s;
        QTest::newRow("MP4 named .heic by its video date")
            << QStringList{u"clip.heic<video.mp4"_s} << taken << u"2019/12/31"_s << u"video"_s;
        QTest::newRow("MP4 named .cr2 by its video date")
            << QStringList{u"clip.cr2<video.mp4"_s} << taken << u"2019/12/31"_s << u"video"_s;
        QTest::newRow("QuickTime named .nef by its video date")
            << QStringList{u"clip.nef<apple.mov"_s} << taken << u"2021/06/15"_s << u"video"_s;
        QTest::newRow("JPEG named .heic by its Exif")
            << QStringList{u"photo.heic<original.jpg"_s} << taken << u"2019/07/14"_s << u"exif"_s;
        QTest::newRow("HEIC named .jpg by its Exif")
            << QStringList{u"photo.jpg<photo.heic"_s} << taken << u"2022/02/22"_s << u"exif"_s;
        QTest::newRow("text named .mp4 by its file time")
            << QStringList{u"clip.mp4<notes.txt"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("AVI's IDIT is the camera's clock, not UTC")
            << QStringList{u"camera.avi"_s} << taken << u"2020/01/13"_s << u"video"_s;
        QTest::newRow("CR3 by the Exif in its CMT2 box")
            << QStringList{u"canon.cr3"_s} << taken << u"2018/10/20"_s << u"exif"_s;
        QTest::newRow("a CR3's sidecar takes its date")
            << QStringList{u"IMG_0004.xmp<IMG_0001.xmp"_s, u"IMG_0004.cr3<canon.cr3"_s} << taken << u"2018/10/20"_s
            << u"sidecar"_s;
        // Unlike IMG_0001.xmp this sidecar carries a date, so it goes by that date with the origin
        // "xmp" and needs no partner.
        QTest::newRow("XMP sidecar by its own date, as XMP")
            << QStringList{u"late_evening.xmp"_s} << taken << u"2019/07/14"_s << u"xmp"_s;
        QTest::newRow("X3F of the first Sigma models by its TIME property")
            << QStringList{u"sigma_sd10.x3f"_s} << taken << u"2010/07/14"_s << u"exif"_s;
        QTest::newRow("X3F with a JPEG preview by its TIME property")
            << QStringList{u"sigma_dp2.x3f"_s} << taken << u"2012/03/09"_s << u"exif"_s;
        QTest::newRow("X3F without TIME by its preview's Exif")
            << QStringList{u"sigma_no_time.x3f"_s} << taken << u"2012/03/09"_s << u"exif"_s;
        QTest::newRow("an X3F's sidecar takes its date")
            << QStringList{u"sigma_dp2.xmp<IMG_0001.xmp"_s, u"sigma_dp2.x3f"_s} << taken << u"2012/03/09"_s
            << u"sidecar"_s;
        QTest::newRow("AVCHD .mts by the camcorder's clock in its video stream")
            << QStringList{u"camcorder.mts"_s} << taken << u"2011/12/24"_s << u"video"_s;
        QTest::newRow("AVCHD .m2ts as a Blu-ray folder names it")
            << QStringList{u"00001.m2ts<camcorder.mts"_s} << taken << u"2011/12/24"_s << u"video"_s;
        QTest::newRow("a transport stream without the camcorder's date falls back to the file time")
            << QStringList{u"broadcast.mts<unix_minus_one.mkv"_s} << taken << u"2024/05/17"_s << u"file"_s;

        // Times no camera took a picture at: the file goes by its file times.
        QTest::newRow("Exif year 1 is no date")
            << QStringList{u"year_one.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;
        // This row and the next hold the two sides of one limit. The file time is noon on 17 May
        // 2024: a capture date years after it is refused, while one on the morning of 18 May is
        // kept, although it too is later than the file.
        QTest::newRow("Exif date years after the file was written is no date")
            << QStringList{u"future.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("Exif date the morning after the file was written still counts")
            << QStringList{u"next_morning.jpg"_s} << taken << u"2024/05/18"_s << u"exif"_s;
        QTest::newRow("Matroska creation time of Unix -1 is no date")
            << QStringList{u"unix_minus_one.mkv"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("Matroska creation time in 1850 is no date")
            << QStringList{u"matroska_1850.mkv"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("QuickTime creation time of 0xFFFFFFFF is no date")
            << QStringList{u"quicktime_minus_one.mp4"_s} << taken << u"2024/05/17"_s << u"file"_s;
        // A refused date must not be lent either. The photo falls back to its file time, and the
        // sidecar goes by its own file time with the origin "file", not "sidecar".
        QTest::newRow("a year-1 photo's sidecar borrows no date")
            << QStringList{u"year_one.xmp<IMG_0001.xmp"_s, u"year_one.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;

        // A cloud take-out's JSON sidecar, in each of its names: photoTakenTime, 02:00 UTC on the 13th.
        QTest::newRow("take-out photo.jpg.json")
            << QStringList{u"photo.jpg<zero_date.jpg"_s, u"photo.jpg.json<takeout.json"_s} << taken << u"2019/02/12"_s
            << u"takeout"_s;
        QTest::newRow("take-out supplemental-metadata")
            << QStringList{u"photo.jpg<zero_date.jpg"_s, u"photo.jpg.supplemental-metadata.json<takeout.json"_s}
            << taken << u"2019/02/12"_s << u"takeout"_s;
        QTest::newRow("take-out supplemental-metadata shortened")
            << QStringList{u"photo.jpg<zero_date.jpg"_s, u"photo.jpg.supplemental-metada.json<takeout.json"_s} << taken
            << u"2019/02/12"_s << u"takeout"_s;
        QTest::newRow("take-out supplemental-metadata shortened to suppl")
            << QStringList{u"photo.jpg<zero_date.jpg"_s, u"photo.jpg.suppl.json<takeout.json"_s} << taken
            << u"2019/02/12"_s << u"takeout"_s;
        // The counter stands before the extension in the photo's name but after it in the JSON's.
        // The plain photo.jpg is present as well, so the match has to take the counter into
        // account and not just the common beginning.
        QTest::newRow("take-out second photo of a name: photo(1).jpg, photo.jpg(1).json")
            << QStringList{u"photo(1).jpg<zero_date.jpg"_s, u"photo.jpg(1).json<takeout.json"_s,
                           u"photo.jpg<zero_date.jpg"_s}
            << taken << u"2019/02/12"_s << u"takeout"_s;
        QTest::newRow("take-out second photo, supplemental-metadata(1)")
            << QStringList{u"photo(1).jpg<zero_date.jpg"_s, u"photo.jpg.supplemental-metadata(1).json<takeout.json"_s}
            << taken << u"2019/02/12"_s << u"takeout"_s;
        // The JSON's name is 46 characters of the picture's name plus the five of ".json", 51 in
        // all. The cut removes the extension and the last letter of "team", so the picture can be
        // found only by how its name begins.
        QTest::newRow("take-out long name cut at 51 characters")
            << QStringList{u"Screenshot from the meeting with the whole team.png<zero_date.jpg"_s,
                           u"Screenshot from the meeting with the whole tea.json<takeout.json"_s}
            << taken << u"2019/02/12"_s << u"takeout"_s;
        QTest::newRow("take-out edited copy takes its original's JSON")
            << QStringList{u"photo-edited.jpg<zero_date.jpg"_s, u"photo.jpg.json<takeout.json"_s} << taken
            << u"2019/02/12"_s << u"takeout"_s;
        // The same pair as in the first take-out row, seen from the other side. The photo takes
        // its date from the JSON and is marked "takeout"; the JSON then follows the photo and is
        // marked "sidecar".
        QTest::newRow("take-out JSON follows its photo")
            << QStringList{u"photo.jpg.json<takeout.json"_s, u"photo.jpg<zero_date.jpg"_s} << taken << u"2019/02/12"_s
            << u"sidecar"_s;
        QTest::newRow("a photo's own Exif goes before its take-out JSON")
            << QStringList{u"original.jpg"_s, u"original.jpg.json<takeout.json"_s} << taken << u"2019/07/14"_s
            << u"exif"_s;
        QTest::newRow("a take-out JSON of another photo is not taken")
            << QStringList{u"photo.jpg<zero_date.jpg"_s, u"photo2.jpg.json<takeout.json"_s} << taken << u"2024/05/17"_s
            << u"file"_s;
        QTest::newRow("take-out photo.jpg.json travels with its photo")
            << QStringList{u"photo.jpg.json<takeout.json"_s, u"photo.jpg<original.jpg"_s} << taken << u"2019/07/14"_s
            << u"sidecar"_s;
        QTest::newRow("take-out supplemental-metadata travels with its photo")
            << QStringList{u"photo.jpg.supplemental-metadata.json<takeout.json"_s, u"photo.jpg<original.jpg"_s} << taken
            << u"2019/07/14"_s << u"sidecar"_s;
        QTest::newRow("take-out supplemental-metadata shortened travels with its photo")
            << QStringList{u"photo.jpg.supplemental-me.json<takeout.json"_s, u"photo.jpg<original.jpg"_s} << taken
            << u"2019/07/14"_s << u"sidecar"_s;
        // Each photo has a date of its own so that a wrong match shows: photo(1).jpg gives
        // 2019/07/14, while photo.jpg would give 2018/03/02.
        QTest::newRow("take-out suppl(1) travels with photo(1).jpg, not photo.jpg")
            << QStringList{u"photo.jpg.suppl(1).json<takeout.json"_s, u"photo(1).jpg<original.jpg"_s,
                           u"photo.jpg<create_date.jpg"_s}
            << taken << u"2019/07/14"_s << u"sidecar"_s;
        QTest::newRow("take-out JSON of a video travels with the video")
            << QStringList{u"clip.mp4.supplemental-metadata.json<takeout.json"_s, u"clip.mp4<video.mp4"_s} << taken
            << u"2019/12/31"_s << u"sidecar"_s;
        // Names cut at 51 characters inside the picture's own name: the JSON file goes where the one
        // picture whose name begins so goes.
        QTest::newRow("take-out JSON cut inside its photo's name travels with it")
            << QStringList{u"Screenshot from the meeting with the whole tea.json<takeout.json"_s,
                           u"Screenshot from the meeting with the whole team.jpg<original.jpg"_s}
            << taken << u"2019/07/14"_s << u"sidecar"_s;
        // The date goes there and back: the JSON gives the undated photo 12 February 2019, then
        // takes the folder of that photo. Both steps have to find the partner from the shortened
        // name.
        QTest::newRow("take-out JSON cut inside its photo's name takes the date the JSON gave it")
            << QStringList{u"Screenshot from the meeting with the whole tea.json<takeout.json"_s,
                           u"Screenshot from the meeting with the whole team.jpg<zero_date.jpg"_s}
            << taken << u"2019/02/12"_s << u"sidecar"_s;
        // The counter counts towards the length: 43 characters of the name, three for "(1)" and
        // five for ".json" make 51. The video without the counter has no usable date, so matching
        // it by mistake would put the JSON in 2024/05/17.
        QTest::newRow("take-out JSON cut inside a video's name, with a counter")
            << QStringList{u"Our trip to the coast, the first evening on(1).json<takeout.json"_s,
                           u"Our trip to the coast, the first evening on the beach(1).mp4<video.mp4"_s,
                           u"Our trip to the coast, the first evening on the beach.mp4<matroska_1850.mkv"_s}
            << taken << u"2019/12/31"_s << u"sidecar"_s;
        QTest::newRow("take-out JSON cut inside an edited photo's name goes with the original")
            << QStringList{u"Screenshot from the meeting with the whole tea.json<takeout.json"_s,
                           u"Screenshot from the meeting with the whole team-edited.jpg<create_date.jpg"_s,
                           u"Screenshot from the meeting with the whole team.jpg<original.jpg"_s}
            << taken << u"2019/07/14"_s << u"sidecar"_s;
        // Two photos begin with the 46 characters left in the JSON's name, and nothing tells which
        // one is meant. No partner is chosen then, and the JSON keeps its file time instead of a
        // guess.
        QTest::newRow("take-out JSON cut where two photos' names begin alike stays by its file times")
            << QStringList{u"Screenshot from the meeting with the whole tea.json<takeout.json"_s,
                           u"Screenshot from the meeting with the whole team.jpg<original.jpg"_s,
                           u"Screenshot from the meeting with the whole team 2.jpg<create_date.jpg"_s}
            << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("a JSON name of 51 characters that begins no photo's name lends nothing")
            << QStringList{u"Screenshot from the meeting with the whole tea.json<takeout.json"_s,
                           u"Screenshot from another meeting with the whole team.jpg<original.jpg"_s}
            << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("a JSON without photoTakenTime gives nothing")
            << QStringList{u"photo.jpg<zero_date.jpg"_s, u"photo.jpg.json<notes.txt"_s} << taken << u"2024/05/17"_s
            << u"file"_s;

        // The date a phone wrote in the name, after the metadata and the take-out JSON.
        QTest::newRow("Android name") << QStringList{u"IMG_20230213_184614.jpg<zero_date.jpg"_s} << taken
                                      << u"2023/02/13"_s << u"name"_s;
        QTest::newRow("WhatsApp name on a video without a creation time")
            << QStringList{u"VID-20190101-WA0001.mp4<notes.txt"_s} << taken << u"2019/01/01"_s << u"name"_s;
        QTest::newRow("a photo's own Exif goes before its name")
            << QStringList{u"IMG_20230213_184614.jpg<original.jpg"_s} << taken << u"2019/07/14"_s << u"exif"_s;
        // Three sources compete in this row: the Exif date is unusable, the name says 13 February
        // 2023 and the JSON says 12 February 2019. The JSON wins, which places the name below it
        // and above the file time.
        QTest::newRow("a take-out JSON goes before the name")
            << QStringList{u"IMG_20230213_184614.jpg<zero_date.jpg"_s, u"IMG_20230213_184614.jpg.json<takeout.json"_s}
            << taken << u"2019/02/12"_s << u"takeout"_s;
        QTest::newRow("file times chosen: the name is not read")
            << QStringList{u"IMG_20230213_184614.jpg<zero_date.jpg"_s} << DateSource::fileTimes << u"2024/05/17"_s
            << u"file"_s;
        QTest::newRow("a camera counter is no date")
            << QStringList{u"IMG_1234.jpg<zero_date.jpg"_s} << taken << u"2024/05/17"_s << u"file"_s;
        // A name with a full date in it counts for pictures and videos, as the rows above show,
        // but not for a .txt file, which stays with its file time.
        QTest::newRow("a text file's name is not read")
            << QStringList{u"IMG_20230213_184614.txt<notes.txt"_s} << taken << u"2024/05/17"_s << u"file"_s;
        QTest::newRow("a sidecar follows its photo dated by its name")
            << QStringList{u"IMG_20230213_184614.xmp<IMG_0001.xmp"_s, u"IMG_20230213_184614.jpg<zero_date.jpg"_s}
            << taken << u"2023/02/13"_s << u"sidecar"_s;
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
        // The destination exists before the job starts, while the origin appears with the first
        // copied fixture.
        QVERIFY(QDir().mkpath(destination));
        QVERIFY(copyFixtures(originPath, files));

        FileManager job;
        prepareJob(job, originPath, destination, source);
        // Planning comes first and must leave the files untouched, since the run has to meet the
        // same origin. The lists are compared without sorting, so the order of the placements is
        // part of what is checked.
        const QList<Placement> plan = planSelectedFiles(job);
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), files.size());
        QCOMPARE(plan, result.placements);
        // Takes the part before '<', which is the name the fixture has in the origin; an entry
        // without '<' comes back whole.
        const QString name = files.first().section(u'<', 0, 0);
        const QString looked = originPath + u'/' + name;
        const Placement* placement = placementOf(result, looked);
        QVERIFY(placement);
        QCOMPARE(placement->target, destination + u'/' + folder + u'/' + name);
        QCOMPARE(dateOriginKey(placement->dateOrigin), origin);
        // Reads the original after the run, so this works because the job's default option copies.
        // With a move, `looked` would be gone by now.
        QCOMPARE(readFile(placement->target), readFile(looked));
    }

    // A date written as the camera's clock is that day whatever the machine's zone: here the zones
    // furthest east and west of UTC. XMP sidecars with an offset or without a time, and Canon's CRW,
    // whose time stamp is the camera's clock in seconds.
    void wallClockInAnyZone_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<DateOrigin>("origin");
        // Each case runs once per zone, fourteen rows in all. A conversion to local time would
        // show in one zone or the other: 23:30 at +02:00 is 21:30 UTC, already 15 July in
        // Kiritimati, and 00:30 at +02:00 is 22:30 UTC of the day before, still 13 July in Adak.
        for (const QByteArray& zone : {"Pacific/Kiritimati"_ba, "America/Adak"_ba}) {
            QTest::addRow("%s, 23:30 at +02:00", zone.constData())
                << zone << u"late_evening.xmp"_s << u"2019/07/14"_s << DateOrigin::xmp;
            QTest::addRow("%s, 00:30 at +02:00", zone.constData())
                << zone << u"early_morning.xmp"_s << u"2019/07/14"_s << DateOrigin::xmp;
            QTest::addRow("%s, a day without a time", zone.constData())
                << zone << u"day_only.xmp"_s << u"2017/05/06"_s << DateOrigin::xmp;
            QTest::addRow("%s, CRW taken at 23:30", zone.constData())
                << zone << u"powershot.crw"_s << u"2004/08/21"_s << DateOrigin::exif;
            QTest::addRow("%s, X3F taken at 23:30", zone.constData())
                << zone << u"sigma_sd10.x3f"_s << u"2010/07/14"_s << DateOrigin::exif;
            QTest::addRow("%s, X3F's preview Exif at 00:15", zone.constData())
                << zone << u"sigma_no_time.x3f"_s << u"2012/03/09"_s << DateOrigin::exif;
            QTest::addRow("%s, AVCHD recorded at 23:45", zone.constData())
                << zone << u"camcorder.mts"_s << u"2011/12/24"_s << DateOrigin::video;
        }
    }

    void wallClockInAnyZone() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(DateOrigin, origin);
        // The zone is switched before the files are written, so that their file time is noon in
        // the new zone.
        qputenv("TZ", zone);
        ::tzset();
        // A guard is used because a failing QVERIFY or QCOMPARE returns at once. Without it, one
        // failed row would leave its zone behind, and the later tests, which count on Los Angeles,
        // would fail too.
        const auto restoreZone = qScopeGuard([] {
            qputenv("TZ", "America/Los_Angeles");
            ::tzset();
        });
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        QVERIFY(copyFixtures(originPath, {file}));
        FileManager job;
        prepareJob(job, originPath, destination, DateSource::captureDate);
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        const Placement* placement = placementOf(result, originPath + u'/' + file);
        QVERIFY(placement);
        QCOMPARE(placement->target, destination + u'/' + folder + u'/' + file);
        QCOMPARE(placement->dateOrigin, origin);
    }

    // Cut and damaged copies of every fixture, under the names of photos, videos and sidecars: no
    // parser is handed a file it was not made for, none crashes or hangs, and every file is placed,
    // by its capture date where one is left, else by its file times. The bytes are the same on every
    // run (a fixed seed).
    void damagedFilesArePlaced() {
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        // The names of the copies are built from the base names of these fixtures, so no two
        // entries may share one. With an "original.heic" beside "original.jpg", the second set
        // would overwrite the first and `count` would exceed the files on disk.
        const QStringList sources = {u"original.jpg"_s,  u"xmp_only.jpg"_s,  u"photo.heic"_s,       u"video.mp4"_s,
                                     u"apple.mov"_s,     u"camera.avi"_s,    u"late_evening.xmp"_s, u"canon.cr3"_s,
                                     u"powershot.crw"_s, u"sigma_dp2.x3f"_s, u"camcorder.mts"_s};
        const QStringList extensions = {u"jpg"_s, u"heic"_s, u"cr2"_s, u"cr3"_s, u"crw"_s,
                                        u"x3f"_s, u"mp4"_s,  u"avi"_s, u"mts"_s, u"xmp"_s};
        // All damage is drawn from this one generator in a fixed order. Adding a fixture or a
        // variant changes the bytes of everything drawn after it, so a failure can be repeated
        // only with the lists as they were.
        QRandomGenerator random(20240517);
        int count = 0;
        for (const QString& source : sources) {
            const QByteArray content = readFile(fixtures + u'/' + source);
            // Stops on an empty fixture before the code below asks for a random position in it or
            // for its size less one.
            QVERIFY(!content.isEmpty());
            QList<QByteArray> variants;
            // Cuts at the very start, within the first bytes where formats keep their signatures,
            // in the middle, and one byte before the end. Length 0 gives an empty file. A fixture
            // shorter than a given length is simply taken whole.
            for (const qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(4), qsizetype(12), qsizetype(16),
                                           qsizetype(64), content.size() / 2, content.size() - 1})
                variants.append(content.left(length));
            for (int flips = 0; flips < 12; ++flips) {
                QByteArray damaged = content;
                // Flips one to four single bits, as `flips % 4` runs through 0 to 3 three times
                // over the twelve copies. The XOR with a one-bit mask changes exactly one bit of
                // the chosen byte, so most of the file stays readable and the parsers get past its
                // beginning.
                for (int i = 0; i <= flips % 4; ++i)
                    damaged[random.bounded(int(damaged.size()))] ^= char(1 << random.bounded(8));
                variants.append(damaged);
            }
            // The array starts uninitialized, and the loop below has to fill every byte; otherwise
            // the content would differ from run to run.
            QByteArray garbage(512, Qt::Uninitialized);
            for (char& byte : garbage)
                byte = char(random.bounded(256));
            variants.append(garbage);
            for (qsizetype v = 0; v < variants.size(); ++v) {
                // Every variant is written under all ten extensions with the same base name, so a
                // damaged photo also has an .xmp and videos of its name beside it, and the search
                // for partners meets damaged files too.
                for (const QString& extension : extensions) {
                    // For example, the first cut of original.jpg becomes "original-0.jpg",
                    // "original-0.heic" and so on. Eleven fixtures with 21 variants each (eight
                    // cuts, twelve flipped copies, one of random bytes) under ten extensions make
                    // 2310 files.
                    const QString name = u"%1-%2.%3"_s.arg(QFileInfo(source).completeBaseName()).arg(v).arg(extension);
                    QVERIFY(writeFile(originPath + u'/' + name, variants.at(v), fileTime()));
                    ++count;
                }
            }
        }
        FileManager job;
        prepareJob(job, originPath, destination, DateSource::captureDate);
        const QList<Placement> plan = planSelectedFiles(job);
        const RunResult result = organizeSelectedFiles(job);
        // No particular date is expected, since a damaged file may have kept its date or lost it.
        // What is checked is that nothing fails, each file is placed once, and the plan and the
        // run read the same from the same bytes.
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), count);
        QCOMPARE(plan, result.placements);
    }

    // A move with capture dates: the photos are moved while the sidecars after them are still being
    // read, and each sidecar still lands beside its photo, as the plan said before the move.
    void moveKeepsSidecarsBesideTheirPhotos() {
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        constexpr int pairs = 300;
        QStringList entries;
        // The zero-padded number ties each pair together, such as IMG_0007.jpg and IMG_0007.thm.
        // The sidecars hold plain text without a date, so one that lost its photo would fall to
        // 2024/05/17 and be caught by the folder check below.
        for (int i = 0; i < pairs; ++i)
            entries << u"IMG_%1.jpg<original.jpg"_s.arg(i, 4, 10, QChar(u'0'))
                    << u"IMG_%1.thm<notes.txt"_s.arg(i, 4, 10, QChar(u'0'));
        QVERIFY(copyFixtures(originPath, entries));

        FileManager job;
        prepareJob(job, originPath, destination, DateSource::captureDate);
        // With a move the photo may already have left the origin when its sidecar's turn comes.
        // That is the situation under test, so copying here would make the test pass without
        // proving anything.
        job.moveOption = MoveOption::move;
        const QList<Placement> plan = planSelectedFiles(job);
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), 2 * pairs);
        QCOMPARE(result.placements, plan);
        for (const Placement& placement : result.placements) {
            QVERIFY2(placement.target.startsWith(destination + u"/2019/07/14/"_s), qPrintable(placement.target));
            QCOMPARE(placement.dateOrigin,
                     placement.source.endsWith(u".thm"_s) ? DateOrigin::sidecar : DateOrigin::exif);
            QVERIFY(QFile::exists(placement.target));
        }
    }

    // A move with take-out JSON files, half of them with names cut inside their photos' names: a JSON
    // may be moved before its photo is read, and each photo still gets the JSON's date, as the plan
    // said before the move, and each JSON goes with its photo.
    void moveKeepsTakeoutDates() {
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        constexpr int pairs = 300;
        QStringList entries;
        for (int i = 0; i < pairs; ++i) {
            // Even numbers get the full JSON name, odd ones the name cut short, 150 pairs of each,
            // so both ways of finding a partner run within the same move.
            if (i % 2 == 0) {
                entries << u"photo_%1.jpg<zero_date.jpg"_s.arg(i)
                        << u"photo_%1.jpg.supplemental-metadata.json<takeout.json"_s.arg(i);
                continue;
            }
            // A name the JSON file's cuts inside: 46 characters of it, then ".json".
            const QString photo =
                u"%1 summer holidays at the lake with the whole family.jpg"_s.arg(i, 3, 10, QChar(u'0'));
            // The number stands at the front of the name, so it survives the cut and each
            // shortened name fits one photo alone: "001 summer holidays at the lake with the
            // whole" is 46 characters. With the number at the end, all the cut names would be
            // equal.
            entries << photo + u"<zero_date.jpg"_s << photo.left(46) + u".json<takeout.json"_s;
        }
        QVERIFY(copyFixtures(originPath, entries));

        FileManager job;
        prepareJob(job, originPath, destination, DateSource::captureDate);
        job.moveOption = MoveOption::move;
        // The JSON files handled first, whatever order the scan met the extensions in.
        FilesByExtension jsonFirst;
        // Puts "json" in first and then every extension in its former order. The loop inserts
        // "json" a second time with the same group, which must not change its place; the check on
        // the first selected file below confirms that the order came out as wanted.
        jsonFirst.insert(u"json"_s, job.filesByExtension.value(u"json"_s));
        for (const QString& extension : job.filesByExtension.keys())
            jsonFirst.insert(extension, job.filesByExtension.value(extension));
        job.filesByExtension = jsonFirst;
        QVERIFY(job.getSelectedFiles().first()->path().endsWith(u".json"_s));
        const QList<Placement> plan = planSelectedFiles(job);
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), 2 * pairs);
        QCOMPARE(result.placements, plan);
        // Each JSON file lands beside its photo, by the date the photo takes from it.
        for (const Placement& placement : result.placements) {
            // The photo's time of 02:00 UTC on 13 February is 18:00 on the 12th in Los Angeles,
            // which explains the folder. Photo and JSON share it, but their origins differ:
            // "takeout" for the file that took the date, "sidecar" for the one that followed.
            QVERIFY2(placement.target.startsWith(destination + u"/2019/02/12/"_s), qPrintable(placement.target));
            QCOMPARE(placement.dateOrigin,
                     placement.source.endsWith(u".json"_s) ? DateOrigin::sidecar : DateOrigin::takeout);
        }
    }

    // Names whose bytes are not UTF-8 (an old camera's, a Windows machine's code page): the readers of
    // the engine's own formats and of take-out JSON open them as every other reader does.
    void namesThatAreNotUtf8KeepTheirDates() {
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        // The origin has to be made here, because writeNativeFile() opens the file directly and
        // creates no folders.
        QVERIFY(QDir().mkpath(originPath));
        QVERIFY(QDir().mkpath(destination));
        const QByteArray native = nativePath(originPath);
        // One row holds the raw name, the fixture it is filled from, and the folder and origin
        // expected. A \x escape in C++ takes in every hexadecimal digit that follows, so the
        // character after it must not be one: 't', '.' and '-' are fine, while an 'e' or a digit
        // would become part of the byte's value.
        const struct {
            QByteArray name;
            QString fixture;
            QString folder;
            DateOrigin origin;
        } files[] = {
            {"caf\xe9.crw", u"powershot.crw"_s, u"2004/08/21"_s, DateOrigin::exif},
            {"\xff\xfe-sigma.x3f", u"sigma_sd10.x3f"_s, u"2010/07/14"_s, DateOrigin::exif},
            {"f\xeate.mts", u"camcorder.mts"_s, u"2011/12/24"_s, DateOrigin::video},
            {"plage-\xe9t\xe9.jpg", u"zero_date.jpg"_s, u"2019/02/12"_s, DateOrigin::takeout},
            {"plage-\xe9t\xe9.jpg.supplemental-metadata.json", u"takeout.json"_s, u"2019/02/12"_s, DateOrigin::sidecar},
        };
        // Removes the originals by their raw names, which Qt's file classes cannot open. Declared
        // after `root`, the guard runs before the temporary folder is deleted. It is set up before
        // the first file is written, so a test that stops halfway also cleans up; unlink() on a
        // name not there just fails, and that result is ignored.
        const auto removeFiles = qScopeGuard([&] {
            for (const auto& file : files)
                ::unlink(QByteArray(native + '/' + file.name).constData());
        });
        for (const auto& file : files)
            QVERIFY(writeNativeFile(native + '/' + file.name, readFile(fixtures + u'/' + file.fixture)));

        FileManager job;
        prepareJob(job, originPath, destination, DateSource::captureDate);
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), qsizetype(std::size(files)));
        for (const auto& file : files) {
            // Placements carry paths as QString, so the raw name has to go through the engine's
            // own conversion before it can be compared.
            const QString name = pathFromNative(file.name);
            const Placement* placement = placementOf(result, originPath + u'/' + name);
            QVERIFY2(placement, file.name.constData());
            QCOMPARE(placement->target, destination + u'/' + file.folder + u'/' + name);
            QCOMPARE(placement->dateOrigin, file.origin);
            const QByteArray placed = nativePath(placement->target);
            // Looks on the disk by the raw bytes, which shows that the name survived the way to
            // QString and back unchanged. The placed file is then removed natively as well, so
            // that the temporary folder can be emptied.
            QCOMPARE(::access(placed.constData(), F_OK), 0);
            ::unlink(placed.constData());
        }
    }

    // The plan shown before a run is what the run then does, file by file: a tree whose photos
    // collide by name and date, whose destination already holds a photo and a text file, whose
    // sidecars come before or after their photos, copied or moved, with or without skipping what
    // the destination holds.
    void planIsTheRun_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("skipIdentical");
        QTest::addColumn<bool>("sidecarsFirst");
        QTest::newRow("copy") << MoveOption::copy << false << false;
        QTest::newRow("copy skipping what the destination holds") << MoveOption::copy << true << false;
        QTest::newRow("move") << MoveOption::move << false << false;
        QTest::newRow("move, sidecars before their photos") << MoveOption::move << false << true;
        QTest::newRow("move skipping what the destination holds") << MoveOption::move << true << false;
        QTest::newRow("move skipping, sidecars first") << MoveOption::move << true << true;
    }

    void planIsTheRun() {
        QFETCH(MoveOption, option);
        QFETCH(bool, skipIdentical);
        QFETCH(bool, sidecarsFirst);
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        const QByteArray photo = readFile(fixtures + u"/original.jpg"_s);
        const QByteArray notes = readFile(fixtures + u"/notes.txt"_s);
        // Two folders of the same photo and sidecar, a third photo of that day and name with other
        // bytes, a text file of the file-times day.
        for (const QString& folder : {u"a"_s, u"b"_s}) {
            // Folders "a" and "b" hold files with the same names and bytes, so these collide with
            // each other as well as with what the destination holds.
            QVERIFY(writeFile(originPath + u'/' + folder + u"/IMG_0001.jpg"_s, photo, fileTime()));
            QVERIFY(writeFile(originPath + u'/' + folder + u"/IMG_0001.thm"_s, notes, fileTime()));
        }
        // The extra bytes come after the end of the picture, so the Exif date is still read and
        // the photo goes to the same day and name, yet its content is equal to no other file.
        QVERIFY(writeFile(originPath + u"/c/IMG_0001.jpg"_s, photo + "trailing bytes", fileTime()));
        QVERIFY(writeFile(originPath + u"/notes.txt"_s, notes, fileTime()));
        // Already in the destination: the photo under its name, the text file under a counter name.
        QVERIFY(writeFile(destination + u"/2019/07/14/IMG_0001.jpg"_s, photo, fileTime()));
        QVERIFY(writeFile(destination + u"/2024/05/17/notes.txt"_s, "other notes", fileTime()));
        // The file of the same name has other content, and the equal content lies under the
        // counter name. Skipping therefore has to look through the counter names too, not just
        // compare with notes.txt.
        QVERIFY(writeFile(destination + u"/2024/05/17/notes(1).txt"_s, notes, fileTime()));

        FileManager job;
        prepareJob(job, originPath, destination, DateSource::captureDate);
        job.moveOption = option;
        job.skipIdentical = skipIdentical;
        FilesByExtension ordered;
        const QString first = sidecarsFirst ? u"thm"_s : u"jpg"_s;
        // Moves one extension to the front and keeps the rest in the order of the scan, so that
        // either the sidecars or the photos are handled first.
        ordered.insert(first, job.filesByExtension.value(first));
        for (const QString& extension : job.filesByExtension.keys())
            ordered.insert(extension, job.filesByExtension.value(extension));
        job.filesByExtension = ordered;
        // Two photos and two sidecars in "a" and "b", the photo in "c" and the text file. The
        // files already in the destination are not part of the catalogue.
        QCOMPARE(job.getSelectedFiles().size(), 6);

        const QList<Placement> plan = planSelectedFiles(job);
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        // The run reports placed files and files found in the destination in two lists, while the
        // plan has both in one. After joining, the orders can differ, so both sides are sorted by
        // source path, which is unique to each file.
        QList<Placement> done = result.placements + result.alreadyInDestination;
        const auto bySource = [](const Placement& a, const Placement& b) { return a.source < b.source; };
        QList<Placement> planned = plan;
        std::sort(done.begin(), done.end(), bySource);
        std::sort(planned.begin(), planned.end(), bySource);
        QCOMPARE(done, planned);
        for (const Placement& placement : plan) {
            QCOMPARE(placement.dateOrigin, placement.source.endsWith(u".thm"_s)   ? DateOrigin::sidecar
                                           : placement.source.endsWith(u".jpg"_s) ? DateOrigin::exif
                                                                                  : DateOrigin::file);
            QVERIFY2(QFileInfo::exists(placement.target), qPrintable(placement.target));
            // Checked for every planned file, also for those the destination already held: a move
            // takes these out of the origin as well, although nothing new is written for them.
            QCOMPARE(QFileInfo::exists(placement.source), option == MoveOption::copy);
        }
        // What the destination held and the first of each pair are found there when skipping;
        // otherwise the collisions take counter names.
        QCOMPARE(result.alreadyInDestination.size(), skipIdentical ? 4 : 0);
        const QString day = destination + u"/2019/07/14/"_s;
        // Without skipping, the three photos find IMG_0001.jpg taken and become (1), (2) and (3).
        // With skipping, only the photo of "c" needs a new name and gets (1). The next line checks
        // that the count stopped there.
        QVERIFY(QFileInfo::exists(day + (skipIdentical ? u"IMG_0001(1).jpg"_s : u"IMG_0001(3).jpg"_s)));
        QVERIFY(!QFileInfo::exists(day + (skipIdentical ? u"IMG_0001(2).jpg"_s : u"IMG_0001(4).jpg"_s)));
    }

    // A sidecar's partner is a record of the scan, not whatever lies beside it when the run comes: a
    // photo put beside a lone sidecar after the scan lends it no date, and a partner gone since the
    // scan lends none either; the run does what the plan said.
    void sidecarPartnersComeFromTheCatalogue() {
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        // At the time of the scan, IMG_0002.thm stands alone and IMG_0003 is a full pair. The pair
        // is the counter-check: it shows that partners are found at all in this job.
        QVERIFY(copyFixtures(
            originPath, {u"IMG_0002.thm<notes.txt"_s, u"IMG_0003.jpg<original.jpg"_s, u"IMG_0003.thm<notes.txt"_s}));
        FileManager job;
        prepareJob(job, originPath, destination, DateSource::captureDate);
        job.moveOption = MoveOption::move;
        const QList<Placement> plan = planSelectedFiles(job);
        // The photo has to arrive after both the scan and the plan. Before the scan it would be in
        // the catalogue and would rightly lend its date.
        QVERIFY(copyFixtures(originPath, {u"IMG_0002.jpg<original.jpg"_s}));
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements, plan);
        const Placement* lone = placementOf(result, originPath + u"/IMG_0002.thm"_s);
        QVERIFY(lone);
        QCOMPARE(lone->dateOrigin, DateOrigin::file);
        const Placement* paired = placementOf(result, originPath + u"/IMG_0003.thm"_s);
        QVERIFY(paired);
        QCOMPARE(paired->dateOrigin, DateOrigin::sidecar);
        QVERIFY(QFileInfo::exists(originPath + u"/IMG_0002.jpg"_s)); // not in the catalogue: not moved
    }

    // More files than the reading thread keeps ahead of a run, and a photo among the last of them: the
    // run waits for the reader and the reader for the run, and each file gets its own date.
    void runLongerThanTheReadAheadWindow() {
        QTemporaryDir root;
        const QString originPath = root.filePath(u"origin"_s);
        const QString destination = root.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(destination));
        constexpr int files = 9000;
        // The number i is unique, so the files never compete for a name although all of them land
        // in the one folder of 17 May. Being empty, they are quick to write.
        for (int i = 0; i < files; ++i)
            QVERIFY(writeFile(originPath + u"/f%1/n%2.txt"_s.arg(i % 10).arg(i), QByteArray(), fileTime()));
        QVERIFY(writeFile(originPath + u"/zz/original.jpg"_s, readFile(fixtures + u"/original.jpg"_s), fileTime()));

        FileManager job;
        job.originPath = originPath;
        job.destinationPath = destination;
        job.dateSource = DateSource::captureDate;
        // Does the work of prepareJob() by hand so that a failed scan stops the test here instead
        // of leading to a wrong count later.
        ScanResult scanned = scanFolder(originPath);
        QVERIFY(std::holds_alternative<FilesByExtension>(scanned));
        job.filesByExtension = std::get<FilesByExtension>(std::move(scanned));
        const RunResult result = organizeSelectedFiles(job);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), files + 1);
        for (const Placement& placement : result.placements) {
            const bool photo = placement.source.endsWith(u".jpg"_s);
            // The one photo must keep its Exif date among 9000 files dated by their file times. If
            // dates were handed over out of step with the files, it would end up in the wrong
            // folder or some text file would get the photo's day.
            QCOMPARE(placement.dateOrigin, photo ? DateOrigin::exif : DateOrigin::file);
            QVERIFY(placement.target.startsWith(destination + (photo ? u"/2019/07/14/"_s : u"/2024/05/17/"_s)));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include has to follow
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCaptureDates)
#include "test_capture_dates.moc"
