// What organize prints after a run and how it exits, for run results built here: a failed write-out
// to the disk cannot be caused on demand in a real run.
#include "cli_options.h"
#include "run_report.h"

#include "run/organize_run.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {
// A stream in memory whose bytes can be read once it is closed.
class MemoryStream final {
public:
    MemoryStream()
        : m_file(::open_memstream(&m_buffer, &m_size)) {}
    ~MemoryStream() {
        if (m_file)
            std::fclose(m_file);
        std::free(m_buffer);
    }
    Q_DISABLE_COPY_MOVE(MemoryStream)

    FILE* file() const { return m_file; }
    QByteArray bytes() {
        std::fflush(m_file);
        return QByteArray(m_buffer, qsizetype(m_size));
    }

private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_file;
};

struct Printed {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Printed report(const RunResult& result, bool json) {
    CliOptions options;
    options.command = CliOptions::Command::organize;
    options.json = json;
    MemoryStream out;
    MemoryStream err;
    Printed printed;
    printed.exitCode = reportRun(result, options, out.file(), err.file());
    printed.out = out.bytes();
    printed.err = err.bytes();
    return printed;
}
} // namespace

class TestRunReport final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_result = RunResult{};
        m_result.moveOption = MoveOption::copy;
        m_result.total = 2;
        m_result.placements = {{u"/o/a.jpg"_s, u"/d/2024/a.jpg"_s}, {u"/o/b.jpg"_s, u"/d/2024/b.jpg"_s}};
    }

    void everyFilePlacedExitsWithZero() {
        const Printed printed = report(m_result, false);
        QCOMPARE(printed.exitCode, CliExit::allPlaced);
        QCOMPARE(printed.out, QByteArray("Copied: 2\nError files: 0\n"));
        QVERIFY(printed.err.isEmpty());

        const Printed json = report(m_result, true);
        QCOMPARE(json.exitCode, CliExit::allPlaced);
        QVERIFY(!QJsonDocument::fromJson(json.out).object().contains(u"flushFailure"_s));
    }

    void failedWriteOut_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("JSON") << true;
    }

    // Every file copied, and the write-out to the disk failed: a failed run, said on standard error.
    void failedWriteOut() {
        QFETCH(bool, json);
        m_result.flushFailure = FileFailure::fromErrno(QString(), u"Cannot write files to the disk"_s, u"/d"_s, EIO);
        const Printed printed = report(m_result, json);
        QCOMPARE(printed.exitCode, CliExit::someFailed);
        QCOMPARE(printed.err, "plivra-cli: error: the copies may not be on the disk: " +
                                  m_result.flushFailure->text().toUtf8() + '\n');
        QVERIFY(printed.err.contains("Input/output error"));
        if (json) {
            const QJsonObject document = QJsonDocument::fromJson(printed.out).object();
            QCOMPARE(document.value(u"flushFailure"_s).toString(), m_result.flushFailure->text());
            QCOMPARE(document.value(u"placements"_s).toArray().size(), 2);
        } else {
            // The summary keeps its lines; the failure is not one of the files.
            QCOMPARE(printed.out, QByteArray("Copied: 2\nError files: 0\n"));
        }
    }

    // A folder of the destination that could not be searched for copies: a warning line in the
    // summary and a member of the JSON, naming it and why; the run still succeeded.
    void unlistedFolderIsAWarning_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("text") << false;
        QTest::newRow("JSON") << true;
    }
    void unlistedFolderIsAWarning() {
        QFETCH(bool, json);
        m_result.unlistedFolder =
            FileFailure::fromErrno(QString(), u"Cannot list folder"_s, u"/d/Trips/Rome"_s, EACCES);
        const Printed printed = report(m_result, json);
        QCOMPARE(printed.exitCode, CliExit::allPlaced);
        QVERIFY(printed.err.isEmpty());
        if (json) {
            const QJsonObject unlisted =
                QJsonDocument::fromJson(printed.out).object().value(u"unlistedFolder"_s).toObject();
            QCOMPARE(unlisted.value(u"path"_s).toString(), u"/d/Trips/Rome"_s);
            QCOMPARE(unlisted.value(u"reason"_s).toString(), m_result.unlistedFolder->osMessage);
        } else {
            QCOMPARE(printed.out, "Copied: 2\nWarning: cannot list '/d/Trips/Rome' (" +
                                      m_result.unlistedFolder->osMessage.toUtf8() +
                                      "); copies in it were not looked for\nError files: 0\n");
        }
        QVERIFY(m_result.unlistedFolder->osMessage.contains(u"ermission"_s));
    }

    void stoppedRunSaysSoAndExitsWithOne() {
        m_result.stopped = true;
        m_result.total = 1;
        m_result.placements.removeLast();
        const Printed printed = report(m_result, false);
        QCOMPARE(printed.exitCode, CliExit::someFailed);
        QCOMPARE(printed.err, QByteArray("plivra-cli: stopped after 1 files; the others stay where they were\n"));
    }

private:
    RunResult m_result;
};

QTEST_GUILESS_MAIN(TestRunReport)
#include "test_run_report.moc"
