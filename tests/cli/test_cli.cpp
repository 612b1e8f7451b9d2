// Runs the real plivra-cli on real folders.
#include "files/native_path.h"
#include "fuse_image_mount.h"
#include "program_run.h"
#include "second_mount.h"
#include "small_disk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <optional>

using namespace Qt::StringLiterals;

// Runs plivra-cli as a child process on small folder trees and judges it by its exit code, its two
// output streams and the files left on disk. Before a test or data row, init() builds an origin of
// four files and an empty destination in a new temporary folder; cleanup() removes the tree
// afterwards, so no row sees another's files. The helpers above the class start the program
// plainly, on a pseudo-terminal, through the shell or without root's capabilities, and others
// write files, list a tree in sorted order and parse JSON. Several tests make a dry run first and
// then the real run, and require both to report the same decisions; that order matters, since the
// real run changes the folders. Exit code 0 stands for success, 1 for a run or undo that could not
// do all its work, and 2 for a request that is refused.
Q_DECLARE_METATYPE(SecondMount::Kind)

namespace {
using Outcome = ProgramOutcome;

// The outcome keeps standard output and standard error apart, so a test can compare one of them
// whole and require the other to be empty.
Outcome runCli(const QStringList& arguments) {
    return runProgram(QStringLiteral(PLIVRA_CLI_PATH), arguments, 60000);
}

// A file with content and a modification time (also the status-change time is "now", which is
// later, so the modification time picks the folder).
void makeFile(const QString& path, const QByteArray& content, const QDateTime& modified) {
    // The parent folders are made here, so a caller can name a nested path such as
    // 2024/05/17/a.jpg without preparing it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed check in this helper marks the test as failed but returns only from the helper.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // The file is closed before its time is set: closing writes out the buffered content, and a
    // write after utime() would set the modification time back to now.
    file.close();
    // The two values are the access and the modification time, in whole seconds. A test that needs
    // a fraction of a second sets it afterwards with utimensat().
    const struct utimbuf times { modified.toSecsSinceEpoch(), modified.toSecsSinceEpoch() };
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// plivra-cli run by the shell, so that an argument can hold bytes that are not UTF-8 (QProcess would
// re-encode them). The script sees the folder of the test as $1 and the program as $0.
// Runs plivra-cli with its standard error on a terminal `columns` wide (a pseudo-terminal), and gives
// what it drew there; its standard output goes to a pipe as usual.
QByteArray runCliOnTerminal(const QStringList& arguments, unsigned short columns) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // program; the same holds for the other end, opened below.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The other end can be opened only after grantpt() and unlockpt() have succeeded. On failure
    // the text takes the place of the drawing; the program has not run then, so the caller's count
    // of placed files fails.
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return "no pseudo-terminal";
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    // 24 rows and the wanted columns; the two zeros are the size in pixels. The size is set before
    // the program starts, so even its first drawing can go by it.
    const winsize size{24, columns, 0, 0};
    ::ioctl(terminal, TIOCSWINSZ, &size);
    QProcess process;
    // The modifier runs in the child after QProcess has set up the standard channels and before
    // the program is executed, so dup2() replaces the pipe on standard error and leaves the one on
    // standard output.
    process.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    process.start(QStringLiteral(PLIVRA_CLI_PATH), arguments);
    const bool finished = process.waitForFinished(60000);
    ::close(terminal); // the reading below ends when no one holds the terminal open any more
    QByteArray drawn;
    char buffer[4096];
    ssize_t count;
    // Once the other end is closed everywhere, read() on Linux fails with EIO instead of returning
    // 0. Testing for more than 0 ends the loop in both cases.
    while ((count = ::read(master, buffer, sizeof buffer)) > 0)
        drawn.append(buffer, count);
    ::close(master);
    // After a timeout the text replaces whatever was drawn, and as it does not begin with a
    // carriage return it cannot pass for a drawing.
    return finished ? drawn : QByteArray("did not finish");
}

// The script makes the stray bytes itself, with printf and octal escapes: \351 is 3*64 + 5*8 + 1 =
// 233, the byte 0xE9. They come into being inside the shell and so never pass through a QString.
Outcome runCliThroughShell(const QString& script, const QString& folder) {
    return runProgram(u"sh"_s, {u"-c"_s, script, QStringLiteral(PLIVRA_CLI_PATH), folder}, 60000);
}

// plivra-cli as a user that folders without permissions refuse. Root lists every folder: as root
// it runs without the capabilities that let it (dropped from its bounding set by setpriv); nullopt
// when that cannot be done here.
std::optional<Outcome> runCliRefusedByLockedFolders(const QStringList& arguments) {
    // An ordinary user is refused by the permissions as they are, so the plain run will do.
    if (::geteuid() != 0)
        return runCli(arguments);
    // Without setpriv root cannot be held back, and the test would find the locked folder listed.
    // The caller turns nullopt into a skip.
    if (QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
        return std::nullopt;
    // A program that root executes gains no capability that is absent from the bounding set. The
    // two dropped here are the ones that let root read and search folders whatever their
    // permissions say.
    const Outcome outcome = runProgram(
        u"setpriv"_s,
        QStringList{u"--bounding-set=-dac_override,-dac_read_search"_s, QStringLiteral(PLIVRA_CLI_PATH)} + arguments,
        60000);
    // Messages of setpriv itself begin with its name. This tells a setpriv that could not do its
    // part, which is a reason to skip, from a failure of plivra-cli, which must reach the test.
    if (outcome.err.startsWith("setpriv:"))
        return std::nullopt;
    return outcome;
}

// Text that is not JSON gives an empty object and a warning with its first 300 bytes, not a failed
// test. Looking up a key then gives an empty value, so a check for an empty array would hold as
// well; pair such a check with one for something that must be present.
QJsonObject parseJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s\n%s", qPrintable(error.errorString()), bytes.left(300).constData());
    return document.object();
}

// A fixture that cannot be opened ends the whole test program through qFatal(), since it means a
// wrong setup and not a wrong result.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(PLIVRA_CAPTURE_FIXTURES) + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Gives the paths relative to the root, hidden files included, sorted by character code. Expected
// lists must follow that order: 'a(1).jpg' comes before 'a.jpg' because '(' is 0x28 and '.' is
// 0x2E. Folders are not listed, so an empty folder left behind does not show here and has to be
// looked for separately.
QStringList filesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}
} // namespace

// Qt Test calls init() before and cleanup() after each test function, and once per row where a
// function has rows. A function whose name ends in _data supplies the rows for the test of the
// same name, and QFETCH reads them by column name.
class TestCli final : public QObject {
    Q_OBJECT

private slots:
    // The four files are chosen to collide and to differ: the two a.jpg have the same size and
    // date but other content, so they meet in one target folder and one of them must be numbered.
    // jpg and JPG differ only in case, and notes.txt falls in another year. Together they hold
    // 1024 + 2 + 1024 + 1 = 2051 bytes. Many tests rely on these names, counts and sizes, so a
    // change here must be carried through to them.
    void init() {
        m_dir.reset(new QTemporaryDir);
        m_origin = m_dir->filePath(u"origin"_s);
        m_destination = m_dir->filePath(u"destination"_s);
        QDir().mkpath(m_origin);
        QDir().mkpath(m_destination);
        const QDateTime may17(QDate(2024, 5, 17), QTime(12, 0));
        makeFile(m_origin + u"/a.jpg"_s, QByteArray(1024, 'a'), may17);
        makeFile(m_origin + u"/b.JPG"_s, "bb", may17);
        makeFile(m_origin + u"/sub/a.jpg"_s, QByteArray(1024, 'c'), may17);
        makeFile(m_origin + u"/sub/notes.txt"_s, "n", QDateTime(QDate(2023, 1, 2), QTime(9, 0)));
    }

