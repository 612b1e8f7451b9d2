/*
 * Checks how a command line becomes settings and how settings and progress become text: parsing of
 * arguments, progress and duration lines, conversion of Windows paths and JSON quoting. Most tests
 * are table-driven: a slot ending in _data fills named rows, and QTest runs the slot of the same
 * name once per row, which fetches the columns, makes one call and compares the result. The parser
 * tests read three outcomes from one result: filled options, an error text, or a request for help
 * or the version. No state is shared between tests, so rows can be added or moved freely as long
 * as both slots agree on column names and types.
 */
#include "cli_options.h"
#include "files/native_path.h"
#include "json_writer.h"
#include "progress_bar.h"

#include <QTest>

using namespace Qt::StringLiterals;

// QTest keeps table cells by meta-type, and this is how an UndatedFiles value travels from
// undatedFiles_data() to the comparison in undatedFiles().
Q_DECLARE_METATYPE(UndatedFiles)

namespace {
// Tail of the unknown-layout message. The errors are compared as whole strings, so the order of
// the keys and the separators here matter as much as the names.
const QString everyLayout = u"yearMonthDay, yearMonth, monthDay, year, month, day"_s;
} // namespace

// QTest finds tests through the meta-object, so a test has to be a private slot, and a table has
// to carry its test's name plus _data. A misspelled table name leaves the test without its rows.
class TestCliOptions final : public QObject {
    Q_OBJECT

private slots:
    // Mixes both ways of giving a value, --layout=monthDay and --ext jpg, with plain flags in one
    // line, to show that reading one option does not disturb the next.
    void organizeOptions() {
        const CliParseResult parsed = parseCommandLine({u"organize"_s, u"/o"_s, u"/d"_s, u"--layout=monthDay"_s,
                                                        u"--move"_s, u"--delete-empty-folders"_s, u"--ext"_s, u"jpg"_s,
                                                        u"--ext"_s, u"--weird"_s, u"--dry-run"_s});
        // QVERIFY leaves the slot when it fails, so this check also guards the dereferences of
        // options below. The other parser tests depend on the same order.
        QVERIFY(parsed.options);
        // The layout is compared through its key, so a failure prints a readable name.
        QCOMPARE(dateLayoutKey(parsed.options->layout), u"monthDay"_s);
        QVERIFY(parsed.options->move && parsed.options->deleteEmptyFolders && parsed.options->dryRun);
        // An extension may itself look like an option.
        QCOMPARE(parsed.options->extensions, (QStringList{u"jpg"_s, u"--weird"_s}));
        // No --date was given, so this pins the default: dates come from file times.
        QCOMPARE(parsed.options->dateSource, DateSource::fileTimes);
    }

