#include "cli_options.h"
#include "json_writer.h"
#include "progress_bar.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCliOptions final : public QObject {
    Q_OBJECT

private slots:
    void organizeOptions() {
        const CliParseResult parsed = parseCommandLine({u"organize"_s, u"/o"_s, u"/d"_s, u"--layout=monthDay"_s,
                                                        u"--move"_s, u"--delete-empty-folders"_s, u"--ext"_s, u"jpg"_s,
                                                        u"--ext"_s, u"--weird"_s, u"--dry-run"_s});
        QVERIFY(parsed.options);
        QCOMPARE(parsed.options->layout, u"monthDay"_s);
        QVERIFY(parsed.options->move && parsed.options->deleteEmptyFolders && parsed.options->dryRun);
        // An extension may itself look like an option.
        QCOMPARE(parsed.options->extensions, (QStringList{u"jpg"_s, u"--weird"_s}));
    }

    void foldersAfterDoubleDash() {
        const CliParseResult parsed = parseCommandLine({u"scan"_s, u"--"_s, u"--json"_s});
        QVERIFY(parsed.options);
        QCOMPARE(parsed.options->origin, u"--json"_s);
        QVERIFY(!parsed.options->json);
    }

    void durations_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << qint64(7) << u"0:07"_s;
        QTest::newRow("minutes") << qint64(65) << u"1:05"_s;
        QTest::newRow("hours") << qint64(7387) << u"2:03:07"_s;
    }

    void durations() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(seconds), text);
    }

    void jsonStringsAreEscaped() {
        QCOMPARE(JsonWriter::quoted(u"a\"b\\c\nd\x01 é"_s), QByteArray("\"a\\\"b\\\\c\\nd\\u0001 \xc3\xa9\""));
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
