/*
 * Checks how a date layout becomes a folder path and how a file name gets a counter when its name
 * is taken. Qt Test runs the private slots; a slot ending in _data fills a table whose rows the
 * slot of the same name reads with QFETCH. Before each run init() moves m_destination to a new
 * folder, so what one row leaves on disk cannot affect the next. Cases call the layout functions
 * and TargetNames directly, and some repeat the check through a FileManager from newJob() to show
 * that both give the same path.
 */
#include "dates/date_layout.h"
#include "file_manager.h"
#include "placement/target_names.h"
#include "placement_fixture.h"
#include "run/file_failure.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace fixture;

class TestDateLayout final : public QObject {
    Q_OBJECT

private:
    // Shared by all cases and removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_destination;
    // Numbers the destinations. It is raised before use, so the first run works in dest1 and the
    // second in dest2.
    int m_round = 0;

    // Reads m_destination at the time of the call, so a job belongs to the current row's folder
    // and must not be kept for another. The caller owns it.
    std::unique_ptr<FileManager> newJob(DateLayout organization = DateLayout::yearMonthDay) {
        auto job = std::make_unique<FileManager>(nullptr, nullptr);
        job->destinationPath = m_destination;
        job->organization = organization;
        return job;
    }

private slots:
    // Qt Test finds this slot by its name and calls it before each test function and data row. If
    // the check in it fails, that test function or row is not run.
    void init() {
        // A fresh destination for every case and row.
        m_destination = m_dir.path() + u"/dest"_s + QString::number(++m_round);
        QVERIFY(QDir().mkpath(m_destination));
    }

    void layoutTableListsTheSixKeysWithTheirExamples() {
        const QStringList expected{u"yearMonthDay"_s, u"yearMonth"_s, u"monthDay"_s, u"year"_s, u"month"_s, u"day"_s};
        QCOMPARE(dateLayout::_dateFormatsKeys(), expected);
        const QStringList patterns{u"yyyy-MM-dd"_s, u"yyyy-MM"_s, u"MM-dd"_s, u"yyyy"_s, u"MM"_s, u"dd"_s};
        // The examples are compared with this stored time, not with a new clock reading, which
        // could fall on another day if midnight passed in between.
        const QDateTime now = dateLayout::now();
        // A failed QCOMPARE leaves the function, so the at(i) calls below cannot run past the end
        // of a shorter table.
        QCOMPARE(dateLayout::_dateFormats().size(), 6);
        for (qsizetype i = 0; i < 6; ++i) {
            const dateLayout::DateFormat& format = dateLayout::_dateFormats().at(i);
            QCOMPARE(format.key, expected.at(i));
            // The position in the table equals the enumerator's value, from yearMonthDay at 0 to
            // day at 5. Reordering either the enum or the table alone breaks this.
            QVERIFY(format.layout == DateLayout(i));
            QCOMPARE(dateLayoutKey(format.layout), expected.at(i));
            QCOMPARE(format.pattern, patterns.at(i));
            QCOMPARE(format.example, now.toString(patterns.at(i)));
        }
        // Splitting at the dashes gives year, month and day, as in 2024-05-17.
        QCOMPARE(dateLayout::_dateFormats().first().example.split(u'-').size(), 3);
    }

    void nowIsTakenOnceForTheProcess() {
        const QDateTime first = dateLayout::now();
        // Lets the clock move on, so a now() that read it again would return a later time and fail
        // the comparison.
        QThread::msleep(20);
        QCOMPARE(dateLayout::now(), first);
        QVERIFY(first <= QDateTime::currentDateTime());
    }

    void keysAreReadExactly_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("layout"); // -1: no layout

        QTest::newRow("yearMonthDay") << u"yearMonthDay"_s << int(DateLayout::yearMonthDay);
        QTest::newRow("yearMonth") << u"yearMonth"_s << int(DateLayout::yearMonth);
        QTest::newRow("monthDay") << u"monthDay"_s << int(DateLayout::monthDay);
        QTest::newRow("year") << u"year"_s << int(DateLayout::year);
        QTest::newRow("month") << u"month"_s << int(DateLayout::month);
        QTest::newRow("day") << u"day"_s << int(DateLayout::day);
        QTest::newRow("a key that names no layout") << u"flat"_s << -1;
        QTest::newRow("another letter case") << u"YearMonthDay"_s << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void keysAreReadExactly() {
        QFETCH(QString, key);
        QFETCH(int, layout);

        const std::optional<DateLayout> read = dateLayoutOfKey(key);
        // A row with -1 expects an empty optional. The match is exact, so YearMonthDay with a
        // capital Y is refused just as an unknown key is.
        QCOMPARE(read.has_value(), layout >= 0);
        if (read) {
            QVERIFY(*read == DateLayout(layout));
            // The way back must give the same text: a key that was read is also the key written
            // for that layout.
            QCOMPARE(dateLayoutKey(*read), key);
        }
    }