    void dateSource_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<DateSource>("source");
        QTest::newRow("taken") << QStringList{u"--date"_s, u"taken"_s} << DateSource::captureDate;
        QTest::newRow("taken after =") << QStringList{u"--date=taken"_s} << DateSource::captureDate;
        QTest::newRow("file") << QStringList{u"--date"_s, u"file"_s} << DateSource::fileTimes;
        // A repeated option is no error: taken followed by file ends as fileTimes. The same holds
        // for --layout in acceptedLines_data(), whereas --ext collects its values.
        QTest::newRow("the last one counts")
            << QStringList{u"--date=taken"_s, u"--date=file"_s} << DateSource::fileTimes;
    }

    void dateSource() {
        QFETCH(QStringList, arguments);
        const CliParseResult parsed = parseCommandLine(QStringList{u"organize"_s, u"/o"_s, u"/d"_s} + arguments);
        // On failure this prints the parser's own message, which tells more than the bare fact
        // that options is empty.
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QTEST(parsed.options->dateSource, "source");
    }

    void undatedFiles_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<UndatedFiles>("undated");
        // A default-constructed UndatedFiles stands for the rule by file times, so leaving
        // --no-date out and writing --no-date file must give equal values.
        QTest::newRow("by file times unless asked") << QStringList{} << UndatedFiles{};
        QTest::newRow("file") << QStringList{u"--no-date"_s, u"file"_s} << UndatedFiles{};
        QTest::newRow("skip") << QStringList{u"--no-date=skip"_s} << UndatedFiles{UndatedFiles::Rule::skip, {}};
        // A word other than file and skip is taken as a folder name and kept as typed. Names that
        // cannot serve as one folder are listed in rejectedLines_data().
        QTest::newRow("a folder") << QStringList{u"--no-date"_s, u"Undated"_s}
                                  << UndatedFiles{UndatedFiles::Rule::folder, u"Undated"_s};
        QTest::newRow("a folder named with spaces and accents")
            << QStringList{u"--no-date"_s, u"Sin fecha é"_s}
            << UndatedFiles{UndatedFiles::Rule::folder, u"Sin fecha é"_s};
        // Only two leading dashes make an option, so -undated is an ordinary value here.
        QTest::newRow("a folder starting with one dash")
            << QStringList{u"--no-date"_s, u"-undated"_s} << UndatedFiles{UndatedFiles::Rule::folder, u"-undated"_s};
    }

    // The command line includes --date taken because --no-date is refused without it; otherwise
    // the rows would fail before their own value was looked at.
    void undatedFiles() {
        QFETCH(QStringList, arguments);
        const CliParseResult parsed =
            parseCommandLine(QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--date"_s, u"taken"_s} + arguments);
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QTEST(parsed.options->undated, "undated");
    }

    void rerunOptions() {
        // --skip-identical is followed directly by --verify, and both must end up set: the bare
        // form does not take the next argument as its scope. --journal does take the next one,
        // even though it starts with a dash.
        const CliParseResult organize = parseCommandLine(
            {u"organize"_s, u"/o"_s, u"/d"_s, u"--skip-identical"_s, u"--verify"_s, u"--journal"_s, u"-run.jsonl"_s});
        QVERIFY(organize.options);
        QVERIFY(organize.options->skipIdentical && organize.options->verify);
        // A journal's name may start with a dash, as a folder's may.
        QCOMPARE(organize.options->journal, u"-run.jsonl"_s);

        // For undo the journal is the positional argument, yet it lands in the same field that
        // --journal fills for organize.
        const CliParseResult undo = parseCommandLine({u"undo"_s, u"/j"_s, u"--dry-run"_s, u"--json"_s});
        QVERIFY(undo.options);
        QVERIFY(undo.options->command == CliOptions::Command::undo);
        QCOMPARE(undo.options->journal, u"/j"_s);
        QVERIFY(undo.options->dryRun && undo.options->json);
    }

    // The scope can only be given after an equals sign, and two booleans carry the result:
    // skipIdentical says whether to skip, skipIdenticalAnywhere widens the search. Bare and
    // =folder give true and false, =library gives true and true.
    void skipIdenticalScope_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("skipIdentical");
        QTest::addColumn<bool>("anywhere");
        QTest::addColumn<QString>("destination");
        const QStringList organize{u"organize"_s, u"/o"_s, u"/d"_s};
        QTest::newRow("not asked") << organize << false << false << u"/d"_s;
        QTest::newRow("bare: its date folder")
            << organize + QStringList{u"--skip-identical"_s} << true << false << u"/d"_s;
        QTest::newRow("folder") << organize + QStringList{u"--skip-identical=folder"_s} << true << false << u"/d"_s;
        QTest::newRow("library") << organize + QStringList{u"--skip-identical=library"_s} << true << true << u"/d"_s;
        // Written out instead of built on organize, because the option's position is what is
        // tested: its scope must be kept although no command has been read yet.
        QTest::newRow("library before the command")
            << QStringList{u"--skip-identical=library"_s, u"organize"_s, u"/o"_s, u"/d"_s} << true << true << u"/d"_s;
        // After -- the text is a folder, so both booleans stay false. The destination column
        // exists for this row: it proves that the argument was moved to the destination and not
        // merely dropped.
        QTest::newRow("a folder named like the option after --")
            << QStringList{u"organize"_s, u"/o"_s, u"--"_s, u"--skip-identical=library"_s} << false << false
            << u"--skip-identical=library"_s;
    }

    void skipIdenticalScope() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, skipIdentical);
        QFETCH(bool, anywhere);
        QFETCH(QString, destination);
        const CliParseResult parsed = parseCommandLine(arguments);
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QCOMPARE(parsed.options->skipIdentical, skipIdentical);
        QCOMPARE(parsed.options->skipIdenticalAnywhere, anywhere);
        QCOMPARE(parsed.options->destination, destination);
    }

    // Checks both sides of the separator's effect: --json becomes the origin, and the json flag
    // stays off.
    void foldersAfterDoubleDash() {
        const CliParseResult parsed = parseCommandLine({u"scan"_s, u"--"_s, u"--json"_s});
        QVERIFY(parsed.options);
        QCOMPARE(parsed.options->origin, u"--json"_s);
        QVERIFY(!parsed.options->json);
    }

    // Each row states the complete expected result, including fields its option should not touch,
    // so a parser change with a side effect on another field shows up. For scan the destination is
    // expected to be empty.
    void acceptedLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<bool>("json");
        const QString defaultLayout = u"yearMonthDay"_s;
        // The byte E9 announces a longer UTF-8 sequence that never comes, so this name is not
        // valid UTF-8. The same string is used as argument and as expected value: the parser has
        // to hand it on unchanged.
        const QString notUtf8 = pathFromNative("/o/caf\xe9");

        QTest::newRow("an option after the folder") << QStringList{u"scan"_s, u"/o"_s, u"--json"_s} << u"/o"_s
                                                    << QString() << defaultLayout << QStringList() << true;
        QTest::newRow("an option before the command") << QStringList{u"--json"_s, u"scan"_s, u"/o"_s} << u"/o"_s
                                                      << QString() << defaultLayout << QStringList() << true;
        QTest::newRow("an option between the folders")
            << QStringList{u"organize"_s, u"/o"_s, u"--ext=jpg"_s, u"/d"_s} << u"/o"_s << u"/d"_s << defaultLayout
            << QStringList{u"jpg"_s} << false;
        QTest::newRow("a folder starting with a dash after --")
            << QStringList{u"scan"_s, u"--"_s, u"-photos"_s} << u"-photos"_s << QString() << defaultLayout
            << QStringList() << false;
        QTest::newRow("a folder named like an option after --")
            << QStringList{u"organize"_s, u"/o"_s, u"--"_s, u"--move"_s} << u"/o"_s << u"--move"_s << defaultLayout
            << QStringList() << false;
        QTest::newRow("a folder named --help after --") << QStringList{u"scan"_s, u"--"_s, u"--help"_s} << u"--help"_s
                                                        << QString() << defaultLayout << QStringList() << false;
        // Only the first -- is a separator. The second comes when options are already over and is
        // therefore the origin itself.
        QTest::newRow("a second -- is a folder") << QStringList{u"scan"_s, u"--"_s, u"--"_s} << u"--"_s << QString()
                                                 << defaultLayout << QStringList() << false;
        QTest::newRow("a folder starting with one dash is no option")
            << QStringList{u"scan"_s, u"-photos"_s} << u"-photos"_s << QString() << defaultLayout << QStringList()
            << false;
        QTest::newRow("a lone dash is a folder")
            << QStringList{u"scan"_s, u"-"_s} << u"-"_s << QString() << defaultLayout << QStringList() << false;
        QTest::newRow("a folder whose name is not UTF-8")
            << QStringList{u"organize"_s, notUtf8, notUtf8 + u"/d"_s} << notUtf8 << notUtf8 + u"/d"_s << defaultLayout
            << QStringList() << false;
        QTest::newRow("an extension that is not UTF-8")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--ext"_s, pathFromNative("caf\xe9")} << u"/o"_s << u"/d"_s
            << defaultLayout << QStringList{pathFromNative("caf\xe9")} << false;
        QTest::newRow("an extension starting with one dash")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--ext"_s, u"-x"_s} << u"/o"_s << u"/d"_s << defaultLayout
            << QStringList{u"-x"_s} << false;
        // The value of --ext is taken before the separator is looked for. Here -- becomes an
        // extension and does not end the options, so the --json after it still counts and the last
        // column is true.
        QTest::newRow("an extension named --")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--ext"_s, u"--"_s, u"--json"_s} << u"/o"_s << u"/d"_s
            << defaultLayout << QStringList{u"--"_s} << true;
        // The split is at the first equals sign: --ext=a=b gives a=b. An empty value after the
        // sign is accepted too and adds an empty entry, so the list has two elements.
        QTest::newRow("an equals sign inside a value")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--ext=a=b"_s, u"--ext="_s} << u"/o"_s << u"/d"_s
            << defaultLayout << QStringList{u"a=b"_s, QString()} << false;
        QTest::newRow("the last layout counts")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--layout"_s, u"year"_s, u"--layout=day"_s} << u"/o"_s
            << u"/d"_s << u"day"_s << QStringList() << false;
        // scan accepts --layout when it names the default, while --layout=year is refused in
        // rejectedLines_data(). What counts for scan is the resulting layout, not whether the
        // option was written.
        QTest::newRow("scan given the default layout")
            << QStringList{u"scan"_s, u"/o"_s, u"--layout=yearMonthDay"_s} << u"/o"_s << QString() << defaultLayout
            << QStringList() << false;
    }

    void acceptedLines() {
        QFETCH(QStringList, arguments);
        const CliParseResult parsed = parseCommandLine(arguments);
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        // Matters for the row with a folder named --help: after the separator it must not ask for
        // help.
        QVERIFY(!parsed.helpRequested);
        QTEST(parsed.options->origin, "origin");
        QTEST(parsed.options->destination, "destination");
        QTEST(dateLayoutKey(parsed.options->layout), "layout");
        QTEST(parsed.options->extensions, "extensions");
        QTEST(parsed.options->json, "json");
    }

    // Every row expects one exact message, so rewording an error in the parser means changing it
    // here. Several rows contain two mistakes or a mistake plus --help, and fix which one is
    // reported.
    void rejectedLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        const QString missingCommand = u"missing command: scan, organize or undo"_s;
        const QString scanTakesNoOption = u"scan takes no option but --json"_s;
        const QString unknownLayout = u"unknown layout 'week'; choose one of "_s + everyLayout;

        QTest::newRow("nothing") << QStringList{} << missingCommand;
        QTest::newRow("options only") << QStringList{u"--json"_s, u"--move"_s} << missingCommand;
        QTest::newRow("unknown command") << QStringList{u"sort"_s, u"/o"_s}
                                         << u"unknown command 'sort': use scan, organize or undo"_s;
        // With one dash, -h is a positional argument, and the first positional argument is read as
        // the command.
        QTest::newRow("a short option is an unknown command")
            << QStringList{u"-h"_s} << u"unknown command '-h': use scan, organize or undo"_s;
        QTest::newRow("unknown option") << QStringList{u"scan"_s, u"/o"_s, u"--fast"_s} << u"unknown option '--fast'"_s;
        QTest::newRow("unknown option before the command")
            << QStringList{u"--fast"_s, u"scan"_s, u"/o"_s} << u"unknown option '--fast'"_s;
        QTest::newRow("unknown option with a value")
            << QStringList{u"scan"_s, u"/o"_s, u"--fast=1"_s} << u"unknown option '--fast=1'"_s;
        QTest::newRow("unknown option of three dashes")
            << QStringList{u"scan"_s, u"/o"_s, u"---json"_s} << u"unknown option '---json'"_s;
        // A flag that takes no value is matched as a whole argument, so --json=yes counts as
        // unknown and is quoted with its value.
        QTest::newRow("an option without value given one")
            << QStringList{u"scan"_s, u"/o"_s, u"--json=yes"_s} << u"unknown option '--json=yes'"_s;
        QTest::newRow("help given a value") << QStringList{u"--help=all"_s} << u"unknown option '--help=all'"_s;
        QTest::newRow("unknown date source") << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--date"_s, u"exif"_s}
                                             << u"unknown date source 'exif'; choose file or taken"_s;
        QTest::newRow("date source without a value")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--date"_s} << u"option --date needs a value"_s;
        QTest::newRow("date source for a scan")
            << QStringList{u"scan"_s, u"/o"_s, u"--date=taken"_s} << scanTakesNoOption;
        QTest::newRow("version given a value") << QStringList{u"--version=1"_s} << u"unknown option '--version=1'"_s;
        QTest::newRow("missing layout") << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--layout"_s}
                                        << u"option --layout needs a value"_s;
        // The first --ext is complete; the second one ends the line. An earlier valid use does not
        // make up for the missing value.
        QTest::newRow("missing extension") << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--ext=jpg"_s, u"--ext"_s}
                                           << u"option --ext needs a value"_s;
        QTest::newRow("unknown layout") << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--layout"_s, u"week"_s}
                                        << unknownLayout;
        // The dash does not stop -year from being taken as the value, so the complaint is about
        // the layout and not about a missing value.
        QTest::newRow("a layout starting with one dash")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--layout"_s, u"-year"_s}
            << u"unknown layout '-year'; choose one of "_s + everyLayout;
        // Arguments are judged from left to right and the first mistake is reported. This row and
        // the next hold the same two mistakes in opposite order and expect opposite messages.
        QTest::newRow("unknown layout, then unknown option")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--layout=week"_s, u"--fast"_s} << unknownLayout;
        QTest::newRow("unknown option, then unknown layout")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--fast"_s, u"--layout=week"_s}
            << u"unknown option '--fast'"_s;
        // --help does not rescue a line that is already wrong. helpLines_data() has the reverse
        // order, where help wins.
        QTest::newRow("unknown option, then --help")
            << QStringList{u"--fast"_s, u"--help"_s} << u"unknown option '--fast'"_s;
        QTest::newRow("unknown layout, then --help") << QStringList{u"--layout=week"_s, u"--help"_s} << unknownLayout;
        QTest::newRow("unknown option, then --version")
            << QStringList{u"scan"_s, u"--fast"_s, u"--version"_s} << u"unknown option '--fast'"_s;
        QTest::newRow("skip-identical with an unknown scope")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--skip-identical=everywhere"_s}
            << u"unknown value 'everywhere' for --skip-identical; choose folder or library"_s;
        // An empty scope is not the same as the bare option: --skip-identical= is refused, while
        // --skip-identical means folder.
        QTest::newRow("skip-identical with an empty scope")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--skip-identical="_s}
            << u"unknown value '' for --skip-identical; choose folder or library"_s;
        QTest::newRow("skip-identical library for a scan")
            << QStringList{u"scan"_s, u"/o"_s, u"--skip-identical=library"_s} << scanTakesNoOption;
        QTest::newRow("scan with two folders")
            << QStringList{u"scan"_s, u"/o"_s, u"/d"_s} << u"scan takes one folder: plivra-cli scan ORIGIN"_s;
        QTest::newRow("scan with an option of organize")
            << QStringList{u"scan"_s, u"/o"_s, u"--move"_s} << scanTakesNoOption;
        // An empty extension still adds an entry to the list, so scan must refuse it just like a
        // filled one.
        QTest::newRow("scan with an extension") << QStringList{u"scan"_s, u"/o"_s, u"--ext="_s} << scanTakesNoOption;
        QTest::newRow("scan with another layout")
            << QStringList{u"scan"_s, u"/o"_s, u"--layout=year"_s} << scanTakesNoOption;
        QTest::newRow("organize with one folder")
            << QStringList{u"organize"_s, u"/o"_s}
            << u"organize takes two folders: plivra-cli organize ORIGIN DESTINATION"_s;
        // Folders before and after the separator are counted together: /o, /d and /x make three.
        QTest::newRow("organize with a third folder after --")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--"_s, u"/x"_s}
            << u"organize takes two folders: plivra-cli organize ORIGIN DESTINATION"_s;
        QTest::newRow("removal without move")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--delete-empty-folders"_s}
            << u"--delete-empty-folders needs --move"_s;
        // Base for the folder-name rows below. It already holds --date=taken, so they get past the
        // rule that --no-date needs it and reach the check of the name.
        const QStringList taken{u"organize"_s, u"/o"_s, u"/d"_s, u"--date=taken"_s};
        // The default source is file times, so leaving --date out breaks the rule just as
        // --date=file does in the next row.
        QTest::newRow("no-date without --date taken")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--no-date=skip"_s} << u"--no-date needs --date taken"_s;
        QTest::newRow("no-date with file times")
            << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--date=file"_s, u"--no-date=skip"_s}
            << u"--no-date needs --date taken"_s;
        QTest::newRow("no-date for a scan")
            << QStringList{u"scan"_s, u"/o"_s, u"--no-date=skip"_s} << scanTakesNoOption;
        QTest::newRow("no-date without a value")
            << taken + QStringList{u"--no-date"_s} << u"option --no-date needs a value"_s;
        QTest::newRow("no-date folder ..") << taken + QStringList{u"--no-date=.."_s}
                                           << u"--no-date: the folder for files without a date cannot be '..'"_s;
        QTest::newRow("no-date folder .") << taken + QStringList{u"--no-date=."_s}
                                          << u"--no-date: the folder for files without a date cannot be '.'"_s;
        QTest::newRow("no-date empty folder")
            << taken + QStringList{u"--no-date="_s} << u"--no-date: the folder for files without a date needs a name"_s;
        QTest::newRow("no-date absolute path")
            << taken + QStringList{u"--no-date"_s, u"/tmp/Undated"_s}
            << u"--no-date: the folder for files without a date must be one name, not a path: '/tmp/Undated'"_s;
        QTest::newRow("no-date path of two folders")
            << taken + QStringList{u"--no-date"_s, u"a/b"_s}
            << u"--no-date: the folder for files without a date must be one name, not a path: 'a/b'"_s;
        // The C++ literal stands for ..\x. A backslash counts as a path separator as well, so the
        // name is refused as a path.
        QTest::newRow("no-date path with a backslash")
            << taken + QStringList{u"--no-date"_s, u"..\\x"_s}
            << u"--no-date: the folder for files without a date must be one name, not a path: '..\\x'"_s;
        // Windows reserves device names regardless of letter case and even with an extension, so
        // con.txt is refused like CON.
        QTest::newRow("no-date reserved name")
            << taken + QStringList{u"--no-date"_s, u"con.txt"_s}
            << u"--no-date: the folder name 'con.txt' is reserved by Windows for a device"_s;
        // The expected text is split over two adjacent literals that the compiler joins, and the
        // _s suffix applies to the joined string. The message lists the whole set of characters,
        // not just the colon found.
        QTest::newRow("no-date name with a colon")
            << taken + QStringList{u"--no-date"_s, u"No date: 2024"_s}
            << u"--no-date: the folder name 'No date: 2024' holds a character that Windows does not allow (< > : \" "
               u"| ? * or a control character)"_s;
        QTest::newRow("no-date name ending with a dot")
            << taken + QStringList{u"--no-date"_s, u"Undated."_s}
            << u"--no-date: the folder name 'Undated.' ends with a dot or a space, which Windows drops"_s;
    }

    // A refused line must leave options empty, so a caller cannot act on a half-read command.
    void rejectedLines() {
        QFETCH(QStringList, arguments);
        const CliParseResult parsed = parseCommandLine(arguments);
        QVERIFY(!parsed.options);
        QVERIFY(!parsed.helpRequested);
        QTEST(parsed.error, "error");
    }

    // Once --help is read, what follows no longer matters: unknown options, bad layouts and
    // missing values after it raise no error. It also lifts the demand for folders, as organize
    // --help shows.
    void helpLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("alone") << QStringList{u"--help"_s};
        QTest::newRow("after a command without folders") << QStringList{u"organize"_s, u"--help"_s};
        QTest::newRow("after the folders") << QStringList{u"scan"_s, u"/o"_s, u"--json"_s, u"--help"_s};
        QTest::newRow("before an unknown option") << QStringList{u"--help"_s, u"--fast"_s};
        QTest::newRow("before an unknown layout") << QStringList{u"--help"_s, u"--layout"_s, u"week"_s};
        QTest::newRow("before a missing value") << QStringList{u"scan"_s, u"--help"_s, u"--layout"_s};
        QTest::newRow("before --version") << QStringList{u"--help"_s, u"--version"_s};
    }

    // options is empty here although nothing went wrong. A caller therefore has to look at
    // helpRequested and versionRequested before it treats empty options as an error.
    void helpLines() {
        QFETCH(QStringList, arguments);
        const CliParseResult parsed = parseCommandLine(arguments);
        QVERIFY(parsed.helpRequested);
        QVERIFY(!parsed.versionRequested);
        QVERIFY(!parsed.options);
    }

    void versionLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("alone") << QStringList{u"--version"_s};
        QTest::newRow("after the folders") << QStringList{u"organize"_s, u"/o"_s, u"/d"_s, u"--version"_s};
        QTest::newRow("before an unknown option") << QStringList{u"--version"_s, u"--fast"_s};
        QTest::newRow("before a missing value") << QStringList{u"scan"_s, u"--version"_s, u"--layout"_s};
        // Mirror of the last row of helpLines_data(): when both are given, the first one wins and
        // the other flag stays false.
        QTest::newRow("before --help") << QStringList{u"--version"_s, u"--help"_s};
    }

    void versionLines() {
        QFETCH(QStringList, arguments);
        const CliParseResult parsed = parseCommandLine(arguments);
        QVERIFY(parsed.versionRequested);
        QVERIFY(!parsed.helpRequested);
        QVERIFY(!parsed.options);
    }

    void durations_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << qint64(7) << u"0:07"_s;
        QTest::newRow("minutes") << qint64(65) << u"1:05"_s;
        // 7387 = 2 × 3600 + 3 × 60 + 7. With hours in front the minutes are padded to two digits
        // (2:03:07); without them they are not (1:05).
        QTest::newRow("hours") << qint64(7387) << u"2:03:07"_s;
    }

    void durations() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
    }

    // The expected lines pin the order in which parts give way as the terminal narrows: first the
    // rate, then bytes and time left, then the bar, and finally the file count is cut. The bar
    // takes the room left over, up to 30 cells.
    void progressLines_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<qint64>("processed");
        QTest::addColumn<bool>("rateKnown");
        QTest::addColumn<QByteArray>("line");
        const QByteArray everything = "3/120 files  1.20 GB/3.40 GB  45.00 MB/s  2:03 left";
        // Builds the bar with its brackets and trailing space, so it is three characters longer
        // than its cells. The explicit return type forces a finished QByteArray even if operator+
        // is configured to return a string-builder expression that refers to temporaries.
        const auto bar = [](int filled, int empty) -> QByteArray {
            return '[' + QByteArray(filled, '#') + QByteArray(empty, '-') + "] ";
        };
        QTest::newRow("wide: the widest bar, files, bytes, rate and time left")
            << 100 << qint64(3) << true << bar(0, 30) + everything;
        // 60 of 120 files fill 15 of 30 cells. In the row above, 3 of 120 would be 0.75 of a cell
        // and shows none, so the filled part is rounded down.
        QTest::newRow("half the files: half the bar")
            << 100 << qint64(60) << true << bar(15, 15) + "60/120 files  1.20 GB/3.40 GB  45.00 MB/s  2:03 left";
        QTest::newRow("before the rate is known: files and bytes")
            << 80 << qint64(3) << false << bar(0, 30) + "3/120 files  1.20 GB/3.40 GB";
        // The full text has 51 characters and one column stays free: 70 - 1 - 51 - 3 for brackets
        // and space leaves 15 cells.
        QTest::newRow("70 columns: a shorter bar, every part") << 70 << qint64(3) << true << bar(0, 15) + everything;
        // With the rate the bar would have only 5 cells. Dropping the rate shortens the text to 39
        // characters, which gives 60 - 1 - 39 - 3 = 17.
        QTest::newRow("60 columns: the rate goes first")
            << 60 << qint64(3) << true << bar(0, 17) + "3/120 files  1.20 GB/3.40 GB  2:03 left";
        // Keeping the bytes would leave 8 cells for the bar, so they go as well: 40 - 1 - 11 - 3 =
        // 25. At 20 columns the same sum gives 5, and there the bar itself is dropped.
        QTest::newRow("40 columns: the bar and the files") << 40 << qint64(3) << true << bar(0, 25) + "3/120 files";
        QTest::newRow("20 columns: the files only") << 20 << qint64(3) << true << QByteArray("3/120 files");
        QTest::newRow("8 columns: what fits of them") << 8 << qint64(3) << true << QByteArray("3/120 f");
    }

    void progressLines() {
        QFETCH(int, columns);
        QFETCH(qint64, processed);
        QFETCH(bool, rateKnown);
        QFETCH(QByteArray, line);
        ProgressState state;
        state.processed = processed;
        state.total = 120;
        state.bytesDone = 1288490189;  // 1.2 GB of 1024³ bytes
        state.bytesTotal = 3650722202; // 3.4 GB
        // Without a rate both fields keep their initial values, which progressLine() must take as
        // unknown and leave out. When set, 123 seconds appear as 2:03.
        if (rateKnown) {
            state.bytesPerSecond = 45.0 * 1024 * 1024;
            state.secondsLeft = 123;
        }
        const QByteArray drawn = progressLine(state, columns);
        QCOMPARE(drawn, line);
        // The line must be strictly shorter than the terminal is wide: at 8 columns it has 7
        // characters. Its text is plain ASCII, so the byte count equals the number of columns.
        QVERIFY(drawn.size() < columns);
    }

    void windowsArguments_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("path");
        QTest::newRow("drive and backslashes") << u"C:\\Photos\\2024"_s << u"C:/Photos/2024"_s;
        QTest::newRow("forward slashes as given") << u"C:/Photos"_s << u"C:/Photos"_s;
        QTest::newRow("mixed") << u"D:\\card/DCIM\\100CANON"_s << u"D:/card/DCIM/100CANON"_s;
        QTest::newRow("extended-length drive path") << u"\\\\?\\C:\\Photos"_s << u"C:/Photos"_s;
        // The slash after the drive has to survive: on Windows E: alone means the current folder
        // of that drive, not its root.
        QTest::newRow("extended-length drive root") << u"\\\\?\\E:\\"_s << u"E:/"_s;
        // Here the prefix is replaced, not just removed: \\?\UNC\nas becomes //nas, the same form
        // the plain share row yields. The next row shows that UNC is recognised in lower case too.
        QTest::newRow("extended-length share") << u"\\\\?\\UNC\\nas\\photos\\2024"_s << u"//nas/photos/2024"_s;
        QTest::newRow("extended-length share, lower case") << u"\\\\?\\unc\\nas\\photos"_s << u"//nas/photos"_s;
        QTest::newRow("share") << u"\\\\nas\\photos"_s << u"//nas/photos"_s;
        QTest::newRow("relative") << u"card\\DCIM"_s << u"card/DCIM"_s;
        // A device path is not an extended-length path of a drive: it keeps its prefix, and the engine
        // then finds no such folder.
        QTest::newRow("volume GUID path kept") << u"\\\\?\\Volume{1234}\\x"_s << u"//?/Volume{1234}/x"_s;
    }

    void windowsArguments() {
        QFETCH(QString, argument);
        QFETCH(QString, path);
        QCOMPARE(pathFromWindowsArgument(argument), path);
    }

    void jsonStringsAreEscaped() {
        QCOMPARE(JsonWriter::quoted(u"a\"b\\c\nd\x01 é"_s), QByteArray("\"a\\\"b\\\\c\\nd\\u0001 \xc3\xa9\""));
    }

    void namesThatAreNotUtf8KeepTheirBytesInJson_data() {
        QTest::addColumn<QByteArray>("native");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("one stray byte") << QByteArray("caf\xe9.jpg") << QByteArray("\"caf\\udce9.jpg\"");
        // C3 starts a two-byte sequence, but a quote follows instead of its second byte. Only C3
        // is treated as stray; the quote must still be escaped, or it would end the JSON string
        // early.
        QTest::newRow("a cut sequence and a quote")
            << QByteArray("bad-\xc3\"-cut") << QByteArray("\"bad-\\udcc3\\\"-cut\"");
        QTest::newRow("stray bytes beside an emoji, which stays UTF-8")
            << QByteArray("\xff\xf0\x9f\x98\x80\xfe") << QByteArray("\"\\udcff\xf0\x9f\x98\x80\\udcfe\"");
        // Decoders often put U+FFFD in place of bytes they cannot read. A name that really
        // contains this character must stay distinct from that case and come out with its own
        // three bytes.
        QTest::newRow("the bytes of U+FFFD are valid UTF-8")
            << QByteArray("\xef\xbf\xbd") << QByteArray("\"\xef\xbf\xbd\"");
    }

    // A byte that is not UTF-8 is written as a lone "\udcXX" escape: the form Python's
    // surrogateescape reads back into the same byte.
    void namesThatAreNotUtf8KeepTheirBytesInJson() {
        QFETCH(QByteArray, native);
        QFETCH(QByteArray, json);
        // Both steps are tested together: pathFromNative() has to keep the stray byte in the
        // QString, and only then can quoted() write it out.
        QCOMPARE(JsonWriter::quoted(pathFromNative(native)), json);
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display. The .moc include
// has to follow because a class with Q_OBJECT defined in a .cpp file needs its generated code in
// the same translation unit.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