    // Qt's own removal skips names that are not UTF-8; remove the tree the system's way.
    void cleanup() { QProcess::execute(u"rm"_s, {u"-rf"_s, u"--"_s, m_dir->path()}); }

    // Qt Test builds the rows before init() has made the folders for them, so the paths are not
    // known yet. The rows write @o, @d and @missing instead, and the test puts the real paths in.
    // The message is a part of the expected error text, not the whole of it.
    void usageErrorsExitWithTwoAndSayWhy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << u"missing command"_s;
        QTest::newRow("unknown command") << QStringList{u"sort"_s} << u"unknown command 'sort'"_s;
        QTest::newRow("unknown option") << QStringList{u"scan"_s, u"@o"_s, u"--fast"_s} << u"unknown option '--fast'"_s;
        QTest::newRow("organize without destination") << QStringList{u"organize"_s, u"@o"_s} << u"two folders"_s;
        QTest::newRow("unknown layout") << QStringList{u"organize"_s, u"@o"_s, u"@d"_s, u"--layout"_s, u"week"_s}
                                        << u"unknown layout 'week'"_s;
        QTest::newRow("removal without move")
            << QStringList{u"organize"_s, u"@o"_s, u"@d"_s, u"--delete-empty-folders"_s} << u"needs --move"_s;
        QTest::newRow("origin missing") << QStringList{u"scan"_s, u"@missing"_s} << u"does not exist"_s;
        QTest::newRow("origin is a file") << QStringList{u"scan"_s, u"@o/a.jpg"_s} << u"is not a folder"_s;
        QTest::newRow("destination missing")
            << QStringList{u"organize"_s, u"@o"_s, u"@missing"_s} << u"destination folder"_s;
        QTest::newRow("undo without journal") << QStringList{u"undo"_s} << u"one journal"_s;
        QTest::newRow("undo of a missing journal") << QStringList{u"undo"_s, u"@missing"_s} << u"cannot read"_s;
        // The journal named here does not exist either, yet the message must be about the option:
        // options are judged before the journal is read.
        QTest::newRow("undo with a move option")
            << QStringList{u"undo"_s, u"@missing"_s, u"--move"_s} << u"--dry-run and --json"_s;
        QTest::newRow("scan with --skip-identical")
            << QStringList{u"scan"_s, u"@o"_s, u"--skip-identical"_s} << u"no option but --json"_s;
        QTest::newRow("journal of a dry run")
            << QStringList{u"organize"_s, u"@o"_s, u"@d"_s, u"--dry-run"_s, u"--journal"_s, u"@d/j"_s}
            << u"--journal cannot be used with --dry-run"_s;
        QTest::newRow("no-date without --date taken")
            << QStringList{u"organize"_s, u"@o"_s, u"@d"_s, u"--no-date"_s, u"Undated"_s}
            << u"--no-date needs --date taken"_s;
        // The options appear both as '--date taken' and as '--date=taken' among the tests, so both
        // spellings have to keep working.
        QTest::newRow("no-date folder outside the destination")
            << QStringList{u"organize"_s, u"@o"_s, u"@d"_s, u"--date=taken"_s, u"--no-date"_s, u".."_s}
            << u"cannot be '..'"_s;
        QTest::newRow("journal inside the origin")
            << QStringList{u"organize"_s, u"@o"_s, u"@d"_s, u"--move"_s, u"--journal"_s, u"@o/journal.jsonl"_s}
            << u"inside the origin"_s;
    }

    // A file that is not a journal is never appended to, and a journal without a header is not undone.
    void aFileThatIsNotAJournalIsLeftAlone() {
        const QString photo = m_dir->filePath(u"photo.jpg"_s);
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 0xFF 0xD8 are the first two bytes of a JPEG. The space after \xd8 also ends the
        // hexadecimal escape, which would otherwise take in a following letter such as 'a'.
        file.write("\xff\xd8 a photo");
        file.close();
        const QStringList before = filesUnder(m_origin);

        // The run is a move on purpose: had it gone ahead in spite of the wrong journal, the
        // origin would have lost files, and the comparison of its listing below would show it.
        const Outcome organized = runCli({u"organize"_s, m_origin, m_destination, u"--move"_s, u"--journal"_s, photo});
        QCOMPARE(organized.exitCode, 2);
        QVERIFY2(organized.err.contains("is not a journal"), organized.err.constData());
        QCOMPARE(filesUnder(m_origin), before);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xff\xd8 a photo"));
        file.close();

        // The same file is refused by undo for a reason of its own: here the message is about the
        // header line it lacks.
        const Outcome undone = runCli({u"undo"_s, photo});
        QCOMPARE(undone.exitCode, 2);
        QVERIFY2(undone.err.contains("no header line"), undone.err.constData());
    }

    // A journal keeps the runs of one origin and destination, the only folders undo trusts: a run into
    // another destination is refused before anything moves, and the journal stays as it was.
    void aJournalOfOtherFoldersIsLeftAlone() {
        const QString journal = m_dir->filePath(u"journal.jsonl"_s);
        const QString elsewhere = m_dir->filePath(u"elsewhere"_s);
        QVERIFY(QDir().mkpath(elsewhere));
        // A copy, not a move, so the origin still holds its four files for the two later runs.
        QCOMPARE(runCli({u"organize"_s, m_origin, elsewhere, u"--journal"_s, journal}).exitCode, 0);
        QFile file(journal);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole content is kept, so that even a single line added by the refused run would be
        // noticed.
        const QByteArray lines = file.readAll();
        file.close();
        const QStringList before = filesUnder(m_origin);

        const Outcome refused = runCli({u"organize"_s, m_origin, m_destination, u"--move"_s, u"--journal"_s, journal});

        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("keeps the runs from"), refused.err.constData());
        QCOMPARE(filesUnder(m_origin), before);
        QVERIFY(filesUnder(m_destination).isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), lines);
        file.close();
        // The same folders again: the run is added to the journal.
        QCOMPARE(runCli({u"organize"_s, m_origin, elsewhere, u"--skip-identical"_s, u"--journal"_s, journal}).exitCode,
                 0);
        // The four files already stand in that destination, so this run copies nothing, and yet
        // the journal must have grown. Growth alone shows that the run was accepted and recorded.
        QVERIFY(QFileInfo(journal).size() > lines.size());
    }

    void usageErrorsExitWithTwoAndSayWhy() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // QFETCH gives the test its own copy of the list, so the placeholders can be replaced in
        // place. The replacement works inside an argument as well: '@o/a.jpg' becomes the path of
        // the file a.jpg in the origin.
        for (QString& argument : arguments) {
            argument.replace(u"@o"_s, m_origin);
            argument.replace(u"@d"_s, m_destination);
            argument.replace(u"@missing"_s, m_dir->filePath(u"missing"_s));
        }
        const Outcome outcome = runCli(arguments);
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(outcome.err.contains(message.toUtf8()), outcome.err.constData());
        // Checked for all rows, including those that name a valid destination: a refused command
        // must not have placed anything before it noticed the error.
        QVERIFY(filesUnder(m_destination).isEmpty());
    }

    // Each kind of mount is combined with four sets of options, which makes eight rows. The kind
    // travels as a column of its own type, which is what the metatype declaration at the top
    // allows.
    void aDestinationThatIsTheOriginUnderAnotherNameIsRefused_data() {
        QTest::addColumn<SecondMount::Kind>("kind");
        QTest::addColumn<QStringList>("options");
        for (const auto& [kind, name] :
             {std::pair{SecondMount::Kind::bind, "bind mount"}, std::pair{SecondMount::Kind::bindfs, "bindfs"}}) {
            QTest::addRow("%s, copy", name) << kind << QStringList{};
            QTest::addRow("%s, move", name) << kind << QStringList{u"--move"_s};
            // The row with the most to lose. A move that skips identical files also removes them
            // from the origin, as the test of a second run shows; if the destination were the
            // origin itself, a file could be compared with itself and its one copy removed.
            QTest::addRow("%s, move skipping identical files", name)
                << kind << QStringList{u"--move"_s, u"--skip-identical"_s};
            QTest::addRow("%s, dry run", name) << kind << QStringList{u"--move"_s, u"--dry-run"_s};
        }
    }

    // The origin mounted again elsewhere and given as the destination: refused, nothing touched.
    void aDestinationThatIsTheOriginUnderAnotherNameIsRefused() {
        QFETCH(SecondMount::Kind, kind);
        QFETCH(QStringList, options);
        // This file already stands where the date layout would put it, so seen through the second
        // mount it is at its own target path.
        makeFile(m_origin + u"/2024/05/17/a.jpg"_s, QByteArray(1024, 'a'), QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
        SecondMount mount;
        QString whyNot;
        // Mounting may be impossible on a machine, in which case the row is skipped with the
        // reason. The mount object is local, so it is destroyed when the test returns and before
        // cleanup() deletes the tree.
        if (!mount.mount(kind, m_origin, m_dir->filePath(u"second"_s), whyNot))
            QSKIP(qPrintable(whyNot));
        const QStringList before = filesUnder(m_origin);

        const Outcome outcome = runCli(QStringList{u"organize"_s, m_origin, mount.path()} + options);

        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(outcome.err.contains("the origin folder under another name"), outcome.err.constData());
        QVERIFY2(outcome.out.isEmpty(), outcome.out.constData());
        QCOMPARE(filesUnder(m_origin), before);
        QCOMPARE(filesUnder(m_origin + u"/2024/05/17"_s), QStringList{u"a.jpg"_s});
    }

    void helpDocumentsEveryOption() {
        const Outcome outcome = runCli({u"--help"_s});
        QCOMPARE(outcome.exitCode, 0);
        // The list is written out by hand, so a new option is covered only once it is added here.
        for (const char* option : {"--layout", "--move", "--delete-empty-folders", "--ext", "--date", "--dry-run",
                                   "--json", "--version", "--skip-identical", "--verify", "--journal", "undo FILE"})
            QVERIFY2(outcome.out.contains(option), option);
    }

    void versionNamesTheProjectVersion() {
        const Outcome outcome = runCli({u"--version"_s});
        QCOMPARE(outcome.exitCode, 0);
        // PLIVRA_VERSION is a string literal that the compiler joins with its neighbours, so the
        // comparison covers the whole output, line end included.
        QCOMPARE(outcome.out, QByteArray("plivra-cli " PLIVRA_VERSION "\n"));
        QVERIFY(outcome.err.isEmpty());
    }

    // The extension keeps its case, which gives b.JPG a group of its own beside the two .jpg
    // files. Sizes step by 1024: the jpg group holds 2 * 1024 = 2048 bytes and is shown as 2.00
    // KB. The order of the groups is part of the check.
    void scanListsGroupsInCatalogueOrder() {
        const Outcome outcome = runCli({u"scan"_s, m_origin});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.out,
                 QByteArray("jpg: 2 files, 2.00 KB\nJPG: 1 files, 2.00 Bytes\ntxt: 1 files, 1.00 Bytes\n"));
    }

    void scanJsonHoldsEveryRecord() {
        const Outcome outcome = runCli({u"scan"_s, m_origin, u"--json"_s});
        QCOMPARE(outcome.exitCode, 0);
        const QJsonArray groups = parseJson(outcome.out).value(u"groups"_s).toArray();
        QCOMPARE(groups.size(), 3);
        const QJsonObject first = groups.at(0).toObject().value(u"files"_s).toArray().at(0).toObject();
        QCOMPARE(first.value(u"name"_s).toString(), u"a.jpg"_s);
        QCOMPARE(first.value(u"path"_s).toString(), m_origin + u"/a.jpg"_s);
        QCOMPARE(first.value(u"extension"_s).toString(), u"jpg"_s);
        QCOMPARE(first.value(u"size"_s).toInteger(), 1024);
        // Both sides are compared as moments in time, so the zone in which the text states the
        // time does not matter.
        QCOMPARE(QDateTime::fromString(first.value(u"modified"_s).toString(), Qt::ISODateWithMs),
                 QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
        // makeFile() sets only the access and modification times, so there is no known value to
        // expect for the creation time; it must merely be present and readable.
        QVERIFY(QDateTime::fromString(first.value(u"created"_s).toString(), Qt::ISODateWithMs).isValid());
    }

    // Both a.jpg files belong in 2024/05/17, so the second to arrive becomes a(1).jpg instead of
    // replacing the first. Nothing leaves the origin, because a run without --move copies.
    void copyPlacesEveryFileAndKeepsTheOrigin() {
        const Outcome outcome = runCli({u"organize"_s, m_origin, m_destination});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.out, QByteArray("Copied: 4\nError files: 0\n"));
        QVERIFY2(outcome.err.isEmpty(), "no progress bar when standard error is not a terminal");
        QCOMPARE(filesUnder(m_destination), (QStringList{u"2023/01/02/notes.txt"_s, u"2024/05/17/a(1).jpg"_s,
                                                         u"2024/05/17/a.jpg"_s, u"2024/05/17/b.JPG"_s}));
        QCOMPARE(filesUnder(m_origin).size(), 4);
    }

    void theProgressLineShowsWhatFitsTheTerminal_data() {
        QTest::addColumn<unsigned short>("columns");
        QTest::addColumn<QByteArray>("lastLineStart");
        QTest::addColumn<QByteArray>("lastLineEnd");
        // The four files of init() hold 2051 bytes. A rate is drawn only when the run took a second
        // (a slow machine), between the bytes and the time left.
        QTest::newRow("wide: files, bytes and no time left")
            << ushort(100) << QByteArray("[##############################] 4/4 files  2.00 KB/2.00 KB  ")
            << QByteArray("  0:00 left");
        // At 30 columns a drawing may take 29. ' 4/4 files' needs 10 of them, which leaves 19 for
        // the bar: two brackets and 17 marks. The bytes and the time left are dropped.
        QTest::newRow("narrow: the bar and the files")
            << ushort(30) << QByteArray("[#################] 4/4 files") << QByteArray("] 4/4 files");
    }

    void theProgressLineShowsWhatFitsTheTerminal() {
        QFETCH(unsigned short, columns);
        QFETCH(QByteArray, lastLineStart);
        QFETCH(QByteArray, lastLineEnd);

        const QByteArray drawn = runCliOnTerminal({u"organize"_s, m_origin, m_destination}, columns);

        // Checked first, so that a run that never happened is reported as such and not as a faulty
        // drawing.
        QCOMPARE(filesUnder(m_destination).size(), 4);
        // Each drawing starts with a carriage return and clears what an older one left after it.
        QVERIFY2(drawn.startsWith('\r') && drawn.endsWith("\x1b[K\r\n"), drawn.constData());
        // The terminal turns the final '\n' into '\r\n'. Those two characters and the leading '\r'
        // are cut off, and each remaining '\r' then separates one drawing from the next, without
        // an empty piece at either end.
        const QByteArrayList drawings = drawn.chopped(2).mid(1).split('\r');
        for (const QByteArray& drawing : drawings) {
            QVERIFY2(drawing.endsWith("\x1b[K"), drawing.constData());
            // The clearing sequence at the end is three bytes, ESC, '[' and 'K', and takes no room
            // on the screen. What is left must be shorter than the terminal is wide, because a
            // line that wrapped could not be drawn over by a carriage return.
            QVERIFY2(drawing.size() - 3 < columns, drawing.constData());
        }
        const QByteArray lastLine = drawings.last().chopped(3);
        // Only the start and the end are compared, since a slow run may draw a rate between them.
        QVERIFY2(lastLine.startsWith(lastLineStart) && lastLine.endsWith(lastLineEnd), lastLine.constData());
    }

    // The option can be repeated and is matched by case: JPG takes b.JPG and leaves both .jpg
    // files out. With the year layout the target is a single folder level, such as 2024/b.JPG.
    void extensionsPickTheGroupsExactly() {
        const Outcome outcome = runCli(
            {u"organize"_s, m_origin, m_destination, u"--ext"_s, u"JPG"_s, u"--ext=txt"_s, u"--layout"_s, u"year"_s});
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(filesUnder(m_destination), (QStringList{u"2023/notes.txt"_s, u"2024/b.JPG"_s}));
    }

    void dryRunTouchesNothingAndPlansWhatTheRunDoes() {
        // A file already at a target name, and two files of one name among the planned ones.
        makeFile(m_destination + u"/2024/05/17/a.jpg"_s, "old", QDateTime::currentDateTime());
        // The plan has to come before the run: afterwards the targets would be taken and the plan
        // would number the files differently.
        const Outcome plan = runCli({u"organize"_s, m_origin, m_destination, u"--dry-run"_s, u"--json"_s});
        QCOMPARE(plan.exitCode, 0);
        QCOMPARE(filesUnder(m_destination), QStringList{u"2024/05/17/a.jpg"_s});
        // The listing above shows files only, so a folder made by the dry run has to be looked for
        // by name.
        QVERIFY(!QFileInfo::exists(m_destination + u"/2023"_s));

        const Outcome run = runCli({u"organize"_s, m_origin, m_destination, u"--json"_s});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray planned = parseJson(plan.out).value(u"placements"_s).toArray();
        const QJsonArray placed = parseJson(run.out).value(u"placements"_s).toArray();
        QCOMPARE(planned.size(), 4);
        QCOMPARE(planned, placed);
        // The name a.jpg is taken by the old file, so the origin's a.jpg becomes a(1).jpg and the
        // one from sub becomes a(2).jpg. The plan must already have reserved a(1) for the first,
        // although nothing was on disk to show it.
        QCOMPARE(placed.at(0).toObject().value(u"target"_s).toString(), m_destination + u"/2024/05/17/a(1).jpg"_s);
        QCOMPARE(placed.at(1).toObject().value(u"target"_s).toString(), m_destination + u"/2024/05/17/a(2).jpg"_s);
        QFile old(m_destination + u"/2024/05/17/a.jpg"_s);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // A photo taken in 2019 and a text file: with --date taken the photo goes by its Exif date, the text
    // by its file time, in the plan as in the run; by default both go by their file times.
    void dateTakenPlacesByCaptureDateAndSaysWhy_data() {
        QTest::addColumn<QStringList>("dateOption");
        QTest::addColumn<QString>("photoTarget");
        QTest::addColumn<QString>("photoDateSource");
        QTest::newRow("taken") << QStringList{u"--date"_s, u"taken"_s} << u"2019/07/14/photo.jpg"_s << u"exif"_s;
        QTest::newRow("file") << QStringList{u"--date=file"_s} << u"2024/05/17/photo.jpg"_s << u"file"_s;
        QTest::newRow("default") << QStringList{} << u"2024/05/17/photo.jpg"_s << u"file"_s;
    }

    void dateTakenPlacesByCaptureDateAndSaysWhy() {
        QFETCH(QStringList, dateOption);
        QFETCH(QString, photoTarget);
        QFETCH(QString, photoDateSource);
        QFile fixture(QStringLiteral(PLIVRA_CAPTURE_FIXTURES "/original.jpg"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString origin = m_dir->filePath(u"photos"_s);
        const QDateTime may17(QDate(2024, 5, 17), QTime(12, 0));
        // The photo's file time is set to 2024, far from its capture date in 2019, so the target
        // folder alone tells which of the two dates was used.
        makeFile(origin + u"/photo.jpg"_s, fixture.readAll(), may17);
        makeFile(origin + u"/notes.txt"_s, "n", may17);

        const QStringList organize = QStringList{u"organize"_s, origin, m_destination, u"--json"_s} + dateOption;
        const Outcome plan = runCli(organize + QStringList{u"--dry-run"_s});
        QCOMPARE(plan.exitCode, 0);
        const Outcome run = runCli(organize);
        QCOMPARE(run.exitCode, 0);
        // Sorted after the photo's target is added, because its place varies: a 2019 path comes
        // before the notes, while 2024/05/17/photo.jpg comes after them.
        QStringList expected{u"2024/05/17/notes.txt"_s, photoTarget};
        expected.sort();
        QCOMPARE(filesUnder(m_destination), expected);
        const QJsonArray planned = parseJson(plan.out).value(u"placements"_s).toArray();
        const QJsonArray placed = parseJson(run.out).value(u"placements"_s).toArray();
        QCOMPARE(planned, placed);
        QCOMPARE(placed.size(), 2);
        for (const QJsonValue& value : placed) {
            const QJsonObject placement = value.toObject();
            const bool photo = placement.value(u"source"_s).toString().endsWith(u"photo.jpg"_s);
            QCOMPARE(placement.value(u"dateSource"_s).toString(), photo ? photoDateSource : u"file"_s);
            const QString date = placement.value(u"date"_s).toString();
            // The capture time is half an hour before midnight, so a wrong shift of zone by an
            // hour or more forward would turn 14 July into 15 July and change the folder. Only the
            // part up to the milliseconds is compared, so whatever follows it is left open.
            QVERIFY2(date.startsWith(photoDateSource == u"exif"_s && photo ? u"2019-07-14T23:30:00.000"_s
                                                                           : u"2024-05-17T12:00:00.000"_s),
                     qPrintable(date));
        }
    }

    // A photo taken in 2019 and two files without a capture date (a text and a JPEG whose Exif date is
    // zero): --no-date decides where the two go, the plan shows what the run does, and both count the
    // files by the source of their dates. A skipped file stays in the origin, also in a move.
    void noDateDecidesWhatBecomesOfFilesWithoutACaptureDate_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("takenName"); // an entry already in the destination, or empty
        QTest::addColumn<QStringList>("destinationAfter");
        QTest::addColumn<QStringList>("originAfter");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QVariantMap>("dateSources");
        // The names are in the order in which filesUnder() lists them. The counts in each of the
        // two maps below add up to these three files: the photo counts as exif, and the other two
        // count as file or as none, depending on the option.
        const QStringList everything{u"notes.txt"_s, u"photo.jpg"_s, u"scan.jpg"_s};
        const QVariantMap byFileTimes{{u"exif"_s, 1}, {u"file"_s, 2}};
        const QVariantMap withoutDate{{u"exif"_s, 1}, {u"none"_s, 2}};
        QTest::newRow("by file times unless asked")
            << QStringList{} << QString()
            << QStringList{u"2019/07/14/photo.jpg"_s, u"2023/01/02/scan.jpg"_s, u"2024/05/17/notes.txt"_s} << everything
            << QStringList{} << byFileTimes;
        QTest::newRow("file") << QStringList{u"--no-date"_s, u"file"_s} << QString()
                              << QStringList{u"2019/07/14/photo.jpg"_s, u"2023/01/02/scan.jpg"_s,
                                             u"2024/05/17/notes.txt"_s}
                              << everything << QStringList{} << byFileTimes;
        QTest::newRow("skip, copy") << QStringList{u"--no-date"_s, u"skip"_s} << QString()
                                    << QStringList{u"2019/07/14/photo.jpg"_s} << everything
                                    << QStringList{u"notes.txt"_s, u"scan.jpg"_s} << withoutDate;
        // The removal of empty folders is asked for as well, to show that files that were skipped
        // keep their place in the origin while it is at work.
        QTest::newRow("skip, move: they stay in the origin")
            << QStringList{u"--no-date=skip"_s, u"--move"_s, u"--delete-empty-folders"_s} << QString()
            << QStringList{u"2019/07/14/photo.jpg"_s} << QStringList{u"notes.txt"_s, u"scan.jpg"_s}
            << QStringList{u"notes.txt"_s, u"scan.jpg"_s} << withoutDate;
        QTest::newRow("a folder, copy") << QStringList{u"--no-date"_s, u"Undated"_s} << QString()
                                        << QStringList{u"2019/07/14/photo.jpg"_s, u"Undated/notes.txt"_s,
                                                       u"Undated/scan.jpg"_s}
                                        << everything << QStringList{} << withoutDate;
        QTest::newRow("a folder, move") << QStringList{u"--no-date"_s, u"Sin fecha"_s, u"--move"_s} << QString()
                                        << QStringList{u"2019/07/14/photo.jpg"_s, u"Sin fecha/notes.txt"_s,
                                                       u"Sin fecha/scan.jpg"_s}
                                        << QStringList{} << QStringList{} << withoutDate;
        // The file that is already there stays and the new one becomes scan(1).jpg: a folder for
        // undated files follows the same numbering as a date folder.
        QTest::newRow("a folder holding a file of the same name already")
            << QStringList{u"--no-date"_s, u"Undated"_s} << u"Undated/scan.jpg"_s
            << QStringList{u"2019/07/14/photo.jpg"_s, u"Undated/notes.txt"_s, u"Undated/scan(1).jpg"_s,
                           u"Undated/scan.jpg"_s}
            << everything << QStringList{} << withoutDate;
    }

    void noDateDecidesWhatBecomesOfFilesWithoutACaptureDate() {
        QFETCH(QStringList, options);
        QFETCH(QString, takenName);
        QFETCH(QStringList, destinationAfter);
        QFETCH(QStringList, originAfter);
        QFETCH(QStringList, skipped);
        QFETCH(QVariantMap, dateSources);
        const QString origin = m_dir->filePath(u"photos"_s);
        const QDateTime may17(QDate(2024, 5, 17), QTime(12, 0));
        makeFile(origin + u"/photo.jpg"_s, fixture(u"original.jpg"_s), may17);
        // Its file time is in 2023, unlike that of the notes, so a scan.jpg placed by its file
        // time goes to 2023/01/02 and cannot be mistaken for one placed in another way.
        makeFile(origin + u"/scan.jpg"_s, fixture(u"zero_date.jpg"_s), QDateTime(QDate(2023, 1, 2), QTime(9, 0)));
        makeFile(origin + u"/notes.txt"_s, "n", may17);
        if (!takenName.isEmpty())
            makeFile(m_destination + u'/' + takenName, "older", may17);

        const QStringList organize =
            QStringList{u"organize"_s, origin, m_destination, u"--json"_s, u"--date"_s, u"taken"_s} + options;
        const Outcome plan = runCli(organize + QStringList{u"--dry-run"_s});
        QCOMPARE(plan.exitCode, 0);
        const Outcome run = runCli(organize);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(filesUnder(m_destination), destinationAfter);
        QCOMPARE(filesUnder(origin), originAfter);

        const QJsonObject planned = parseJson(plan.out);
        const QJsonObject done = parseJson(run.out);
        QCOMPARE(done.value(u"failures"_s).toArray(), QJsonArray());
        QStringList skippedNames;
        for (const QJsonValue& value : done.value(u"skipped"_s).toArray()) {
            QCOMPARE(value[u"reason"_s].toString(), u"No capture date"_s);
            skippedNames.append(QFileInfo(value[u"source"_s].toString()).fileName());
        }
        // The names are compared in the order in which the program gives them, without sorting, so
        // that order is part of the check.
        QCOMPARE(skippedNames, skipped);
        // The plan holds the same decisions: every placement of the run, and each skipped file.
        QJsonArray plannedPlacements;
        QStringList plannedSkips;
        for (const QJsonValue& value : planned.value(u"placements"_s).toArray()) {
            // A run reports its skipped files in an array of their own, while a plan keeps them
            // among the placements and marks them. They are separated here so that the two reports
            // can be compared.
            if (value[u"skipped"_s].toBool()) {
                QCOMPARE(value[u"reason"_s].toString(), u"No capture date"_s);
                QCOMPARE(value[u"dateSource"_s].toString(), u"none"_s);
                plannedSkips.append(QFileInfo(value[u"source"_s].toString()).fileName());
            } else {
                plannedPlacements.append(value);
            }
        }
        QCOMPARE(plannedPlacements, done.value(u"placements"_s).toArray());
        QCOMPARE(plannedSkips, skipped);
        for (const QJsonValue& value : plannedPlacements) {
            const bool undated = value[u"dateSource"_s].toString() == u"none"_s;
            // The date must be null for an undated file and must not be null for another. A
            // missing key would be undefined, which is not null, so the key has to be there even
            // when there is no date.
            QCOMPARE(value[u"date"_s].isNull(), undated);
        }
        // The counts of the rows are ints and those from the JSON may have another numeric type;
        // QVariant compares numbers by value, so the maps still match. A skipped file is counted
        // under none, although it was not placed.
        QCOMPARE(planned.value(u"dateSources"_s).toObject().toVariantMap(), dateSources);
        QCOMPARE(done.value(u"dateSources"_s).toObject().toVariantMap(), dateSources);
    }

    // The text forms: the plan marks a skipped file and ends with the counts by date source, the
    // summary lists the skipped files with the reason and the same counts.
    void theTextSummaryListsSkippedFilesAndCountsDateSources() {
        const QString origin = m_dir->filePath(u"photos"_s);
        const QDateTime may17(QDate(2024, 5, 17), QTime(12, 0));
        makeFile(origin + u"/photo.jpg"_s, fixture(u"original.jpg"_s), may17);
        makeFile(origin + u"/notes.txt"_s, "n", may17);
        const QStringList organize{u"organize"_s, origin,         m_destination, u"--date"_s,
                                   u"taken"_s,    u"--no-date"_s, u"skip"_s};
        const Outcome plan = runCli(organize + QStringList{u"--dry-run"_s});
        QCOMPARE(plan.exitCode, 0);
        // In the plan the reason stands where the target would be, on the line of the file itself.
        QVERIFY2(plan.out.contains((origin + u"/notes.txt (skipped: No capture date)\n"_s).toUtf8()), plan.out);
        QVERIFY2(plan.out.endsWith("Date sources: exif 1, none 1\n"), plan.out);
        const Outcome run = runCli(organize);
        QCOMPARE(run.exitCode, 0);
        // The whole text is compared, so the order of the lines counts: copied, skipped with the
        // files and reasons, errors, and last the date sources, 1 for the photo and 1 for the
        // notes.
        QCOMPARE(QString::fromUtf8(run.out), u"Copied: 1\nSkipped: 1\n%1/notes.txt: No capture date\nError files: 0\n"
                                             u"Date sources: exif 1, none 1\n"_s.arg(origin));
    }

    void aSecondRunWithSkipIdenticalPlacesNothingAgain() {
        QCOMPARE(runCli({u"organize"_s, m_origin, m_destination}).exitCode, 0);
        // Planned while the files are still in the origin, because the move further down empties
        // it. The result is compared with that move at the end.
        const Outcome plan =
            runCli({u"organize"_s, m_origin, m_destination, u"--skip-identical"_s, u"--dry-run"_s, u"--json"_s});
        const Outcome again = runCli({u"organize"_s, m_origin, m_destination, u"--skip-identical"_s});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, QByteArray("Copied: 0\nAlready in the destination: 4\nError files: 0\n"));
        QCOMPARE(filesUnder(m_destination).size(), 4);

        // In a move, a file whose identical copy is already in the destination leaves the origin
        // without being placed again. So placements is empty, the four files are listed as already
        // there, the origin is empty and the destination still holds four.
        const Outcome json =
            runCli({u"organize"_s, m_origin, m_destination, u"--skip-identical"_s, u"--move"_s, u"--json"_s});
        QCOMPARE(json.exitCode, 0);
        const QJsonObject result = parseJson(json.out);
        QCOMPARE(result.value(u"placements"_s).toArray().size(), 0);
        const QJsonArray already = result.value(u"alreadyInDestination"_s).toArray();
        QCOMPARE(already.size(), 4);
        QVERIFY(filesUnder(m_origin).isEmpty());
        QCOMPARE(filesUnder(m_destination).size(), 4);
        // The plan said so before.
        const QJsonArray planned = parseJson(plan.out).value(u"placements"_s).toArray();
        QCOMPARE(planned.size(), 4);
        // Both lists are walked by the same index, so the plan and the run must also agree on the
        // order of the files.
        for (qsizetype i = 0; i < planned.size(); ++i) {
            QVERIFY(planned.at(i).toObject().value(u"alreadyInDestination"_s).toBool());
            QCOMPARE(planned.at(i).toObject().value(u"target"_s), already.at(i).toObject().value(u"target"_s));
        }
    }

    // A photo whose bytes stand in a folder made by hand: copied again when only its date folder is
    // looked at, found there with =library; the plan, the summary and --json name where it stands.
    void skipIdenticalLibraryNamesWhereTheCopyStands() {
        const QString origin = m_dir->filePath(u"card"_s);
        const QDateTime may17(QDate(2024, 5, 17), QTime(12, 0));
        makeFile(origin + u"/DCIM/IMG_0001.JPG"_s, "the photo's bytes", may17);
        // The copy shares neither name nor folder with the original; only the bytes match, so it
        // can be found only by its content.
        const QString copy = m_destination + u"/Trips/Rome/best of.jpg"_s;
        makeFile(copy, "the photo's bytes", may17);
        const QStringList organize{u"organize"_s, origin, m_destination};
        const QStringList library = organize + QStringList{u"--skip-identical=library"_s};
        const QString found = u"%1/DCIM/IMG_0001.JPG -> %2 (already there)\n"_s.arg(origin, copy);

        // Without =library the search stays in 2024/05/17, where there is no copy, so the photo
        // would be copied again. This is tried as a dry run, to leave the destination unchanged
        // for the runs that follow.
        const Outcome folderPlan = runCli(organize + QStringList{u"--skip-identical"_s, u"--dry-run"_s});
        QVERIFY2(!folderPlan.out.contains("already there"), folderPlan.out.constData());
        const Outcome plan = runCli(library + QStringList{u"--dry-run"_s});
        QCOMPARE(plan.exitCode, 0);
        QCOMPARE(QString::fromUtf8(plan.out), found);
        // A real run, but one that places nothing, so the next run meets the same folders and must
        // report the same.
        const Outcome json = runCli(library + QStringList{u"--json"_s});
        QCOMPARE(json.exitCode, 0);
        const QJsonArray already = parseJson(json.out).value(u"alreadyInDestination"_s).toArray();
        QCOMPARE(already.size(), 1);
        QCOMPARE(already.at(0).toObject().value(u"target"_s).toString(), copy);
        const Outcome run = runCli(library);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 u"Copied: 0\nAlready in the destination: 1\n"_s + found + u"Error files: 0\n"_s);
        QCOMPARE(filesUnder(m_destination).size(), 1);
    }

    void aFolderThatCannotBeListedIsWarnedOfByThePlanAndTheRun_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("summary") << false;
        QTest::newRow("json") << true;
    }

    // With =library, a folder of the destination that cannot be listed hides the copy in it: the dry
    // run plans the file as copied, as the run then copies it, and both say which folder and why, in
    // the same words.
    void aFolderThatCannotBeListedIsWarnedOfByThePlanAndTheRun() {
        QFETCH(bool, json);
        const QString origin = m_dir->filePath(u"card"_s);
        const QDateTime may17(QDate(2024, 5, 17), QTime(12, 0));
        // The two photos have different bytes, so each can match only its own copy: one in the
        // folder that will be locked, the other in a folder that can be read.
        makeFile(origin + u"/in locked.jpg"_s, "bytes of the photo in the locked folder", may17);
        makeFile(origin + u"/elsewhere.jpg"_s, "bytes of the photo found elsewhere", may17);
        const QString locked = m_destination + u"/Trips"_s;
        makeFile(locked + u"/copy.jpg"_s, "bytes of the photo in the locked folder", may17);
        // The date folder of the photo is 2024/05/17, so a copy in 2001/02/03 is found only by a
        // search of the whole destination. It shows that the search went on past the locked
        // folder.
        const QString found = m_destination + u"/2001/02/03/copy.jpg"_s;
        makeFile(found, "bytes of the photo found elsewhere", may17);
        // Locked only after the copy has been written into it, and checked, since a folder that
        // stayed readable would make the test mean nothing.
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        // The permissions are given back on every way out of the test, a failed check or a skip
        // included. Without that, cleanup() could not empty the folder when the tests run as an
        // ordinary user.
        const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
        QStringList organize{u"organize"_s, origin, m_destination, u"--skip-identical=library"_s};
        if (json)
            organize.append(u"--json"_s);
        const QString copied = m_destination + u"/2024/05/17/in locked.jpg"_s;

        // The dry run comes first, as the real run adds the copy that it predicts.
        const std::optional<Outcome> plan = runCliRefusedByLockedFolders(organize + QStringList{u"--dry-run"_s});
        if (!plan)
            QSKIP("cannot run plivra-cli without root's capabilities here, and root lists every folder");
        QCOMPARE(plan->exitCode, 0);
        const std::optional<Outcome> run = runCliRefusedByLockedFolders(organize);
        QVERIFY(run);
        QCOMPARE(run->exitCode, 0);
        QVERIFY(QFileInfo::exists(copied));

        if (json) {
            const QJsonObject planned = parseJson(plan->out);
            const QJsonObject result = parseJson(run->out);
            const QJsonObject unlisted = result.value(u"unlistedFolder"_s).toObject();
            QCOMPARE(unlisted.value(u"path"_s).toString(), locked);
            QCOMPARE(unlisted.value(u"reason"_s).toString(), u"Permission denied"_s);
            QCOMPARE(planned.value(u"unlistedFolder"_s).toObject(), unlisted);
            // The same decisions: the file whose copy is hidden is copied, the other one is not.
            QStringList plannedDecisions;
            for (const QJsonValue& placement : planned.value(u"placements"_s).toArray()) {
                const QJsonObject object = placement.toObject();
                plannedDecisions.append(object.value(u"target"_s).toString() +
                                        (object.value(u"alreadyInDestination"_s).toBool() ? u" (there)"_s : QString()));
            }
            plannedDecisions.sort();
            // After sorting, the path under 2001 comes before the one under 2024. The mark
            // '(there)' keeps the decision tied to its target, so that swapped decisions would not
            // match.
            QCOMPARE(plannedDecisions, (QStringList{found + u" (there)"_s, copied}));
            const QJsonArray placed = result.value(u"placements"_s).toArray();
            QCOMPARE(placed.size(), 1);
            QCOMPARE(placed.at(0).toObject().value(u"target"_s).toString(), copied);
            const QJsonArray already = result.value(u"alreadyInDestination"_s).toArray();
            QCOMPARE(already.size(), 1);
            QCOMPARE(already.at(0).toObject().value(u"target"_s).toString(), found);
            return;
        }
        const QString warning =
            u"Warning: cannot list '%1' (Permission denied); copies in it were not looked for"_s.arg(locked);
        QStringList planned = QString::fromUtf8(plan->out).split(u'\n', Qt::SkipEmptyParts);
        // The warning must be the last line of the plan. It is taken off first, so that the
        // remaining lines can be sorted without regard to the order of the files.
        QCOMPARE(planned.takeLast(), warning);
        planned.sort();
        QCOMPARE(planned, (QStringList{u"%1/elsewhere.jpg -> %2 (already there)"_s.arg(origin, found),
                                       u"%1/in locked.jpg -> %2"_s.arg(origin, copied)}));
        // After the sort the first line is the one for elsewhere.jpg, which the run repeats under
        // its count of files already there. The warning follows it and comes before the errors.
        QCOMPARE(QString::fromUtf8(run->out), u"Copied: 1\nAlready in the destination: 1\n"_s + planned.first() +
                                                  u'\n' + warning + u"\nError files: 0\n"_s);
    }

    void undoReversesAMoveFromItsJournal() {
        const QString journal = m_dir->filePath(u"journal.jsonl"_s);
        const QStringList before = filesUnder(m_origin);
        QCOMPARE(runCli({u"organize"_s, m_origin, m_destination, u"--move"_s, u"--journal"_s, journal}).exitCode, 0);
        QVERIFY(filesUnder(m_origin).isEmpty());
        // A dry run of undo must leave the four files in the destination, as the next line checks,
        // so the real undo still has all of them to give back.
        const Outcome plan = runCli({u"undo"_s, journal, u"--dry-run"_s, u"--json"_s});
        QCOMPARE(plan.exitCode, 0);
        QCOMPARE(filesUnder(m_destination).size(), 4);

        const Outcome undone = runCli({u"undo"_s, journal});
        QCOMPARE(undone.exitCode, 0);
        QVERIFY2(undone.out.startsWith("Undone: 4\nKept: 0\n"), undone.out.constData());
        QCOMPARE(filesUnder(m_origin), before);
        QVERIFY(filesUnder(m_destination).isEmpty());
        // Files are ruled out by the line above; this one looks for folders too. Undo must also
        // have taken away the date folders that the move had made, down to an empty destination.
        QCOMPARE(QDir(m_destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // Once more: nothing is left to reverse, and every step says why.
        const Outcome again = runCli({u"undo"_s, journal});
        QCOMPARE(again.exitCode, 1);
    }

    // exFAT keeps a modification time to whole seconds here (FAT to two): the file moved onto the card is
    // still the one the run moved, and goes back.
    void undoReversesAMoveOntoACardWithCoarserTimes() {
        FuseImageMount card;
        QString whyNot;
        if (!card.mount(FuseImageMount::Kind::exfat, 8, whyNot))
            QSKIP(qPrintable(whyNot));
        const QString origin = m_dir->filePath(u"fine"_s);
        const QString photo = origin + u"/photo.jpg"_s;
        // The time is given in UTC so that it names the same moment as the number of seconds set
        // below, wherever the test runs.
        makeFile(photo, "photo", QDateTime(QDate(2021, 5, 4), QTime(10, 0, 1), Qt::UTC));
        // 1620122401 is 10:00:01 UTC on 4 May 2021, the same second as above, now with a fraction.
        // The card keeps 10:00:01 and loses .345678901, so undo would keep the file as changed if
        // it insisted on equal times.
        const timespec times[2] = {{1620122401, 345678901}, {1620122401, 345678901}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(photo).constData(), times, 0), 0);
        const QString journal = m_dir->filePath(u"card.jsonl"_s);
        // The card is a file system of its own, so this move cannot be a plain rename: the content
        // is written anew, and the time has to be carried over to the new file.
        QCOMPARE(runCli({u"organize"_s, origin, card.path(), u"--move"_s, u"--journal"_s, journal}).exitCode, 0);
        QVERIFY(!QFileInfo::exists(photo));

        const Outcome undone = runCli({u"undo"_s, journal});
        QVERIFY2(undone.out.startsWith("Undone: 1\nKept: 0\n"), undone.out.constData());
        QCOMPARE(filesUnder(origin), QStringList{u"photo.jpg"_s});
    }

    void aJournalThatCannotBeWrittenStopsTheRunAndSaysWhich_data() {
        QTest::addColumn<bool>("json");
        QTest::newRow("summary") << false;
        QTest::newRow("json") << true;
    }

    // The journal's disk fills up during a move: the run stops, exits with 1 and names the journal and
    // the reason; the files after it stay, and the journal's undo gives back every file that went.
    void aJournalThatCannotBeWrittenStopsTheRunAndSaysWhich() {
        QFETCH(bool, json);
        // With the four files of init() there are 44 files in all, which is the files + 4 of the
        // checks below. The long names make long journal lines, so the journal fills up early.
        constexpr int files = 40;
        for (int i = 0; i < files; ++i)
            makeFile(m_origin + u"/many/photo-with-a-long-name-%1.jpg"_s.arg(i), QByteArray::number(i),
                     QDateTime(QDate(2024, 5, 17), QTime(12, 0)));
        const QString small = m_dir->filePath(u"small"_s);
        const SmallDisk disk(small, "64k");
        if (!disk.isMounted())
            QSKIP("cannot mount a tmpfs here (needs root)");
        // One page for the journal: its header and the first lines fit, the next do not.
        QVERIFY(disk.fillLeaving(1));
        // Only the journal is on the small disk. The origin and the destination are outside it, so
        // the failure can come from the journal alone and not from placing a file.
        const QString journal = small + u"/journal.jsonl"_s;
        QStringList arguments{u"organize"_s, m_origin, m_destination, u"--move"_s, u"--journal"_s, journal};
        if (json)
            arguments.append(u"--json"_s);

        const Outcome outcome = runCli(arguments);

        QCOMPARE(outcome.exitCode, 1);
        // The JSON has a field of its own for the failure; in the text form it is the last line of
        // the summary.
        const QString said = json ? parseJson(outcome.out).value(u"journalFailure"_s).toString()
                                  : QString::fromUtf8(outcome.out.trimmed().split('\n').last());
        QVERIFY2(said.contains(u"'"_s + journal + u"'"_s), qPrintable(said));
        QVERIFY2(said.contains(u"No space left on device"_s), qPrintable(said));
        if (!json)
            QVERIFY2(said.startsWith(u"Stopped: cannot write the journal"_s), qPrintable(said));
        const qsizetype stayed = filesUnder(m_origin).size();
        // Some files must have stayed, or the journal never filled up, and some must have gone, or
        // the undo below has nothing to prove.
        QVERIFY2(stayed > 0 && stayed < files + 4, qPrintable(QString::number(stayed)));
        // Each of the 44 files is in one of the two folders: none was lost and none was left in
        // both when the run stopped.
        QCOMPARE(filesUnder(m_destination).size() + stayed, files + 4);
        QCOMPARE(runCli({u"undo"_s, journal}).exitCode, 0);
        // All 44 are back, which can only be if each file that was moved had its line in the
        // journal, even the last one before the disk was full.
        QCOMPARE(filesUnder(m_origin).size(), files + 4);
    }

    void moveWithRemovalReportsTheRemovedFolders() {
        // Two nested folders that were empty from the start, so deeper has to go before its parent
        // can. The folder sub is different: it becomes empty only through the move.
        QDir().mkpath(m_origin + u"/empty/deeper"_s);
        const Outcome outcome =
            runCli({u"organize"_s, m_origin, m_destination, u"--move"_s, u"--delete-empty-folders"_s, u"--json"_s});
        QCOMPARE(outcome.exitCode, 0);
        const QJsonObject result = parseJson(outcome.out);
        QCOMPARE(result.value(u"total"_s).toInteger(), 4);
        // The value is compared in full, prefix included, since it is part of the format that
        // readers of the JSON see.
        QCOMPARE(result.value(u"moveOption"_s).toString(), u"MoveOption.move"_s);
        QStringList removed;
        for (const QJsonValue& folder : result.value(u"removedFolders"_s).toArray())
            removed.append(folder.toString());
        removed.sort();
        QCOMPARE(removed, (QStringList{m_origin + u"/empty"_s, m_origin + u"/empty/deeper"_s, m_origin + u"/sub"_s}));
        QVERIFY(filesUnder(m_origin).isEmpty());
        // The origin itself stays, although it is empty after the move.
        QVERIFY(QDir(m_origin).exists());
        QCOMPARE(filesUnder(m_destination).size(), 4);
    }

    void failuresAreListedAndExitWithOne() {
        // A file where the 2024 folder should be: the files of 2024 cannot be placed.
        makeFile(m_destination + u"/2024"_s, "in the way", QDateTime::currentDateTime());
        const Outcome outcome = runCli({u"organize"_s, m_origin, m_destination, u"--move"_s});
        QCOMPARE(outcome.exitCode, 1);
        const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
        QCOMPARE(lines.at(0), QByteArray("Moved: 1"));
        QCOMPARE(lines.at(1), QByteArray("Error files: 3"));
        // Two lines of counts and one for each of the three files of 2024. Only notes.txt, dated
        // 2023, could be moved.
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines.at(2).contains(QByteArray(m_origin.toUtf8() + "/a.jpg")), lines.at(2).constData());
        // Nothing that failed left the origin.
        QCOMPARE(filesUnder(m_origin), (QStringList{u"a.jpg"_s, u"b.JPG"_s, u"sub/a.jpg"_s}));
    }

    void namesThatAreNotUtf8AreKept() {
        // Built as bytes, because a lone 0xE9 is not valid UTF-8. The '.' ends the hexadecimal
        // escape, as it is not a hexadecimal digit.
        const QByteArray name = QFile::encodeName(m_origin) + "/caf\xe9.jpg";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), ssize_t(1));
        ::close(fd);
        const Outcome outcome = runCli({u"organize"_s, m_origin, m_destination, u"--move"_s});
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(outcome.out.startsWith("Moved: 5"), outcome.out.constData());
        struct stat status;
        QCOMPARE(::stat(name.constData(), &status), -1);
        // The file was created by this test and given no other time, so it belongs in the folder
        // of the current day. With the four files of init() it makes the five that were moved.
        const QByteArray today = QDate::currentDate().toString(u"yyyy/MM/dd"_s).toUtf8();
        const QByteArray placed = QFile::encodeName(m_destination) + '/' + today + "/caf\xe9.jpg";
        QCOMPARE(::stat(placed.constData(), &status), 0);
    }

    // Folders and files named with the byte 0xE9 (Latin-1 "é"), as arguments and in the output.
    void foldersAndFilesThatAreNotUtf8() {
        const QByteArray folder = QFile::encodeName(m_dir->path());
        const QByteArray origin = folder + "/caf\xe9";
        const QByteArray file = origin + "/caf\xe9.jpg";
        QCOMPARE(::mkdir(origin.constData(), 0755), 0);
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "caf", 3), ssize_t(3));
        ::close(fd);

        // The scan takes the folder and writes each stray byte as a lone escape.
        const Outcome scan =
            runCliThroughShell(uR"sh(exec "$0" scan "$(printf '%s/caf\351' "$1")" --json)sh"_s, m_dir->path());
        QCOMPARE(scan.exitCode, 0);
        // The stray byte is written as the lone surrogate U+DC00 plus its value: 0xDC00 + 0xE9 =
        // 0xDCE9. No valid text holds such a character on its own, so it can be turned back into
        // the byte without doubt.
        QVERIFY2(scan.out.contains("\"name\":\"caf\\udce9.jpg\""), scan.out.constData());
        QVERIFY2(scan.out.contains(QByteArray("\"path\":\"" + folder + "/caf\\udce9/caf\\udce9.jpg\"")),
                 scan.out.constData());
        // A question mark would mean that a name had passed through a conversion that replaces
        // what it cannot represent, and the byte would be lost.
        QVERIFY(!scan.out.contains('?'));
        // Read back, the path names the file itself.
        const QString scanned = parseJson(scan.out)
                                    .value(u"groups"_s)
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value(u"files"_s)
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value(u"path"_s)
                                    .toString();
        // The way back: the JSON parser keeps the lone surrogate, and nativePath() turns it into
        // the byte 0xE9 again, giving the path with which the file was created.
        QCOMPARE(nativePath(scanned), file);

        // organize accepts both folders and moves the file with its bytes; the JSON names where it went.
        const QByteArray destination = folder + "/d\xe9st";
        QCOMPARE(::mkdir(destination.constData(), 0755), 0);
        const Outcome moved = runCliThroughShell(
            uR"sh(exec "$0" organize "$(printf '%s/caf\351' "$1")" "$(printf '%s/d\351st' "$1")" --move --json)sh"_s,
            m_dir->path());
        QCOMPARE(moved.exitCode, 0);
        const QJsonArray placements = parseJson(moved.out).value(u"placements"_s).toArray();
        QCOMPARE(placements.size(), 1);
        QCOMPARE(nativePath(placements.at(0).toObject().value(u"source"_s).toString()), file);
        const QByteArray target = nativePath(placements.at(0).toObject().value(u"target"_s).toString());
        // The date folder between the two ends is left out of the check; what matters here is that
        // the bytes of the folder and of the file name came through unchanged.
        QVERIFY2(target.startsWith(QByteArray(destination + '/')) && target.endsWith("/caf\xe9.jpg"),
                 target.constData());
        struct stat status;
        QCOMPARE(::stat(file.constData(), &status), -1);
        const int placed = ::open(target.constData(), O_RDONLY);
        QVERIFY(placed >= 0);
        // The buffer is larger than the three bytes written, so content that had grown would show
        // up in the comparison as well.
        char content[8] = {};
        const ssize_t got = ::read(placed, content, sizeof content);
        ::close(placed);
        QCOMPARE(QByteArray(content, int(got)), QByteArray("caf"));
    }

private:
    // Owns the folder in which a test keeps its trees. cleanup() deletes the folder by its path,
    // while the object lives on until the next init() replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_origin;
    QString m_destination;
};

// Starts the tests with a QCoreApplication and no graphical interface, so they run on a machine
// without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
