/*
 * Checks which dates NameDate::of reads out of file names, and which names it must refuse.
 * dateInName_data() fills a table of names and expected local times, and Qt Test calls
 * dateInName() once per row. An invalid QDateTime in the expected column means that no date may be
 * found. The year limit is passed in by the test, so the rows at the upper edge of the range do
 * not depend on the current year.
 */
#include "dates/name_date.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Names that phones, messaging apps and cameras really write, and names that only look dated. The
// latest year accepted is fixed, so that the table reads the same every year.
class TestNameDate final : public QObject {
    Q_OBJECT

private slots:
    // The rows run from names with a date to traps without one. A new pattern needs rows in both
    // groups, because a looser match shows up only in the traps.
    void dateInName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("expected"); // invalid: no date
        // A default-constructed QDateTime is invalid, which dateInName() takes as "no date".
        const QDateTime none;
        // Builds a time in the zone of the test process; the parts left out are zero. The rows
        // with UTC names therefore need a zone one hour ahead of UTC in February and two in July.
        const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
        };
        // WhatsApp
        QTest::newRow("WhatsApp photo") << u"IMG-20190101-WA0001.jpg"_s << at(2019, 1, 1);
        // 2020 is a leap year, so 29 February is a real day here.
        QTest::newRow("WhatsApp video") << u"VID-20200229-WA0012.mp4"_s << at(2020, 2, 29);
        QTest::newRow("WhatsApp voice note") << u"PTT-20210315-WA0003.opus"_s << at(2021, 3, 15);
        QTest::newRow("WhatsApp photo saved twice") << u"IMG-20190101-WA0001(1).jpg"_s << at(2019, 1, 1);
        QTest::newRow("WhatsApp export, image")
            << u"WhatsApp Image 2019-01-01 at 10.15.22.jpeg"_s << at(2019, 1, 1, 10, 15, 22);
        QTest::newRow("WhatsApp export, video")
            << u"WhatsApp Video 2022-12-31 at 23.59.59.mp4"_s << at(2022, 12, 31, 23, 59, 59);
        // PM adds 12 to the hour: 9.05.01 PM is 21:05:01.
        QTest::newRow("WhatsApp export, 12-hour clock")
            << u"WhatsApp Image 2021-07-04 at 9.05.01 PM.jpeg"_s << at(2021, 7, 4, 21, 5, 1);
        QTest::newRow("WhatsApp export, 12 AM is midnight")
            << u"WhatsApp Image 2021-07-04 at 12.30.00 AM.jpeg"_s << at(2021, 7, 4, 0, 30);
        QTest::newRow("WhatsApp export, second copy")
            << u"WhatsApp Image 2019-01-01 at 10.15.22 (2).jpeg"_s << at(2019, 1, 1, 10, 15, 22);
        // Pixel, Android
        QTest::newRow("Pixel photo") << u"PXL_20230213_184614123.jpg"_s << at(2023, 2, 13, 19, 46, 14);
        // 18:46:14 in the name is UTC and becomes 19:46:14 in winter. The milliseconds, 123, are
        // dropped, and what stands between them and the extension does not matter.
        QTest::newRow("Pixel night sight") << u"PXL_20230213_184614123.NIGHT.jpg"_s << at(2023, 2, 13, 19, 46, 14);
        QTest::newRow("Pixel motion photo") << u"PXL_20230213_184614123.MP.jpg"_s << at(2023, 2, 13, 19, 46, 14);
        // UTC in the name: late in the evening in Madrid's summer is already the next day in UTC.
        QTest::newRow("Pixel photo, UTC past midnight") << u"PXL_20230714_230500000.jpg"_s << at(2023, 7, 15, 1, 5, 0);
        // Without the UTC prefix the digits are already local time, so 18:46:14 stays as it is.
        QTest::newRow("Android photo") << u"IMG_20230213_184614.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("Android photo, burst suffix") << u"IMG_20230213_184614_1.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("Android HDR") << u"IMG_20230213_184614_HDR.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("Android video") << u"VID_20230213_184614.mp4"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("Android motion photo") << u"MVIMG_20190525_093012.jpg"_s << at(2019, 5, 25, 9, 30, 12);
        QTest::newRow("Android panorama") << u"PANO_20180812_160102.jpg"_s << at(2018, 8, 12, 16, 1, 2);
        QTest::newRow("Android screenshot") << u"Screenshot_20230213-184614.png"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("Samsung screenshot with the app's name")
            << u"Screenshot_20230213-184614_Chrome.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("older Android screenshot")
            << u"Screenshot_2016-09-30-08-05-59.png"_s << at(2016, 9, 30, 8, 5, 59);
        QTest::newRow("older Android screenshot with milliseconds and app")
            << u"Screenshot_2019-03-02-21-10-45-123_com.android.chrome.png"_s << at(2019, 3, 2, 21, 10, 45);
        QTest::newRow("lower-case prefix") << u"img_20230213_184614.JPG"_s << at(2023, 2, 13, 18, 46, 14);
        // Dates anywhere in a name
        QTest::newRow("Samsung camera") << u"20230213_184614.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("Samsung camera, second of the same second")
            << u"20230213_184614(0).jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("camera upload") << u"2023-02-13 18.46.14.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("camera upload, second copy") << u"2023-02-13 18.46.14-1.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("an app's prefix before the date")
            << u"signal-20220806_120155.jpg"_s << at(2022, 8, 6, 12, 1, 55);
        // The first candidate has month 13. Refusing it must not end the search, since the real
        // date comes after it.
        QTest::newRow("an invalid date-shaped number before the real one")
            << u"DSC_20231399_000000_20230213_184614.jpg"_s << at(2023, 2, 13, 18, 46, 14);
        QTest::newRow("29 February of a leap year") << u"IMG_20240229_120000.jpg"_s << at(2024, 2, 29, 12);
        // The limit is inclusive: 2027 is the year dateInName() passes, and 2028 is refused
        // further down.
        QTest::newRow("the latest year accepted") << u"IMG_20270101_000000.jpg"_s << at(2027, 1, 1);
        QTest::newRow("the earliest year accepted") << u"IMG_19900101_000000.jpg"_s << at(1990, 1, 1);

        // Traps: numbers that are no dates, dates no calendar has, years out of range
        QTest::newRow("camera counter") << u"IMG_1234.jpg"_s << none;
        QTest::newRow("Canon counter") << u"_MG_0001.CR2"_s << none;
        QTest::newRow("Nikon counter") << u"DSC_0042.NEF"_s << none;
        QTest::newRow("iPhone counter") << u"IMG_E4321.HEIC"_s << none;
        // A valid day is not enough by itself: eight digits could be any number, so a time or
        // another known shape has to confirm them.
        QTest::newRow("eight digits alone") << u"20230213.jpg"_s << none;
        QTest::newRow("eight digits behind a camera's prefix") << u"IMG_20230213.jpg"_s << none;
        QTest::newRow("phone number") << u"+34 612345678.jpg"_s << none;
        // The eight digits before the underscore, 34612345, and the six after it have the shape of
        // a date and time, but they are part of a longer number and name no real day.
        QTest::newRow("phone number with an underscore") << u"0034612345_678901.jpg"_s << none;
        QTest::newRow("month 13") << u"DSC_20231399_120000.jpg"_s << none;
        QTest::newRow("day 99") << u"DSC_20231299_120000.jpg"_s << none;
        QTest::newRow("30 February") << u"IMG_20230230_120000.jpg"_s << none;
        QTest::newRow("29 February of a common year") << u"IMG_20230229_120000.jpg"_s << none;
        QTest::newRow("hour 24") << u"IMG_20230213_240000.jpg"_s << none;
        // The time digits 186014 split into 18, 60 and 14, and the minutes end at 59.
        QTest::newRow("minute 60") << u"IMG_20230213_186014.jpg"_s << none;
        QTest::newRow("year before 1990") << u"IMG_19891231_235959.jpg"_s << none;
        QTest::newRow("year after the latest") << u"IMG_20280101_000000.jpg"_s << none;
        QTest::newRow("WhatsApp day 32") << u"IMG-20190132-WA0001.jpg"_s << none;
        QTest::newRow("WhatsApp's shape without its suffix") << u"IMG-20190101-0001.jpg"_s << none;
        // An hour above 12 contradicts the PM, so the name is refused instead of being read as
        // 13:05.
        QTest::newRow("WhatsApp hour 13 on a 12-hour clock")
            << u"WhatsApp Image 2021-07-04 at 13.05.01 PM.jpeg"_s << none;
        // 20230213_184614 is inside this name, but a digit touches it on both sides, so it is not
        // a date of its own.
        QTest::newRow("date inside a longer number") << u"120230213_1846145.jpg"_s << none;
        // The number does stand for 18:46:14 UTC on 13 February 2023, yet counted times are not
        // read, only written-out dates.
        QTest::newRow("Unix time in milliseconds") << u"1676313974123.jpg"_s << none;
        QTest::newRow("a day with no time") << u"2023-02-13.jpg"_s << none;
        QTest::newRow("a hash") << u"5f4dcc3b5aa765d61d8327deb882cf99.jpg"_s << none;
    }

    void dateInName() {
        QFETCH(QString, name);
        QFETCH(QDateTime, expected);
        // The limit must stay in step with the rows for 2027 and 2028.
        const std::optional<QDateTime> date = NameDate::of(name, 2027);
        // Presence is compared first. QCOMPARE leaves the function on a mismatch, so the
        // comparison of values below runs only when both sides hold a date.
        QCOMPARE(date.has_value(), expected.isValid());
        if (date)
            QCOMPARE(*date, expected);
    }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestNameDate)
#include "test_name_date.moc"
