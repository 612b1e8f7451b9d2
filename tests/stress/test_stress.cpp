// The real plivra-cli under trouble: killed mid-run, out of space, without permission, given names
// no one expects. Afterwards every file must exist, whole, at its origin or at its target, and every
// file that was not placed must be reported. The trees come from plivra_stress_tree, whose files
// carry their own index, so the check goes by content and catches partial or mixed files.
#include "program_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
using Outcome = ProgramOutcome;

Outcome run(const QString& program, const QStringList& arguments) {
    return runProgram(program, arguments, 120000);
}

Outcome runCli(const QStringList& arguments) {
    return run(QStringLiteral(PLIVRA_CLI_PATH), arguments);
}

// plivra-cli as the unprivileged user 65534.
Outcome runCliAsNobody(const QStringList& arguments) {
    return run(u"setpriv"_s, QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                                         QStringLiteral(PLIVRA_CLI_PATH)} +
                                 arguments);
}

bool makeTree(const QString& folder, int count, int size, int folders) {
    const Outcome made =
        run(QStringLiteral(PLIVRA_STRESS_TREE_PATH),
            {u"make"_s, folder, QString::number(count), QString::number(size), QString::number(folders)});
    return made.exitCode == 0;
}

// The checker's counts: files, lost, damaged, duplicates, renamed, leftover, origin, destination.
QHash<QString, int> check(const QString& mode, int count, const QString& origin, const QString& destination) {
    const Outcome checked =
        run(QStringLiteral(PLIVRA_STRESS_TREE_PATH), {u"check"_s, mode, QString::number(count), origin, destination});
    QHash<QString, int> counts;
    static const QRegularExpression pair(u"(\\w+)=(\\d+)"_s);
    for (const QRegularExpressionMatch& match : pair.globalMatch(QString::fromUtf8(checked.out)))
        counts.insert(match.captured(1), match.captured(2).toInt());
    if (counts.value(u"lost"_s) || counts.value(u"damaged"_s))
        qWarning("%s", checked.err.left(2000).constData());
    return counts;
}

QStringList failureTexts(const QByteArray& json) {
    QStringList texts;
    const QJsonArray failures = QJsonDocument::fromJson(json).object().value(u"failures"_s).toArray();
    for (const QJsonValue& failure : failures)
        texts.append(failure.toObject().value(u"text"_s).toString());
    return texts;
}

// A small tmpfs mounted for the life of this object; isMounted() is false where mounting is refused.
class SmallDisk final {
public:
    SmallDisk(const QString& folder, const QByteArray& size)
        : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    Q_DISABLE_COPY_MOVE(SmallDisk)
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// A temporary folder removed by rm, which also removes names that are not valid UTF-8 and folders
// left without permissions.
class ScratchDir final {
public:
    ScratchDir()
        : m_dir(QDir::currentPath() + u"/stress-XXXXXX"_s) {}
    ~ScratchDir() {
        if (m_dir.isValid()) {
            run(u"chmod"_s, {u"-R"_s, u"u+rwx"_s, m_dir.path()});
            run(u"rm"_s, {u"-rf"_s, m_dir.path()});
        }
    }
    Q_DISABLE_COPY_MOVE(ScratchDir)
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

bool chownTree(const QString& root) {
    return run(u"chown"_s, {u"-R"_s, u"65534:65534"_s, root}).exitCode == 0;
}
} // namespace

class TestStress final : public QObject {
    Q_OBJECT

private slots:
    void killedRunLosesNothing_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("crossDevice");
        QTest::addColumn<int>("files");
        QTest::newRow("move on one disk") << u"move"_s << false << 2000;
        QTest::newRow("copy on one disk") << u"copy"_s << false << 2000;
        QTest::newRow("move from a tmpfs origin to the disk") << u"move"_s << true << 200;
    }

    // SIGKILL at a few moments of a run: each file is still there exactly once by content (or, for
    // a copy, still in the origin), and no visible name holds a partial file.
    void killedRunLosesNothing() {
        QFETCH(QString, mode);
        QFETCH(bool, crossDevice);
        QFETCH(int, files);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        std::unique_ptr<SmallDisk> originDisk;
        if (crossDevice) {
            originDisk = std::make_unique<SmallDisk>(origin, "256m");
            if (!originDisk->isMounted())
                QSKIP("cannot mount a tmpfs here (needs root)");
        }
        QStringList arguments{u"organize"_s, origin, destination};
        if (mode == u"move"_s)
            arguments.append(u"--move"_s);

        qint64 duration = 0;
        for (const double fraction : {-1.0, 0.15, 0.5, 0.85}) {
            QDir(origin).removeRecursively();
            QDir(destination).removeRecursively();
            QDir().mkpath(origin);
            QDir().mkpath(destination);
            QVERIFY(makeTree(origin, files, 64, 50));
            QProcess process;
            QElapsedTimer timer;
            timer.start();
            process.start(QStringLiteral(PLIVRA_CLI_PATH), arguments);
            QVERIFY(process.waitForStarted());
            if (fraction < 0) {
                // The first run goes to its end and gives the length of a run.
                QVERIFY(process.waitForFinished(120000));
                QCOMPARE(process.exitCode(), 0);
                duration = timer.elapsed();
            } else {
                QThread::msleep(qMax<qint64>(1, qint64(double(duration) * fraction)));
                process.kill();
                process.waitForFinished();
            }
            const QHash<QString, int> counts = check(mode, files, origin, destination);
            QCOMPARE(counts.value(u"files"_s), files);
            QCOMPARE(counts.value(u"lost"_s), 0);
            QCOMPARE(counts.value(u"damaged"_s), 0);
            // Only a kill between a cross-device copy and the removal of its source may leave a file twice.
            QVERIFY(counts.value(u"duplicates"_s) <= (crossDevice ? 1 : 0));
            if (fraction < 0)
                QCOMPARE(counts.value(u"destination"_s), files);
        }
    }

