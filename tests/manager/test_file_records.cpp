#include "file_manager.h"
#include "os_identity.h"
#include "scan/file_presentation.h"
#include "scan/file_records.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestFileRecords final : public QObject {
    Q_OBJECT

private slots:
    void newJobHasItsInitialValues() {
        const FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        QCOMPARE(manager.originPath, std::nullopt);
        QCOMPARE(manager.destinationPath, std::nullopt);
        QCOMPARE(manager.validDestination, false);
        QCOMPARE(manager.organization, DateLayout::yearMonthDay);
        QVERIFY(manager.filesByExtension.isEmpty());
        QVERIFY(manager.moveOption == MoveOption::copy);
        QCOMPARE(manager.deleteEmptyFolders, false);
    }

    void moveOptionText() {
        QCOMPARE(toString(MoveOption::copy), QStringLiteral("MoveOption.copy"));
        QCOMPARE(toString(MoveOption::move), QStringLiteral("MoveOption.move"));
    }

    void nameAndExtensionComeFromThePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");

        QTest::newRow("plain jpg") << u"/t/photos/img_2.jpg"_s << u"img_2.jpg"_s << u"jpg"_s;
        QTest::newRow("upper-case JPG keeps its case") << u"/t/photos/IMG_1.JPG"_s << u"IMG_1.JPG"_s << u"JPG"_s;
        QTest::newRow("two dots take the last") << u"/t/archive.tar.gz"_s << u"archive.tar.gz"_s << u"gz"_s;
        QTest::newRow("leading dot only") << u"/t/.gitignore"_s << u".gitignore"_s << u"gitignore"_s;
        QTest::newRow("no dot anywhere gives the whole path")
            << u"/t/plain/readme"_s << u"readme"_s << u"/t/plain/readme"_s;
        QTest::newRow("dotted folder, undotted name") << u"/t/a.b/readme"_s << u"readme"_s << u"b/readme"_s;
        QTest::newRow("trailing dot gives an empty extension") << u"/t/notes."_s << u"notes."_s << QString();
        QTest::newRow("spaces and accents") << u"/t/Fotos de verano/Playa 1.jpeg"_s << u"Playa 1.jpeg"_s << u"jpeg"_s;
        QTest::newRow("file at the root") << u"/a.jpg"_s << u"a.jpg"_s << u"jpg"_s;
        QTest::newRow("relative, no folder") << u"a.jpg"_s << u"a.jpg"_s << u"jpg"_s;
        QTest::newRow("relative, no folder, no dot") << u"readme"_s << u"readme"_s << u"readme"_s;
    }

    void nameAndExtensionComeFromThePath() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, extension);

        FileRecord record;
        record.setPath(path);
        QCOMPARE(record.name(), name);
        QCOMPARE(record.extension(), extension);
        QCOMPARE(record.file(), path);
        QCOMPARE(record.path(), path);

        // Given as the folder text the scan shares between a folder's records, and the name.
        FileRecord split;
        split.setPath(path.chopped(name.size()), name);
        QCOMPARE(split.path(), path);
        QCOMPARE(split.name(), name);
        QCOMPARE(split.extension(), extension);
    }

    void catalogueKeepsInsertionOrderAndSharesGroups() {
        FilesByExtension catalogue;
        auto jpg = std::make_shared<ExtensionGroup>();
        auto png = std::make_shared<ExtensionGroup>();
        auto txt = std::make_shared<ExtensionGroup>();
        catalogue.insert(u"jpg"_s, jpg);
        catalogue.insert(u"png"_s, png);
        catalogue.insert(u"txt"_s, txt);
        QCOMPARE(catalogue.keys(), (QList<QString>{u"jpg"_s, u"png"_s, u"txt"_s}));

        // Replacing a group keeps its place.
        auto newPng = std::make_shared<ExtensionGroup>();
        catalogue.insert(u"png"_s, newPng);
        QCOMPARE(catalogue.keys(), (QList<QString>{u"jpg"_s, u"png"_s, u"txt"_s}));
        QCOMPARE(catalogue.at(1), newPng);
        QCOMPARE(catalogue.value(u"missing"_s), nullptr);

        // A copy of the map is a new outer map over the same groups.
        FilesByExtension working = catalogue;
        working.value(u"jpg"_s)->totalFiles = 7;
        QCOMPARE(jpg->totalFiles, 7);
        working.insert(u"gif"_s, std::make_shared<ExtensionGroup>());
        QCOMPARE(catalogue.size(), 3);
        QVERIFY(!catalogue.contains(u"gif"_s));
    }

    void bytesToSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");

        const qint64 kb = 1024;
        QTest::newRow("zero is singular, no decimals") << qint64(0) << u"0 Byte"_s;
        QTest::newRow("one byte") << qint64(1) << u"1.00 Bytes"_s;
        QTest::newRow("largest byte count") << qint64(1023) << u"1023.00 Bytes"_s;
        QTest::newRow("one KB") << kb << u"1.00 KB"_s;
        QTest::newRow("1.125 KB rounds up") << qint64(1152) << u"1.13 KB"_s;
        QTest::newRow("1.625 KB rounds up, not to even") << qint64(1664) << u"1.63 KB"_s;
        QTest::newRow("one and a half KB") << qint64(1536) << u"1.50 KB"_s;
        QTest::newRow("one byte short of a MB") << qint64(1048575) << u"1024.00 KB"_s;
        QTest::newRow("one MB") << kb * kb << u"1.00 MB"_s;
        QTest::newRow("a decimal GB") << qint64(999999999) << u"953.67 MB"_s;
        QTest::newRow("one GB") << kb * kb * kb << u"1.00 GB"_s;
        QTest::newRow("one TB") << kb * kb * kb * kb << u"1.00 TB"_s;
        QTest::newRow("past the last unit stays in TB") << kb * kb * kb * kb * kb << u"1024.00 TB"_s;
        QTest::newRow("largest size") << std::numeric_limits<qint64>::max() << u"8388608.00 TB"_s;
        QTest::newRow("unreadable entry") << qint64(-1) << u"-1.00 Bytes"_s;
        QTest::newRow("negative KB") << qint64(-1536) << u"-1.50 KB"_s;
        QTest::newRow("smallest size") << std::numeric_limits<qint64>::min() << u"-8388608.00 TB"_s;
    }

    void bytesToSize() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(::bytesToSize(bytes), text);
    }

    void sizesTakeTheDecimalPointOfTheLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("English") << u"en"_s << u"1.50 KB"_s;
        QTest::newRow("Spanish") << u"es"_s << u"1,50 KB"_s;
        QTest::newRow("Catalan") << u"ca"_s << u"1,50 KB"_s;
    }

    void sizesTakeTheDecimalPointOfTheLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(::bytesToSize(1536, QLocale(locale)), text);
    }

    void mediaKinds_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("video");

        const QStringList images = {u"jpg"_s, u"jpeg"_s, u"png"_s,  u"gif"_s, u"webp"_s, u"tiff"_s, u"psd"_s, u"raw"_s,
                                    u"bmp"_s, u"heif"_s, u"indd"_s, u"svg"_s, u"ai"_s,   u"eps"_s,  u"pdf"_s};
        for (const QString& extension : images)
            QTest::addRow("image %s", qPrintable(extension)) << extension << true << false;
        const QStringList videos = {u"mp4"_s, u"m4v"_s, u"mov"_s, u"avi"_s, u"wmv"_s, u"flv"_s, u"swf"_s, u"avchd"_s};
        for (const QString& extension : videos)
            QTest::addRow("video %s", qPrintable(extension)) << extension << false << true;
        QTest::newRow("upper case is neither") << u"JPG"_s << false << false;
        QTest::newRow("upper-case video is neither") << u"MP4"_s << false << false;
        QTest::newRow("prefix of an entry") << u"jp"_s << false << false;
        QTest::newRow("entry with more after it") << u"mp4x"_s << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("text") << u"txt"_s << false << false;
        QTest::newRow("a whole path") << u"/t/plain/readme"_s << false << false;
    }

    void mediaKinds() {
        QFETCH(QString, extension);
        QFETCH(bool, image);
        QFETCH(bool, video);
        QCOMPARE(isImage(extension), image);
        QCOMPARE(isVideo(extension), video);
    }
};

QTEST_GUILESS_MAIN(TestFileRecords)
#include "test_file_records.moc"