    void dateFoldersFollowTheLayout_data() {
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("folders");

        const QDateTime may17(QDate(2024, 5, 17), QTime(10, 0));
        QTest::newRow("yearMonthDay") << u"yearMonthDay"_s << may17 << u"2024/05/17"_s;
        QTest::newRow("yearMonth") << u"yearMonth"_s << may17 << u"2024/05"_s;
        QTest::newRow("monthDay has no year level") << u"monthDay"_s << may17 << u"05/17"_s;
        QTest::newRow("year") << u"year"_s << may17 << u"2024"_s;
        QTest::newRow("month puts every year together") << u"month"_s << may17 << u"05"_s;
        QTest::newRow("day") << u"day"_s << may17 << u"17"_s;
        QTest::newRow("one-digit day and month get a zero")
            << u"yearMonthDay"_s << QDateTime(QDate(2023, 1, 3), QTime(0, 0)) << u"2023/01/03"_s;
        // Month and day are padded to two digits but the year is not, so 987 stays 987 and does
        // not become 0987.
        QTest::newRow("year is a plain number")
            << u"yearMonthDay"_s << QDateTime(QDate(987, 12, 31), QTime(23, 0)) << u"987/12/31"_s;
        // 23:30 UTC on 16 May is already 17 May where local time is at least 30 minutes ahead of
        // UTC. The row depends on the test running in such a zone.
        QTest::newRow("local time decides the day")
            << u"yearMonthDay"_s << QDateTime(QDate(2024, 5, 16), QTime(23, 30), Qt::UTC) << u"2024/05/17"_s;
        // -1500 ms is 23:59:58.5 UTC on 31 December 1969. In a zone ahead of UTC the local date is
        // 1 January 1970, so a negative timestamp must still convert correctly.
        QTest::newRow("before 1970") << u"yearMonthDay"_s << QDateTime::fromMSecsSinceEpoch(-1500) << u"1970/01/01"_s;
    }

    void dateFoldersFollowTheLayout() {
        QFETCH(QString, organization);
        QFETCH(QDateTime, date);
        QFETCH(QString, folders);

        const std::optional<DateLayout> layout = dateLayoutOfKey(organization);
        // Must come before *layout is used, since dereferencing an empty optional is undefined.
        QVERIFY(layout);
        FileFailure failure;
        // makeFolders creates the levels and returns the path of the deepest one, for example the
        // destination followed by /2024/05/17.
        const QString deepest = TargetNames(m_destination, *layout).makeFolders(date, failure);
        const QString expected = m_destination + u'/' + folders;
        QCOMPARE(deepest, expected);
        QVERIFY(QFileInfo(deepest).isDir());
        // dateFolderNames gives the same levels as a list, outermost first, without the
        // destination.
        QCOMPARE(dateFolderNames(*layout, date).join(u'/'), folders);
        // Another run finds the folders there and changes nothing; the job's member is the same call.
        QCOMPARE(TargetNames(m_destination, *layout).makeFolders(date, failure), expected);
        QCOMPARE(newJob(*layout)->_createDateFolders(date, &failure), expected);
    }

    void createFolderMakesOneLevel_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("errorCode");

