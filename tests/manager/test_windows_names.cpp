#include "files/windows_names.h"

#include <QTest>

using namespace Qt::StringLiterals;
using windowsNames::NameProblem;

// The names Windows refuses and the names it takes for one another, whatever system runs the tests.
class TestWindowsNames final : public QObject {
    Q_OBJECT

private slots:
    void nameProblem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<NameProblem>("problem");

        QTest::newRow("a camera's photo") << u"IMG_0001.JPG"_s << NameProblem::none;
        QTest::newRow("several dots inside") << u"holiday.2019.tar.gz"_s << NameProblem::none;
        QTest::newRow("leading dot") << u".hidden"_s << NameProblem::none;
        QTest::newRow("leading space") << u" photo.jpg"_s << NameProblem::none;
        QTest::newRow("accents, CJK and an emoji") << u"été 写真 📷.jpg"_s << NameProblem::none;
        QTest::newRow("DEL is a character like others") << u"a\u007fb"_s << NameProblem::none;
        QTest::newRow("255 units") << QString(255, u'a') << NameProblem::none;

        QTest::newRow("empty") << QString() << NameProblem::empty;
        QTest::newRow("the folder itself") << u"."_s << NameProblem::folderItself;
        QTest::newRow("the parent folder") << u".."_s << NameProblem::folderItself;
        QTest::newRow("256 units") << QString(256, u'a') << NameProblem::tooLong;
        QTest::newRow("tab") << u"a\tb.jpg"_s << NameProblem::controlCharacter;
        QTest::newRow("character 1") << u"\u0001.jpg"_s << NameProblem::controlCharacter;
        QTest::newRow("character 31") << u"a\u001f"_s << NameProblem::controlCharacter;
        for (const char16_t c : u"<>:\"/\\|?*") {
            if (c != 0)
                QTest::addRow("forbidden %c", char(c))
                    << u"a"_s + QChar(c) + u"b.jpg"_s << NameProblem::forbiddenCharacter;
        }
        QTest::newRow("trailing dot") << u"photo."_s << NameProblem::trailingDotOrSpace;
        QTest::newRow("trailing dot after an extension") << u"photo.jpg."_s << NameProblem::trailingDotOrSpace;
        QTest::newRow("trailing space") << u"photo.jpg "_s << NameProblem::trailingDotOrSpace;
        QTest::newRow("device name with a trailing dot") << u"CON."_s << NameProblem::trailingDotOrSpace;

        QTest::newRow("CON") << u"CON"_s << NameProblem::reservedDeviceName;
        QTest::newRow("prn, lower case") << u"prn"_s << NameProblem::reservedDeviceName;
        QTest::newRow("Aux, mixed case, extension") << u"Aux.jpg"_s << NameProblem::reservedDeviceName;
        QTest::newRow("NUL with two extensions") << u"NUL.tar.gz"_s << NameProblem::reservedDeviceName;
        QTest::newRow("NUL, spaces before the extension") << u"NUL  .txt"_s << NameProblem::reservedDeviceName;
        QTest::newRow("COM1") << u"COM1"_s << NameProblem::reservedDeviceName;
        QTest::newRow("com9.jpg") << u"com9.jpg"_s << NameProblem::reservedDeviceName;
        QTest::newRow("LPT5.JPG") << u"LPT5.JPG"_s << NameProblem::reservedDeviceName;
        QTest::newRow("COM superscript one") << u"COM\u00b9"_s << NameProblem::reservedDeviceName;
        QTest::newRow("lpt superscript two, extension") << u"lpt\u00b2.png"_s << NameProblem::reservedDeviceName;
        QTest::newRow("LPT superscript three") << u"LPT\u00b3"_s << NameProblem::reservedDeviceName;

        QTest::newRow("COM0 is a file") << u"COM0.jpg"_s << NameProblem::none;
        QTest::newRow("COM10 is a file") << u"COM10"_s << NameProblem::none;
        QTest::newRow("COM alone is a file") << u"COM.jpg"_s << NameProblem::none;
        QTest::newRow("COM with another superscript") << u"COM\u2074"_s << NameProblem::none;
        QTest::newRow("CONSOLE is a file") << u"CONSOLE.jpg"_s << NameProblem::none;
        QTest::newRow("NULL is a file") << u"NULL.txt"_s << NameProblem::none;
        QTest::newRow("a device name inside") << u"my CON.jpg"_s << NameProblem::none;
        QTest::newRow("a device name after the dot") << u"photo.con"_s << NameProblem::none;
    }

    void nameProblem() {
        QFETCH(QString, name);
        QFETCH(NameProblem, problem);
        QCOMPARE(windowsNames::nameProblem(name), problem);
        QCOMPARE(windowsNames::isCreatableName(name), problem == NameProblem::none);
    }

    void sameName_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");

        QTest::newRow("ASCII") << u"IMG_0001.JPG"_s << u"img_0001.jpg"_s << true;
        QTest::newRow("identical") << u"photo.jpg"_s << u"photo.jpg"_s << true;
        QTest::newRow("Latin accents") << u"ÉTÉ À NOËL.jpg"_s << u"été à noël.jpg"_s << true;
        QTest::newRow("Greek, final sigma") << u"ΟΔΟΣ"_s << u"οδος"_s << true;
        QTest::newRow("Cyrillic") << u"ФОТО"_s << u"фото"_s << true;
        QTest::newRow("fullwidth letters") << u"\uff21\uff22"_s << u"\uff41\uff42"_s << true;
        QTest::newRow("Roman numerals") << u"\u2160"_s << u"\u2170"_s << true;

        QTest::newRow("another letter") << u"photo1.jpg"_s << u"photo2.jpg"_s << false;
        QTest::newRow("a prefix") << u"photo"_s << u"photo.jpg"_s << false;
        QTest::newRow("sharp s is not SS") << u"straße"_s << u"STRASSE"_s << false;
        QTest::newRow("dotless i is not I") << u"f\u0131le"_s << u"FILE"_s << false;
        QTest::newRow("dotted capital I is not i, in any language") << u"\u0130"_s << u"i"_s << false;
        QTest::newRow("micro sign is not mu") << u"\u00b5m"_s << u"\u039cM"_s << false;
        QTest::newRow("long s is not S") << u"\u017f"_s << u"S"_s << false;
        QTest::newRow("composed and decomposed accent") << u"\u00e9"_s << u"e\u0301"_s << false;
        QTest::newRow("letters beyond 16 bits keep their case") << u"\U00010428"_s << u"\U00010400"_s << false;
    }

    void sameName() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QCOMPARE(windowsNames::isSameName(first, second), same);
        QCOMPARE(windowsNames::isSameName(second, first), same);
        QCOMPARE(windowsNames::caseFolded(first) == windowsNames::caseFolded(second), same);
    }
};

QTEST_GUILESS_MAIN(TestWindowsNames)
#include "test_windows_names.moc"