    void fullDiskPlacesWhatFits_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("cross-device move") << true;
    }

    // 100 files of 512 KiB into 10 MB: what fits is placed, the rest fails for want of space, and
    // nothing partial is left under a target name.
    void fullDiskPlacesWhatFits() {
        QFETCH(bool, move);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        SmallDisk disk(destination, "10m");
        if (!disk.isMounted())
            QSKIP("cannot mount a tmpfs here (needs root)");
        QVERIFY(makeTree(origin, 100, 512 * 1024, 10));

        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        QCOMPARE(outcome.exitCode, 1);
        const QStringList failures = failureTexts(outcome.out);
        for (const QString& text : failures)
            QVERIFY2(text.contains(u"No space left on device"_s), qPrintable(text));

        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, 100, origin, destination);
        QCOMPARE(counts.value(u"lost"_s), 0);
        QCOMPARE(counts.value(u"damaged"_s), 0);
        QCOMPARE(counts.value(u"duplicates"_s), 0);
        QVERIFY(counts.value(u"destination"_s) > 0);
        QCOMPARE(counts.value(u"destination"_s) + failures.size(), 100);
        if (!move)
            QCOMPARE(counts.value(u"origin"_s), 100);
    }

    void hostileNamesStayWhole_data() {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    // Spaces, newlines, quotes, leading dashes, non-ASCII, invalid UTF-8 and two colliding 255-byte
    // names: each file is placed under its own name (or its counter name) or fails and stays.
    void hostileNamesStayWhole() {
        QFETCH(bool, move);
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        const Outcome made = run(QStringLiteral(PLIVRA_STRESS_TREE_PATH), {u"hostile"_s, origin});
        QCOMPARE(made.exitCode, 0);
        const int files = made.out.trimmed().toInt();
        QVERIFY(files > 0);

        QStringList arguments{u"organize"_s, origin, destination, u"--json"_s};
        if (move)
            arguments.append(u"--move"_s);
        const Outcome outcome = runCli(arguments);
        QCOMPARE(outcome.exitCode, 1); // the second 255-byte name has no room for a counter
        const QStringList failures = failureTexts(outcome.out);
        QVERIFY(failures.join(u'\n').contains(u"File name too long"_s));

        const QHash<QString, int> counts = check(move ? u"move"_s : u"copy"_s, files, origin, destination);
        QCOMPARE(counts.value(u"lost"_s), 0);
        QCOMPARE(counts.value(u"damaged"_s), 0);
        QCOMPARE(counts.value(u"duplicates"_s), 0);
        QCOMPARE(counts.value(u"renamed"_s), 0);
        QCOMPARE(counts.value(u"destination"_s) + failures.size(), files);

        QCOMPARE(failures.size(), 1);
    }

    // As an unprivileged user, a move into a destination it may not write: every file fails with the
    // reason and stays in the origin.
    void unwritableDestinationKeepsEveryFile() {
        if (::geteuid() != 0 || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("needs root and setpriv to run as a second user");
        ScratchDir dir;
        QVERIFY(dir.isValid());
        const QString origin = dir.filePath(u"origin"_s);
        const QString destination = dir.filePath(u"destination"_s);
        QDir().mkpath(destination);
        QVERIFY(makeTree(origin, 40, 64, 4));
        QVERIFY(chownTree(dir.path()));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner | QFile::ExeOwner));
        // The second user must reach the tree through every parent folder.
        for (QDir parent = QFileInfo(dir.path()).absoluteDir(); !parent.isRoot(); parent.cdUp()) {
            if (!(QFileInfo(parent.path()).permissions() & QFile::ExeOther))
                QSKIP("the second user cannot reach the working folder");
        }

        const Outcome outcome = runCliAsNobody({u"organize"_s, origin, destination, u"--move"_s, u"--json"_s});
        QCOMPARE(outcome.exitCode, 1);
        const QStringList failures = failureTexts(outcome.out);
        QCOMPARE(failures.size(), 40);
        for (const QString& text : failures)
            QVERIFY2(text.contains(u"Permission denied"_s), qPrintable(text));
        const QHash<QString, int> counts = check(u"move"_s, 40, origin, destination);
        QCOMPARE(counts.value(u"lost"_s), 0);
        QCOMPARE(counts.value(u"origin"_s), 40);
    }
};

QTEST_GUILESS_MAIN(TestStress)
#include "test_stress.moc"