        QTest::newRow("new folder") << u"new"_s << true << 0;
        // An existing folder counts as success, while a file of that name is an error: the caller
        // needs a folder it can put things in.
        QTest::newRow("folder already there") << u"existing"_s << true << 0;
        QTest::newRow("missing parent is not made") << u"missing/child"_s << false << ENOENT;
        QTest::newRow("a file has the name") << u"plain.txt"_s << false << EEXIST;
    }

    void createFolderMakesOneLevel() {
        QFETCH(QString, relative);
        QFETCH(bool, made);
        QFETCH(int, errorCode);

        // Both entries are made for every row, although a row uses at most one of them.
        QVERIFY(QDir().mkpath(m_destination + u"/existing"_s));
        QVERIFY(writeFile(m_destination + u"/plain.txt"_s, "x"));
        const QString path = m_destination + u'/' + relative;
        FileFailure failure;
        QCOMPARE(makeFolderLevel(path, &failure), made);
        QCOMPARE(failure.errorCode, errorCode);
        if (made) {
            QVERIFY(QFileInfo(path).isDir());
        } else {
            QCOMPARE(failure.operation, u"Cannot create directory '"_s + path + u'\'');
            QCOMPARE(failure.path, path);
            // Compared by its beginning, because the system's own wording of the error follows and
            // differs between platforms and languages.
            QVERIFY(failure.text().startsWith(failure.operation + u", path = '"_s + path + u"' (OS Error: "_s));
        }
    }

    void noDestinationMakesNoFolder() {
        // Built directly and not through newJob(), which would set destinationPath. The empty
        // result signals the failure, and the operation text must be filled in so that it can be
        // reported.
        FileManager job(nullptr, nullptr);
        FileFailure failure;
        QVERIFY(job._createDateFolders(QDateTime::currentDateTime(), &failure).isEmpty());
        QVERIFY(!failure.operation.isEmpty());
    }

    void counterNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("expected");

        // Counter 0 means the name as it stands. From 1 on, the number goes before the first dot,
        // not the last: archive.tar.gz becomes archive(1).tar.gz.
        QTest::newRow("plain name") << u"photo.jpg"_s << 0 << u"photo.jpg"_s;
        QTest::newRow("photo") << u"photo.jpg"_s << 1 << u"photo(1).jpg"_s;
        QTest::newRow("second counter") << u"photo.jpg"_s << 2 << u"photo(2).jpg"_s;
        QTest::newRow("two extensions") << u"archive.tar.gz"_s << 1 << u"archive(1).tar.gz"_s;
        QTest::newRow("dotted name") << u"my.photo.jpg"_s << 1 << u"my(1).photo.jpg"_s;
        QTest::newRow("no dot gets a trailing one") << u"README"_s << 1 << u"README(1)."_s;
        // The first dot is at the very start, so the part before it is empty and the counter leads
        // the name.
        QTest::newRow("leading dot") << u".profile"_s << 1 << u"(1).profile"_s;
        QTest::newRow("trailing dot") << u"notes."_s << 12 << u"notes(12)."_s;
    }

    void counterNames() {
        QFETCH(QString, name);
        QFETCH(int, counter);
        QFETCH(QString, expected);
        QCOMPARE(CounterName::of(name, counter), expected);
    }

    void validPathnameAvoidsTakenNames_data() {
        QTest::addColumn<QString>("name");
        // The last character of an entry tells what to create: a slash means a folder, an @ means
        // a link to a missing target, and anything else means a plain file.
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free name") << u"photo.jpg"_s << QStringList() << u"photo.jpg"_s;
        QTest::newRow("taken once") << u"photo.jpg"_s << QStringList{u"photo.jpg"_s} << u"photo(1).jpg"_s;
        QTest::newRow("taken with counters")
            << u"photo.jpg"_s << QStringList{u"photo.jpg"_s, u"photo(1).jpg"_s} << u"photo(2).jpg"_s;
        // Counter 0 is taken and 1 is free, so the search stops at photo(1).jpg and does not go on
        // past the existing photo(2).jpg.
        QTest::newRow("first gap wins") << u"photo.jpg"_s << QStringList{u"photo.jpg"_s, u"photo(2).jpg"_s}
                                        << u"photo(1).jpg"_s;
        QTest::newRow("two extensions") << u"archive.tar.gz"_s << QStringList{u"archive.tar.gz"_s}
                                        << u"archive(1).tar.gz"_s;
        QTest::newRow("dotted name") << u"my.photo.jpg"_s << QStringList{u"my.photo.jpg"_s} << u"my(1).photo.jpg"_s;
        QTest::newRow("no dot") << u"README"_s << QStringList{u"README"_s} << u"README(1)."_s;
        QTest::newRow("leading dot") << u".profile"_s << QStringList{u".profile"_s} << u"(1).profile"_s;
        QTest::newRow("a folder takes the name") << u"photo.jpg"_s << QStringList{u"photo.jpg/"_s} << u"photo(1).jpg"_s;
        QTest::newRow("a link that leads nowhere takes the name")
            << u"photo.jpg"_s << QStringList{u"photo.jpg@"_s} << u"photo(1).jpg"_s;
    }

    void validPathnameAvoidsTakenNames() {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);

        const QDateTime date(QDate(2024, 5, 17), QTime(12, 0));
        const QString folder = m_destination + u"/2024/05/17"_s;
        // The folder must exist before the entries are put in it, and it must be the one the
        // layout yields for the date, or the names would not collide.
        QVERIFY(QDir().mkpath(folder));
        for (const QString& entry : taken) {
            // The marker is cut off the link's name before it is made. Its target does not exist,
            // so a check that follows links would call the name free; the link itself has to
            // count.
            if (entry.endsWith(u'/'))
                QVERIFY(QDir().mkpath(folder + u'/' + entry));
            else if (entry.endsWith(u'@'))
                QVERIFY(QFile::link(m_destination + u"/nowhere"_s, folder + u'/' + entry.chopped(1)));
            else
                QVERIFY(writeFile(folder + u'/' + entry, "taken"));
        }
        // Nothing remembered: every counter from 0 is tested on the disk, as for the job's validPathname.
        TargetNames names(m_destination, DateLayout::yearMonthDay);
        FileFailure failure;
        QCOMPARE(names.makeFolders(date, failure), folder);
        // Starts at a value that is no valid counter, so the last check shows that freeName has
        // set it.
        int counter = -1;
        const QString free = names.freeName(folder, name, counter, entryExists);
        QCOMPARE(free, folder + u'/' + expected);
        // The counter handed back must rebuild the same path. With photo.jpg and photo(1).jpg
        // taken it is 2, which gives photo(2).jpg.
        QCOMPARE(CounterName::in(folder, name, counter), free);
    }

    void theEarlierTimePicksTheDate_data() {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("folders");

        const QDateTime january(QDate(2024, 1, 20), QTime(9, 0));
        const QDateTime may(QDate(2024, 5, 17), QTime(9, 0));
        QTest::newRow("created in January, modified in May") << january << may << u"2024/01/20"_s;
        QTest::newRow("changed after it was modified") << may << january << u"2024/01/20"_s;
        QTest::newRow("equal times") << may << may << u"2024/05/17"_s;
        // A null time must not win as the earlier one; the modification time is used instead.
        QTest::newRow("unreadable creation time") << QDateTime() << may << u"2024/05/17"_s;
    }

    void theEarlierTimePicksTheDate() {
        QFETCH(QDateTime, created);
        QFETCH(QDateTime, modified);
        QFETCH(QString, folders);

        FileRecord record;
        // This case writes no file at that path; the dates come from the two fields set by hand
        // below.
        record.setPath(m_dir.path() + u"/origin/a.jpg"_s);
        record.created = created;
        record.modified = modified;
        FileFailure failure;
        QCOMPARE(TargetNames(m_destination, DateLayout::yearMonthDay).makeFolders(placementDate(record), failure),
                 m_destination + u'/' + folders);
        QVERIFY(QFileInfo(m_destination + u'/' + folders).isDir());
    }

    void aRealFileChangedLaterGoesByItsModificationDate() {
        // Setting the times is a status change: the change time is now, later than the modification.
        const QString path = m_dir.path() + u"/origin-real/old.jpg"_s;
        QVERIFY(writeFile(path, "old"));
        QVERIFY(setTimes(path, localDate(2019, 3, 4), localDate(2019, 3, 4)));
        // Read after setTimes, so that the record holds the 2019 modification time.
        const FileRecordPtr record = recordOf(path);
        // Secures the premise of the case: if both times were equal, the checks below would pass
        // whichever one was picked.
        QVERIFY(record->created > record->modified);
        QCOMPARE(TargetNames(m_destination, DateLayout::yearMonthDay).folderOf(placementDate(*record)),
                 m_destination + u"/2019/03/04"_s);
        // The job's member, which makes the folders and names the file there.
        QCOMPARE(newJob()->validPathname(*record), m_destination + u"/2019/03/04/old.jpg"_s);
    }

    void aFolderThatCannotBeMadeFailsThePathname() {
        // A plain file blocks the first level of 2024/05/17, so creation has to stop there and the
        // failure must name that level, not the deepest folder.
        QVERIFY(writeFile(m_destination + u"/2024"_s, "a file where the year folder goes"));
        FileRecord record;
        record.setPath(m_dir.path() + u"/origin/a.jpg"_s);
        // Equal times make the date 17 May 2024 whichever of the two is used.
        record.modified = record.created = QDateTime(QDate(2024, 5, 17), QTime(9, 0));
        const auto job = newJob();
        FileFailure failure;
        QVERIFY(job->validPathname(record, &failure).isEmpty());
        // The failure carries two paths: source is the file that was to be placed, while the
        // operation text names the folder that could not be made.
        QCOMPARE(failure.source, record.path());
        QCOMPARE(failure.operation, u"Cannot create directory '"_s + m_destination + u"/2024'"_s);
        QCOMPARE(failure.errorCode, EEXIST);
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDateLayout)
#include "test_date_layout.moc"
