/*
 * Runs the organizer on real folders, mounted disks and threads, and compares its report with what
 * is on the disk afterwards. The fixture holds the job and the folder paths; a test fills the
 * catalogue, sets options on job(), calls organizeSelectedFiles and checks the RunResult and both
 * trees. Where a plan is checked too, planSelectedFiles comes before the run, because the names it
 * finds free are taken once the run has placed its files. The helpers before the class turn trees
 * and results into comparable values, or do work as an unprivileged user. Tests whose setup needs
 * a mount or root skip themselves when it is refused.
 */
#include "dates/date_layout.h"
#include "files/unique_fd.h"
#include "fuse_image_mount.h"
#include "placement/file_placement.h"
#include "placement/folder_marker.h"
#include "placement_fixture.h"
#include "run/organize_run.h"
#include "run_fixture.h"
#include "scan/folder_scan.h"

#include <QDirIterator>
#include <QMap>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <limits>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace fixture;

// addColumn and QFETCH carry values in a QVariant, which needs the type to be known to the
// meta-type system.
Q_DECLARE_METATYPE(MoveOption)
Q_DECLARE_METATYPE(FuseImageMount::Kind)

namespace {

// The expected paths follow from these two days: may17 gives the folder 2024/05/17 and june2 gives
// 2023/06/02.
const timespec may17 = localDate(2024, 5, 17);
const timespec june2 = localDate(2023, 6, 2);

// Joins the targets in placement order, so one string comparison checks the names and their order
// and prints both when it fails. Paths relative to `root` let runs in different folders be
// compared.
QString relativeTargets(const QList<Placement>& placements, const QString& root) {
    QStringList targets;
    for (const Placement& placement : placements)
        targets.append(QDir(root).relativeFilePath(placement.target));
    return targets.join(u" | ");
}

// The thread sanitizer cannot follow a forked child of a process with threads that starts threads
// of its own, as a run does ("dup thread with used id").
#if defined(__SANITIZE_THREAD__)
constexpr bool childrenMayStartThreads = false;
#else
// Tests that start a run inside runAsNobody() ask this first and skip when it is false.
constexpr bool childrenMayStartThreads = true;
#endif

// Runs `work` as the unprivileged user in a child process and gives what it wrote, or nullopt when
// this process cannot change users.
std::optional<QByteArray> runAsNobody(const std::function<QByteArray()>& work) {
    // Only root can take on another user's ids. The caller decides what nullopt means: skip the
    // test, or do the work in this process.
    if (::geteuid() != 0)
        return std::nullopt;
    // The child works on a copy of this process's memory, so nothing it stores is seen here. Its
    // answer has to come back as bytes through the pipe.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    // The fork copies the fixture as well, so `work` sees the same job and paths as the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The groups go first and the user last: once the user id is given up, the process may no
        // longer change its groups. Setting the real, effective and saved ids together leaves no
        // way back to root.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(3);
        const QByteArray answer = work();
        // The child ends with _exit, so no destructor or exit handler inherited from the parent
        // runs in it; otherwise it could clean up the parent's test folders. An incomplete write
        // gives exit code 4.
        const ssize_t written = ::write(pipeEnds[1], answer.constData(), size_t(answer.size()));
        ::_exit(written == answer.size() ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[4096];
    ssize_t length;
    // The read returns 0 only when no write end is open any more, which is why the parent has
    // closed its own end before this loop.
    while ((length = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, length);
    ::close(pipeEnds[0]);
    // Waiting comes after the pipe is drained. A child with an answer larger than the pipe holds
    // would block in write(), and a parent already waiting for it would never return.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A broken child gives a text and not nullopt, so the caller's comparison fails instead of the
    // test being skipped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QByteArray("child failed");
    return answer;
}

// Every regular file under `root` by its path relative to `root`, with its content, and every link
// with "-> " and where it leads; links are not followed.
QMap<QString, QByteArray> contentsUnder(const QString& root) {
    // The map is sorted by path, so two snapshots are equal exactly when names and contents are,
    // whatever order the folders list them in.
    QMap<QString, QByteArray> contents;
    const QDir base(root);
    // Folders still to be read. Subfolders are added at the end, so the walk needs no recursion.
    QList<QString> folders{root};
    // Hidden entries are included so that a leftover marker or staging file shows up, and system
    // entries so that links leading nowhere and special files do.
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    while (!folders.isEmpty()) {
        const QString folder = folders.takeFirst();
        for (const QFileInfo& info : QDir(folder).entryInfoList(filters)) {
            const QString relative = base.relativeFilePath(info.filePath());
            // The test for a link comes first because isDir() follows links. A link to an
            // ancestor, as in aMoveStaysInsideTheOrigin(), would otherwise make the walk go round.
            if (info.isSymLink())
                contents.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
            else if (info.isDir())
                folders.append(info.filePath());
            else
                contents.insert(relative, readFile(info.filePath()));
        }
    }
    return contents;
}

// The catalogue of `origin` as the wizard builds it once both folders are chosen.
FilesByExtension scannedCatalogue(const QString& origin, const std::optional<QString>& destination) {
    // With nullopt the scan knows of no destination, so files that already lie there can enter the
    // catalogue.
    ScanResult result = scanFolder(origin, destination);
    if (auto* error = std::get_if<ScanError>(&result)) {
        qWarning() << error->message;
        return {};
    }
    // Reached only when the result holds no error. A failed scan gives an empty catalogue and a
    // warning above, and the caller's expectations then fail.
    return std::get<FilesByExtension>(std::move(result));
}

// Keeps the order of the failures, so comparing two lists checks the order as well.
QStringList failureTexts(const RunResult& result) {
    QStringList texts;
    for (const FileFailure& failure : result.errors)
        texts.append(failure.text());
    return texts;
}

} // namespace

// add() writes below m_origin, while the run reads its folders from job(). A test that works in
// another origin must therefore change both m_origin and job().originPath; for another
// destination, job().destinationPath is what counts for the run.
class TestOrganizeRun final : public QObject, private RunFixture {
    Q_OBJECT

private:
    // Adds up the sizes stored in the records, not those on the disk, so a file deleted after it
    // was added still counts, as it does in the run's byte total.
    qint64 sizeOfSelectedFiles() {
        qint64 bytes = 0;
        for (const FileRecordPtr& record : job().getSelectedFiles())
            bytes += record->size;
        return bytes;
    }

private slots:
    // When the check fails here, Qt Test does not call the test function, so no test works on a
    // half-made setup.
    void init() { QVERIFY(startRound()); }

    void cleanup() { endRound(); }

    // The order goes by extension first and by file within it: a2.jpg comes before b2.png although
    // b1.png was added between the two jpg files.
    void selectedFilesComeInCatalogueOrder() {
        const FileRecordPtr a1 = add(u"a1.jpg"_s);
        const FileRecordPtr b1 = add(u"b1.png"_s);
        const FileRecordPtr a2 = add(u"sub/a2.jpg"_s);
        const FileRecordPtr b2 = add(u"b2.png"_s);
        const FileRecordPtr c1 = add(u"c1.txt"_s);
        // Two ways to leave a file out: b1 by its own flag, c1 by the flag of its whole extension.
        b1->selected = false;
        job().filesByExtension.value(u"txt"_s)->selected = false;
        const QList<FileRecordPtr> expected{a1, a2, b2};
        QCOMPARE(job().getSelectedFiles(), expected);
        // The records themselves, not copies.
        QCOMPARE(job().getSelectedFiles().first().get(), a1.get());
    }

    // The files are chosen to give one name collision and two dates, so the expected list covers
    // counters, date folders and order at once.
    void copyPlacesEveryFileAndKeepsTheOrigin() {
        const FileRecordPtr first = add(u"one/photo.jpg"_s, "first");
        const FileRecordPtr second = add(u"two/photo.jpg"_s, "second");
        const FileRecordPtr other = add(u"notes.txt"_s, "notes", june2);
        // 1715940000 is 10:00 UTC on 17 May 2024, so the day is the same in zones from UTC-10 to
        // UTC+13. The nanoseconds differ between the two times, so a mix-up or a loss of precision
        // shows. The record was made before this change and is read again; assigning to *first
        // keeps the object the catalogue points to.
        QVERIFY(setTimes(first->path(), seconds(1715940000, 111), seconds(1715940000, 222222222)));
        *first = *recordOf(first->path());
        // Taken before the run, since the checks below are about what the run leaves unchanged.
        const QSet<QString> originBefore = entriesUnder(m_origin);
        const struct stat firstBefore = status(first->path());

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY(result.moveOption == job().moveOption);
        QCOMPARE(result.total, 3);
        QVERIFY(result.errors.isEmpty());
        QVERIFY(!result.stopped);
        QVERIFY(!result.flushFailure);
        const QString day = m_destination + u"/2024/05/17/"_s;
        // Both photos belong in the same folder. The first in catalogue order gets the plain name,
        // the second the counter (1), and the notes go under their own date.
        const QList<Placement> expected{
            {first->path(), day + u"photo.jpg"_s, placementDate(*first)},
            {second->path(), day + u"photo(1).jpg"_s, placementDate(*second)},
            {other->path(), m_destination + u"/2023/06/02/notes.txt"_s, placementDate(*other)}};
        QCOMPARE(result.placements, expected);

        // The copy's modification time is the record's, to the nanosecond; its access time is the
        // record's change time.
        const struct stat copy = status(day + u"photo.jpg"_s);
        QVERIFY(sameTime(copy.st_mtim, firstBefore.st_mtim));
        QVERIFY(sameTime(copy.st_atim, firstBefore.st_ctim));
        QCOMPARE(readFile(day + u"photo.jpg"_s), QByteArray("first"));
        QCOMPARE(readFile(day + u"photo(1).jpg"_s), QByteArray("second"));

        // The origin's modification time is checked but not its access time, because reading a
        // file to copy it may change that.
        QCOMPARE(entriesUnder(m_origin), originBefore);
        QCOMPARE(readFile(first->path()), QByteArray("first"));
        QVERIFY(sameTime(status(first->path()).st_mtim, firstBefore.st_mtim));
    }

    // photo.jpg and photo(1).jpg are taken before the run starts, so the first free counter is 2.
    void anExistingFileInTheDestinationSurvives() {
        const QString day = m_destination + u"/2024/05/17"_s;
        QVERIFY(writeFile(day + u"/photo.jpg"_s, "was there first"));
        QVERIFY(writeFile(day + u"/photo(1).jpg"_s, "also there"));
        const struct stat before = status(day + u"/photo.jpg"_s);
        const FileRecordPtr copied = add(u"photo.jpg"_s, "copied");
        const FileRecordPtr moved = add(u"sub/photo.jpg"_s, "moved");
        copied->selected = true;

        // Both records are selected here, so this run copies them to photo(2).jpg and
        // photo(3).jpg.
        RunResult result = organizeSelectedFiles(job());
        QVERIFY(result.errors.isEmpty());
        job().moveOption = MoveOption::move;
        // Leaves only the record in sub/ for the second run, which moves it to the next free name,
        // photo(4).jpg.
        copied->selected = false;
        result = organizeSelectedFiles(job());
        QVERIFY(result.errors.isEmpty());

        QCOMPARE(readFile(day + u"/photo.jpg"_s), QByteArray("was there first"));
        // The same inode number shows that this is still the same file and not a replacement with
        // equal content.
        QCOMPARE(status(day + u"/photo.jpg"_s).st_ino, before.st_ino);
        QVERIFY(sameTime(status(day + u"/photo.jpg"_s).st_mtim, before.st_mtim));
        QCOMPARE(readFile(day + u"/photo(1).jpg"_s), QByteArray("also there"));
        QCOMPARE(readFile(day + u"/photo(2).jpg"_s), QByteArray("copied"));
        QCOMPARE(readFile(day + u"/photo(3).jpg"_s), QByteArray("moved"));
    }

    void moveKeepsTheTimesAndTheFolders() {
        const FileRecordPtr record = add(u"deep/er/photo.jpg"_s, "moved");
        // The access time lies in November 2023 and the modification time in May 2024, so using
        // the wrong one would give another date folder. The times go in before the record is read
        // again, because the run places by the record.
        QVERIFY(setTimes(record->path(), seconds(1700000000, 123), seconds(1715940000, 456789)));
        *record = *recordOf(record->path());
        const struct stat before = status(record->path());
        job().moveOption = MoveOption::move;

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY(result.errors.isEmpty());
        const QString target = m_destination + u"/2024/05/17/photo.jpg"_s;
        QCOMPARE(result.placements, (QList<Placement>{{record->path(), target, placementDate(*record)}}));
        QVERIFY(!entryExists(record->path()));
        const struct stat after = status(target);
        // An unchanged inode means the file was renamed, not copied and deleted.
        QCOMPARE(after.st_ino, before.st_ino);
        QVERIFY(sameTime(after.st_mtim, before.st_mtim));
        QVERIFY(sameTime(after.st_atim, before.st_atim));
        // Without "delete empty folders" the origin keeps its folders.
        QCOMPARE(entriesUnder(m_origin), (QSet<QString>{u"deep/"_s, u"deep/er/"_s}));
        QVERIFY(result.removedFolders.isEmpty());
    }

    // Qt Test finds the rows by the name with _data, so they need not stand next to their test.
    // The two rows differ in the verb that begins the failure's text.
    void aVanishedSourceFailsAndTheRunGoesOn_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<QString>("operation");
        QTest::newRow("copy") << MoveOption::copy << u"Cannot copy file to '"_s;
        QTest::newRow("move") << MoveOption::move << u"Cannot rename file to '"_s;
    }

    // A run killed while its folder marker lay in the destination or the origin left it there: the next run
    // removes it, and only it: a marker a parallel run holds and a user's look-alike name stay.
    void aRunRemovesTheMarkersOfKilledRuns() {
        add(u"a.jpg"_s);
        // Both are empty and have the form of a marker's name: a number, a hyphen and six letters
        // or digits. One lies in each folder, because a run can leave its marker in either.
        const QStringList abandoned{m_destination + u"/.plivra-4000001-aB3dE9"_s,
                                    m_origin + u"/.plivra-4000002-Zz09xy"_s};
        for (const QString& path : abandoned)
            QVERIFY(writeFile(path, QByteArray()));
        // A user's own files that look alike: other names, the older staging form (which no marker
        // ever had), and a marker's form with something in it.
        const QStringList users{m_destination + u"/.plivra-notes.txt"_s, m_destination + u"/.plivra-backup"_s,
                                m_origin + u"/.plivra-backup"_s, m_origin + u"/.plivra-123-abcdef"_s};
        for (const QString& path : users)
            QVERIFY(writeFile(path, "mine"));
        // Stands for a parallel run's marker. The object has to live until the check after the
        // run, since it is what holds the marker.
        const FolderMarker live(m_destination);
        QVERIFY(live.isMade());

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY2(result.errors.isEmpty(), qPrintable(failureTexts(result).join(u'\n')));
        // The look-alike files in the origin are not in the catalogue, so a.jpg is the only file
        // placed.
        QCOMPARE(result.placements.size(), 1);
        for (const QString& path : abandoned)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(live.isIn(m_destination));
        for (const QString& path : users)
            QCOMPARE(readFile(path), QByteArray("mine"));
    }

    void aVanishedSourceFailsAndTheRunGoesOn() {
        QFETCH(MoveOption, option);
        QFETCH(QString, operation);

        // The file that vanishes is the middle one of three, so c.jpg shows that the run goes on
        // after a failure.
        add(u"a.jpg"_s);
        const FileRecordPtr gone = add(u"b.jpg"_s);
        add(u"c.jpg"_s);
        // Only the file goes; its record stays in the catalogue, as when something is deleted
        // between the scan and the run.
        QVERIFY(QFile::remove(gone->path()));
        job().moveOption = option;

        const RunResult result = organizeSelectedFiles(job());

        // The total counts failed files too: two placements and one failure make 3.
        QCOMPARE(result.total, 3);
        QCOMPARE(result.errors.size(), 1);
        const QString target = m_destination + u"/2024/05/17/b.jpg"_s;
        const FileFailure& failure = result.errors.first();
        QCOMPARE(failure.source, gone->path());
        // The operation names the target, while `path` names the source that could not be read.
        QCOMPARE(failure.operation, operation + target + u'\'');
        QCOMPARE(failure.path, gone->path());
        QCOMPARE(failure.errorCode, ENOENT);
        // The whole text is the operation, the path, and the system's message with its number;
        // ENOENT is 2.
        QCOMPARE(failure.text(), operation + target + u"', path = '"_s + gone->path() +
                                     u"' (OS Error: No such file or directory, errno = 2)"_s);
        QCOMPARE(relativeTargets(result.placements, m_destination), u"2024/05/17/a.jpg | 2024/05/17/c.jpg"_s);
        QVERIFY(!entryExists(target));
    }

    // The destination cannot be written, so no date folder can be made and both files have to
    // stay, each with its own failure.
    void aDestinationWithoutWriteAccessFailsEachFile() {
        if (!childrenMayStartThreads)
            QSKIP("runs as another user in a forked child, which the thread sanitizer cannot follow");
        add(u"a.jpg"_s);
        // Another date than a.jpg, so that two different year folders are refused.
        add(u"b.jpg"_s, "b", june2);
        // Everyone may read the origin; only the owner may write the destination.
        QVERIFY(::chmod(native(m_dir.path()).constData(), 0755) == 0);
        // entriesUnder() marks folders with a slash at the end. Folders need the execute bit to be
        // entered, files only the read bit.
        for (const QString& entry : entriesUnder(m_root))
            ::chmod(native(m_root + u'/' + entry).constData(), entry.endsWith(u'/') ? 0755 : 0644);
        ::chmod(native(m_root).constData(), 0755);
        QVERIFY(::chmod(native(m_destination).constData(), 0555) == 0 || ::geteuid() == 0);

        // Packs the result as text, because only bytes come back from the child: the total, the
        // number of placements, then one line per failure.
        const auto work = [this] {
            const RunResult result = organizeSelectedFiles(job());
            QStringList lines{QString::number(result.total), QString::number(result.placements.size())};
            for (const FileFailure& failure : result.errors)
                lines.append(failure.text());
            return lines.join(u'\n').toUtf8();
        };
        // Without root there is no answer. This process is then an ordinary user itself and does
        // the work directly, unless it can write the folder in spite of its mode.
        std::optional<QByteArray> answer = runAsNobody(work);
        if (!answer) {
            if (::access(native(m_destination).constData(), W_OK) == 0)
                QSKIP("this user can write every folder");
            answer = work();
        }
        // Each line names the folder that could not be made and the file that therefore stays.
        const QString expected = u"2\n0\n"_s + u"Cannot create directory '"_s + m_destination + u"/2024', path = '"_s +
                                 m_origin + u"/a.jpg' (OS Error: Permission denied, errno = 13)\n"_s +
                                 u"Cannot create directory '"_s + m_destination + u"/2023', path = '"_s + m_origin +
                                 u"/b.jpg' (OS Error: Permission denied, errno = 13)"_s;
        // The folder in the text is the year's, the first level that is missing, not the whole
        // path down to the day.
        QCOMPARE(QString::fromUtf8(*answer), expected);
        QCOMPARE(entriesUnder(m_destination), QSet<QString>());
    }

    // The disk holds 1 MiB and each file 600 KiB, so one file fits and two do not.
    void aFullDiskFailsTheFilesThatDoNotFit() {
        const QString small = m_root + u"/small"_s;
        if (!mountSmallDisk(small, "1m"))
            QSKIP("cannot mount a small file system here");
        // The job is enough here: the expectations use `small`, and m_destination is not read
        // again.
        job().destinationPath = small;
        QByteArray content(600 << 10, 'x');
        const FileRecordPtr first = add(u"first.bin"_s, content);
        const FileRecordPtr second = add(u"second.bin"_s, content);
        const FileRecordPtr third = add(u"third.bin"_s, content);

        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(result.placements.size(), 1);
        QCOMPARE(result.errors.size(), 2);
        // The third file is tried although the second found the disk full. Both report ENOSPC,
        // which is 28, and the name of the copy that failed.
        for (const FileFailure& failure : result.errors) {
            QVERIFY(failure.operation.startsWith(u"Cannot copy file to '"_s + small + u"/2024/05/17/"_s));
            QCOMPARE(failure.errorCode, ENOSPC);
            QVERIFY(failure.text().endsWith(u"(OS Error: No space left on device, errno = 28)"_s));
        }
        // No partial copy and no temporary file.
        QCOMPARE(entriesUnder(small),
                 (QSet<QString>{u"2024/"_s, u"2024/05/"_s, u"2024/05/17/"_s, u"2024/05/17/first.bin"_s}));
        QCOMPARE(readFile(small + u"/2024/05/17/first.bin"_s), content);
    }

    // A rename cannot cross file systems, so the move has to copy the file and then remove the
    // original. This checks that the result still looks like a rename.
    void aMoveAcrossFileSystemsKeepsTheFileAndItsTimes() {
        const QString other = m_root + u"/other-disk"_s;
        if (!mountSmallDisk(other, "8m"))
            QSKIP("cannot mount a second file system here");
        // Both are set before add(), so that the files are written on the mounted disk.
        job().originPath = other;
        m_origin = other;
        const QByteArray content(300000, 'm');
        const FileRecordPtr record = add(u"sub/photo.jpg"_s, content);
        // A mode that a newly made file would hardly get by default, so the check below proves
        // that it was carried over.
        QVERIFY(::chmod(native(record->path()).constData(), 0640) == 0);
        QVERIFY(setTimes(record->path(), seconds(1700000000, 987654321), seconds(1715940000, 123456789)));
        *record = *recordOf(record->path());
        // A link is not renamed into the destination, where its relative target would lead elsewhere.
        QVERIFY(writeFile(other + u"/sub/unlisted.bin"_s, "beside"));
        const QString linkPath = other + u"/sub/link.jpg"_s;
        QVERIFY(QFile::link(u"unlisted.bin"_s, linkPath));
        // The record is made by hand and not by a scan, so the link has to be marked here.
        const FileRecordPtr link = recordOf(linkPath);
        link->isLink = true;
        addToCatalogue(job(), link);
        // A name already taken on the other side.
        QVERIFY(writeFile(m_destination + u"/2024/05/17/photo.jpg"_s, "kept"));
        // Asks for empty folders to go as well. sub/ must stay all the same, because the link and
        // the file it points to are still in it.
        job().moveOption = MoveOption::move;
        job().deleteEmptyFolders = true;

        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors.first().text(), u"Not moved: the file is a symbolic link, path = '%1'"_s.arg(linkPath));
        QCOMPARE(result.placements.size(), 1);
        const QString target = m_destination + u"/2024/05/17/photo(1).jpg"_s;
        QCOMPARE(result.placements.first().target, target);
        // Unlike a copy, whose access time becomes the record's change time, a moved file keeps
        // its access time too, even though its bytes were copied.
        const struct stat moved = status(target);
        QVERIFY(sameTime(moved.st_mtim, seconds(1715940000, 123456789)));
        QVERIFY(sameTime(moved.st_atim, seconds(1700000000, 987654321)));
        QCOMPARE(moved.st_mode & 0777, mode_t(0640));
        QCOMPARE(readFile(target), content);
        QCOMPARE(readFile(m_destination + u"/2024/05/17/photo.jpg"_s), QByteArray("kept"));
        // Read through the link: it stayed where it was, so its relative target still leads to the
        // file beside it.
        QCOMPARE(readFile(linkPath), QByteArray("beside"));
        QCOMPARE(entriesUnder(other), (QSet<QString>{u"sub/"_s, u"sub/unlisted.bin"_s, u"sub/link.jpg"_s}));
        QCOMPARE(result.removedFolders, QStringList());
    }

    // The copy to the other disk works, but the original cannot be removed. The run must then take
    // its copy back, or the file would exist twice.
    void aMoveAcrossFileSystemsWhoseOriginalCannotGoLeavesItOnce() {
        if (!childrenMayStartThreads)
            QSKIP("runs as another user in a forked child, which the thread sanitizer cannot follow");
        const QString other = m_root + u"/other-disk"_s;
        if (!mountSmallDisk(other, "4m"))
            QSKIP("cannot mount a second file system here");
        m_origin = other;
        job().originPath = other;
        const FileRecordPtr record = add(u"locked/photo.jpg"_s, "only once");
        job().moveOption = MoveOption::move;
        // The unprivileged user may read the file and write the destination, but not remove the
        // file from its folder.
        QVERIFY(::chmod(native(m_dir.path()).constData(), 0755) == 0);
        // The other user needs to pass through every folder on the way to the file.
        QVERIFY(::chmod(native(m_root).constData(), 0755) == 0);
        QVERIFY(::chmod(native(other).constData(), 0755) == 0);
        // Removing a file takes write permission on its folder, not on the file. With 0555 the
        // file can be read but not taken away.
        QVERIFY(::chmod(native(other + u"/locked"_s).constData(), 0555) == 0);
        QVERIFY(::chmod(native(m_destination).constData(), 0777) == 0);

        // The first line of the answer is the number of placements, followed by one line per
        // failure.
        const std::optional<QByteArray> answer = runAsNobody([this] {
            const RunResult result = organizeSelectedFiles(job());
            QStringList lines{QString::number(result.placements.size())};
            for (const FileFailure& failure : result.errors)
                lines.append(failure.text());
            return lines.join(u'\n').toUtf8();
        });
        if (!answer)
            QSKIP("needs to run as root to act as an unprivileged user");

        const QString target = m_destination + u"/2024/05/17/photo.jpg"_s;
        // No placement, and the error of the removal, EACCES, is reported as a failed rename of
        // the whole file.
        QCOMPARE(QString::fromUtf8(*answer), u"0\nCannot rename file to '"_s + target + u"', path = '"_s +
                                                 record->path() + u"' (OS Error: Permission denied, errno = 13)"_s);
        QCOMPARE(readFile(record->path()), QByteArray("only once"));
        // The date folder was made and is empty again: neither the copy nor a staging file is left
        // in it.
        QCOMPARE(entriesUnder(m_destination + u"/2024/05/17"_s), QSet<QString>());
    }

    void aFileWrittenDuringItsCopyStaysAndFails_data() {
        QTest::addColumn<MoveOption>("moveOption");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move across file systems") << MoveOption::move;
    }

    // Another program appends to the file while the run copies it: the copy lacks those bytes, so it
    // is not placed, and the original keeps them.
    void aFileWrittenDuringItsCopyStaysAndFails() {
        QFETCH(MoveOption, moveOption);

        // Within one file system a move is a rename that copies no bytes, so the hook would not be
        // reached. The move row therefore needs a second disk.
        if (moveOption == MoveOption::move) {
            const QString other = m_root + u"/other-disk"_s;
            if (!mountSmallDisk(other, "8m"))
                QSKIP("cannot mount a second file system here");
            m_origin = other;
            job().originPath = other;
        }
        const QByteArray content(300000, 'w');
        const FileRecordPtr record = add(u"growing.log"_s, content);
        job().moveOption = moveOption;
        // The hook gets the path of the source once its bytes are copied and before the copy is
        // placed. Appending at that moment makes the copy incomplete.
        PendingCopy::setBytesCopiedHook([](const QString& source) {
            QFile file(source);
            if (file.open(QIODevice::Append))
                file.write("written meanwhile");
        });
        // The hook is static and would stay set for later tests. The guard also clears it when a
        // failing check leaves this function early.
        const auto noHook = qScopeGuard([] { PendingCopy::setBytesCopiedHook({}); });

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY(result.placements.isEmpty());
        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors.first().text(),
                 u"File changed while it was being copied, path = '"_s + record->path() + u'\'');
        // The appended bytes are still in the original, also in the move row, where it would
        // normally have been removed.
        QCOMPARE(readFile(record->path()), content + "written meanwhile");
        QCOMPARE(entriesUnder(m_destination), (QSet<QString>{u"2024/"_s, u"2024/05/"_s, u"2024/05/17/"_s}));
    }

    // Two runs move the same origin to another file system at once: each file ends up exactly once,
    // and only the run that placed it says so.
    void parallelMovesAcrossFileSystemsPlaceEachFileOnce() {
        const QString other = m_root + u"/other-disk"_s;
        if (!mountSmallDisk(other, "64m"))
            QSKIP("cannot mount a second file system here");
        m_origin = other;
        job().originPath = other;
        job().moveOption = MoveOption::move;
        // Each file is a little over 64 KiB, about 20 MB together, which fits on the disk and
        // gives the two runs time to overlap.
        constexpr int files = 300;
        QSet<QString> expected;
        QList<QByteArray> contents;
        for (int i = 0; i < files; ++i) {
            // The number in front makes every content different, as the letters repeat after 26
            // files. Swapped files would be noticed.
            contents.append(QByteArray::number(i) + QByteArray(65536, char('a' + i % 26)));
            add(u"f%1.jpg"_s.arg(i), contents.last());
            expected.insert(u"f%1.jpg"_s.arg(i));
        }
        // Taken once before the threads start, and const, so both runs read the same job without
        // changing it.
        const RunJob runJob = RunJob::of(job());
        const std::atomic_bool never = false;
        RunResult results[2];
        // Each thread writes only its own element of `results`, and both are joined before
        // anything is read.
        std::thread first([&] { results[0] = organizeSelectedFiles(runJob, {}, never); });
        std::thread second([&] { results[1] = organizeSelectedFiles(runJob, {}, never); });
        first.join();
        second.join();

        const QString day = m_destination + u"/2024/05/17"_s;
        // The set has no f0(1).jpg or the like: the slower run must not place a second copy under
        // a counter.
        QCOMPARE(entriesUnder(day), expected);
        for (int i = 0; i < files; ++i)
            QCOMPARE(readFile(day + u"/f%1.jpg"_s.arg(i)), contents.at(i));
        QCOMPARE(entriesUnder(other), QSet<QString>());
        // Each run tries all 300 files, 600 tries together. Every file is placed by one run and is
        // a failure in the other, so both sums are 300.
        QCOMPARE(results[0].placements.size() + results[1].placements.size(), files);
        QCOMPARE(results[0].errors.size() + results[1].errors.size(), files);
    }

    void permissionBitsTheDiskCannotKeepDoNotFailTheRun_data() {
        QTest::addColumn<MoveOption>("moveOption");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    void permissionBitsTheDiskCannotKeepDoNotFailTheRun() {
        QFETCH(MoveOption, moveOption);

        // `disk` has to stay in scope until the last check reads from it.
        FuseImageMount disk;
        QString whyNot;
        if (!disk.mount(FuseImageMount::Kind::fat, 16, whyNot))
            QSKIP(qPrintable(whyNot));
        m_destination = disk.path();
        job().destinationPath = m_destination;
        job().moveOption = moveOption;
        const QByteArray content(200000, 'f');
        const FileRecordPtr record = add(u"photo.jpg"_s, content);
        // FAT has no place for Unix permission bits, so the run cannot give the copy this mode and
        // has to go on without it.
        QVERIFY(::chmod(native(record->path()).constData(), 0640) == 0);
        *record = *recordOf(record->path());

        const RunResult result = organizeSelectedFiles(job());

        // value(0) gives an empty failure when there is none, where first() would not be allowed
        // on an empty list.
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(readFile(m_destination + u"/2024/05/17/photo.jpg"_s), content);
        // The original is there after a copy and gone after a move.
        QCOMPARE(QFileInfo::exists(record->path()), moveOption == MoveOption::copy);
    }

    void aRunRemovesAbandonedStagingFiles_data() {
        QTest::addColumn<FuseImageMount::Kind>("kind");
        QTest::newRow("exFAT") << FuseImageMount::Kind::exfat;
        QTest::newRow("FAT") << FuseImageMount::Kind::fat;
    }

    // Where copies wait in hidden files, a run removes those of runs that died, and never the file
    // of a copy that a live process is making.
    void aRunRemovesAbandonedStagingFiles() {
        QFETCH(FuseImageMount::Kind, kind);

        FuseImageMount disk;
        QString whyNot;
        if (!disk.mount(kind, 16, whyNot))
            QSKIP(qPrintable(whyNot));
        m_destination = disk.path();
        job().destinationPath = m_destination;
        const QString day = m_destination + u"/2024/05/17"_s;
        // Has the form of a staging file, a number and six characters, and nobody holds it, so the
        // run has to remove it.
        QVERIFY(writeFile(day + u"/.plivra-4242-abcdef"_s, QByteArray(100000, 's')));
        QVERIFY(writeFile(day + u"/.plivra-1-heldby"_s, "in flight"));
        // The user's own files whose names only begin as a staging file's do.
        QVERIFY(writeFile(day + u"/.plivra-notes.txt"_s, "the user's notes"));
        QVERIFY(writeFile(day + u"/.plivra-123-notes.txt"_s, "more notes"));
        // The holder keeps its lock during the whole run, which marks the file as a copy still
        // being made. It must not go out of scope before the checks.
        const LockHolder holder(day + u"/.plivra-1-heldby"_s);
        QVERIFY(holder.isHolding());
        // The file goes to the same day folder as the staging files, which makes the run work in
        // that folder.
        add(u"photo.jpg"_s, "placed");

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        // Only the abandoned file is missing. The notes survive because what follows their prefix
        // is not a number and six characters.
        QCOMPARE(entriesUnder(day), (QSet<QString>{u"photo.jpg"_s, u".plivra-1-heldby"_s, u".plivra-notes.txt"_s,
                                                   u".plivra-123-notes.txt"_s}));
        QCOMPARE(readFile(day + u"/.plivra-1-heldby"_s), QByteArray("in flight"));
        QCOMPARE(readFile(day + u"/.plivra-notes.txt"_s), QByteArray("the user's notes"));
        QCOMPARE(readFile(day + u"/.plivra-123-notes.txt"_s), QByteArray("more notes"));
    }

    void aDateFolderThatVanishesIsMadeAgain_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    void aDateFolderThatVanishesIsMadeAgain() {
        QFETCH(MoveOption, option);
        add(u"a.jpg"_s, "a");
        add(u"b.jpg"_s, "b");
        add(u"c.jpg"_s, "c");
        job().moveOption = option;
        RunObserver observer;
        // Progress is reported before a file is placed, so at 2 the first file is done and b.jpg
        // is about to start. Removing 2024 then takes a.jpg with it.
        observer.progress = [&](const QString&, qsizetype processed, qsizetype) {
            // Someone removes the date folders the run has already made and remembers.
            if (processed == 2)
                QVERIFY(QDir(m_destination + u"/2024"_s).removeRecursively());
        };

        const RunResult result = organizeSelectedFiles(job(), observer);

        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        // a.jpg went with the removed folder. b.jpg and c.jpg are there only if the run notices
        // that a folder it remembers is gone and makes it again.
        QCOMPARE(entriesUnder(m_destination + u"/2024/05/17"_s), (QSet<QString>{u"b.jpg"_s, u"c.jpg"_s}));
        QCOMPARE(readFile(m_destination + u"/2024/05/17/b.jpg"_s), QByteArray("b"));
    }

    void awkwardNamesArePlacedAsTheyAre_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    void awkwardNamesArePlacedAsTheyAre() {
        QFETCH(MoveOption, option);
        // A space, a line break, letters outside ASCII and an apostrophe. Each file contains its
        // own name, so a swapped or changed name is noticed.
        const QStringList names{u"with space.jpg"_s, u"new\nline.jpg"_s, u"ñandú 写真.jpg"_s, u"it's.jpg"_s};
        for (const QString& name : names)
            add(u"folder with space/"_s + name, name.toUtf8());
        // The same name from another folder, so the counter has to go in front of the extension of
        // a name with spaces, too.
        add(u"ñ/with space.jpg"_s, "again");
        job().moveOption = option;

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY(result.errors.isEmpty());
        const QString day = m_destination + u"/2024/05/17/"_s;
        for (const QString& name : names)
            QCOMPARE(readFile(day + name), name.toUtf8());
        QCOMPARE(readFile(day + u"with space(1).jpg"_s), QByteArray("again"));
    }

    void noSelectedFileStillEndsTheRun() {
        const FileRecordPtr record = add(u"emptied/a.jpg"_s);
        // The file stays on the disk though it is not selected, so its folder is not empty and
        // must not be removed.
        record->selected = false;
        QVERIFY(QDir().mkpath(m_origin + u"/already/empty"_s));
        job().moveOption = MoveOption::move;
        job().deleteEmptyFolders = true;
        QList<qsizetype> totals;
        RunObserver observer;
        // The only report is the opening one, with "-" in place of a path and zero of zero files.
        observer.progress = [&](const QString& path, qsizetype processed, qsizetype total) {
            QCOMPARE(path, u"-"_s);
            QCOMPARE(processed, 0);
            totals.append(total);
        };

        const RunResult result = organizeSelectedFiles(job(), observer);

        QCOMPARE(totals, QList<qsizetype>{0});
        QCOMPARE(result.total, 0);
        QVERIFY(result.errors.isEmpty());
        QVERIFY(result.placements.isEmpty());
        // The removal still runs.
        QCOMPARE(result.removedFolders, (QStringList{m_origin + u"/already/empty"_s, m_origin + u"/already"_s}));
        // The removed folders are listed from the inside out: already/ becomes empty only when
        // already/empty has gone. The folder emptied/ stays because of this file.
        QVERIFY(entryExists(record->path()));
    }

    void progressIsSetWhenEachFileStarts() {
        for (int i = 0; i < 4; ++i)
            add(u"f"_s + QString::number(i) + u".jpg"_s);
        struct Step {
            QString path;
            qsizetype processed;
            qsizetype total;
            bool placedYet;
        };
        QList<Step> steps;
        RunObserver observer;
        observer.progress = [&](const QString& path, qsizetype processed, qsizetype total) {
            // The file is looked for during the report itself. Checking after the run would find
            // every target in place and prove nothing.
            steps.append(Step{path, processed, total, path != u"-"_s && entryExists(path)});
        };

        const RunResult result = organizeSelectedFiles(job(), observer);

        // Four files give five reports: the opening one with 0 processed, and one as each file
        // starts.
        QCOMPARE(steps.size(), 5);
        QCOMPARE(steps.first().processed, 0);
        QCOMPARE(steps.first().total, 4);
        // Report i belongs to the i-th file, so it carries the target at i - 1 in the placements.
        for (qsizetype i = 1; i < steps.size(); ++i) {
            QCOMPARE(steps.at(i).processed, i);
            QCOMPARE(steps.at(i).total, 4);
            QCOMPARE(steps.at(i).path, result.placements.at(i - 1).target);
            QVERIFY(!steps.at(i).placedYet);
        }
    }

    void bytesCountEachFileOnceItIsThrough_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move on the same file system") << MoveOption::move;
    }

    // The scan's sizes: a file renamed within the file system counts its bytes like a copy, and a
    // file that fails counts too, so that the bytes end at their total.
    void bytesCountEachFileOnceItIsThrough() {
        QFETCH(MoveOption, option);
        add(u"a.jpg"_s, QByteArray(1000, 'a'));
        add(u"b.jpg"_s, QByteArray(20000, 'b'));
        const FileRecordPtr gone = add(u"gone.jpg"_s, QByteArray(300, 'g'));
        add(u"d.jpg"_s, QByteArray(4, 'd'));
        // Removed after its record took the size of 300 bytes, so the run counts bytes for a file
        // it cannot read.
        QVERIFY(QFile::remove(gone->path()));
        job().moveOption = option;
        QList<std::pair<qint64, qint64>> reports;
        // Stores, for each byte report, how many files had started by then. That ties the two
        // callbacks together and shows their order.
        QList<qsizetype> startedWhenReported;
        qsizetype started = 0;
        RunObserver observer;
        observer.progress = [&](const QString&, qsizetype processed, qsizetype) { started = processed; };
        observer.bytes = [&](qint64 done, qint64 total) {
            reports.append({done, total});
            startedWhenReported.append(started);
        };

        const RunResult result = organizeSelectedFiles(job(), observer);

        QCOMPARE(result.errors.size(), 1);
        // 1000 + 20000 + 300 + 4. The missing file moves the count from 21000 to 21300 like the
        // others.
        const qint64 total = 21304;
        QCOMPARE(reports, (QList<std::pair<qint64, qint64>>{
                              {0, total}, {1000, total}, {21000, total}, {21300, total}, {total, total}}));
        // Each file's bytes come after it started, not before.
        QCOMPARE(startedWhenReported, (QList<qsizetype>{0, 1, 2, 3, 4}));
    }

    void aStopEndsTheRunAfterTheFileInFlight() {
        for (int i = 0; i < 5; ++i)
            add(u"f"_s + QString::number(i) + u".jpg"_s);
        std::atomic_bool stop = false;
        RunObserver observer;
        observer.progress = [&](const QString&, qsizetype processed, qsizetype) {
            // The flag is set while the second file is starting. That file is still placed, and
            // f2.jpg is not begun.
            if (processed == 2)
                stop = true;
        };
        job().moveOption = MoveOption::move;
        job().deleteEmptyFolders = true;

        const RunResult result = organizeSelectedFiles(job(), observer, stop);

        QVERIFY(result.stopped);
        // After a stop the total is the number of files handled, 2, and not the 5 that were
        // selected.
        QCOMPARE(result.total, 2);
        QCOMPARE(relativeTargets(result.placements, m_destination), u"2024/05/17/f0.jpg | 2024/05/17/f1.jpg"_s);
        QCOMPARE(entriesUnder(m_origin), (QSet<QString>{u"f2.jpg"_s, u"f3.jpg"_s, u"f4.jpg"_s}));
    }

    void theThreadedRunReportsOnItsOwnersThread() {
        // Every file is named photo.jpg and has the same date, so the day folder fills up to
        // photo(299).jpg and the counters are used heavily.
        const int count = 300;
        for (int i = 0; i < count; ++i)
            add(u"d"_s + QString::number(i % 7) + u"/photo.jpg"_s, QByteArray::number(i));
        const FileRecordPtr gone = add(u"gone.jpg"_s);
        QVERIFY(QFile::remove(gone->path()));

        OrganizeRun run(job());
        // The spies are connected before the start, so that no signal is missed.
        QSignalSpy progress(&run, &OrganizeRun::progressChanged);
        QSignalSpy failures(&run, &OrganizeRun::failed);
        QSignalSpy finished(&run, &OrganizeRun::finished);
        QThread* const owner = QThread::currentThread();
        bool elsewhere = false;
        connect(&run, &OrganizeRun::progressChanged, this,
                [&] { elsewhere = elsewhere || QThread::currentThread() != owner; });
        run.start();
        run.start(); // a second start does nothing
        // wait() runs the event loop, through which the signals reach this thread. It gives up
        // after 60 seconds.
        QVERIFY(finished.wait(60000));

        QVERIFY(!elsewhere);
        QVERIFY(!run.isRunning());
        QCOMPARE(finished.size(), 1);
        const auto result = finished.first().first().value<RunResult>();
        QCOMPARE(result.total, count + 1);
        QCOMPARE(result.placements.size(), count);
        QCOMPARE(result.errors.size(), 1);
        // The number of progress signals is not fixed, so only the last one is checked; it must
        // show the finished run.
        QVERIFY(progress.size() >= 1);
        const auto last = progress.last().first().value<RunProgress>();
        QCOMPARE(last.processed, count + 1);
        QCOMPARE(last.total, count + 1);
        // gone.jpg is last in the catalogue. Its target stays the current path although it was
        // never placed.
        QCOMPARE(last.currentPath, m_destination + u"/2024/05/17/gone.jpg"_s);
        QCOMPARE(last.errors, result.errors);
        QCOMPARE(last.bytesTotal, sizeOfSelectedFiles());
        // The missing file counts with its recorded size, so the bytes reach their total in spite
        // of the failure.
        QCOMPARE(last.bytesDone, last.bytesTotal);
        QCOMPARE(run.progress().processed, count + 1);
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first().value<FileFailure>(), result.errors.first());
        // One entry per placed file: no name was used twice, and neither a staging file nor a
        // marker is left.
        QCOMPARE(entriesUnder(m_destination + u"/2024/05/17"_s).size(), count);
    }

    void aThreadedRunStopsAfterTheFileInFlight() {
        for (int i = 0; i < 10; ++i)
            add(u"f"_s + QString::number(i) + u".jpg"_s, QByteArray(100000, char('a' + i)));
        OrganizeRun run(job());
        // The hook is called as a file starts, so the stop is requested while the third file is in
        // flight. That file is finished and the fourth is not begun.
        run.setFileStartedHook([&run](qsizetype processed) {
            if (processed == 3)
                run.requestStop();
        });
        QSignalSpy finished(&run, &OrganizeRun::finished);
        QSignalSpy progress(&run, &OrganizeRun::progressChanged);
        run.start();
        QVERIFY(finished.wait(60000));

        const auto result = finished.first().first().value<RunResult>();
        QVERIFY(result.stopped);
        QCOMPARE(result.total, 3);
        QCOMPARE(result.placements.size(), 3);
        // The last progress agrees with the result: it stops at 3 and does not jump to 10.
        QCOMPARE(progress.last().first().value<RunProgress>().processed, 3);
        // Each file that started is whole; nothing else was written.
        const QString day = m_destination + u"/2024/05/17"_s;
        QCOMPARE(entriesUnder(day), (QSet<QString>{u"f0.jpg"_s, u"f1.jpg"_s, u"f2.jpg"_s}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(readFile(day + u"/f"_s + QString::number(i) + u".jpg"_s), QByteArray(100000, char('a' + i)));
    }

    void destroyingARunningRunDoesNotWaitForIt() {
        for (int i = 0; i < 50; ++i)
            add(u"f"_s + QString::number(i) + u".jpg"_s);
        // Held by a pointer, so that the test can destroy it while its worker is still busy.
        auto run = std::make_unique<OrganizeRun>(job());
        // The first file holds the worker until after the run is destroyed: a destructor that waited
        // for the worker would never return.
        QSemaphore firstStarted;
        // Keeps the worker inside the hook until the test lets it go.
        QSemaphore goOn;
        run->setFileStartedHook([&](qsizetype processed) {
            if (processed == 1) {
                firstStarted.release();
                goOn.acquire();
            }
        });
        run->start();
        // Makes sure the worker is inside the first file before the run is destroyed. Without this
        // the run could go before it had begun.
        QVERIFY(firstStarted.tryAcquire(1, 60000));
        run.reset();
        // Only now can the worker go on. It has to be joined before this function ends, because
        // the hook uses the semaphores and the files lie in the test's folders.
        goOn.release();
        // The program waits for it as it exits.
        QCOMPARE(OrganizeRun::finishedRunsJoined(), 1);
        // The first call joined the one worker that was left, so a second call finds none.
        QCOMPARE(OrganizeRun::finishedRunsJoined(), 0);

        // At least the file in flight was placed, whatever was placed is whole, and no staged copy
        // was left behind anywhere.
        const QString day = m_destination + u"/2024/05/17"_s;
        // How many files were placed depends on timing, so the checks cover the first file and
        // whatever else is there.
        const QSet<QString> placed = entriesUnder(day);
        QVERIFY(!placed.isEmpty());
        QVERIFY(placed.contains(u"f0.jpg"_s));
        for (const QString& entry : placed)
            QCOMPARE(readFile(day + u'/' + entry), QByteArray("content"));
        // Looks through the whole test root, as a staged copy or a marker could also have been
        // left in the origin.
        for (const QString& entry : entriesUnder(m_root))
            QVERIFY2(!QFileInfo(entry).fileName().startsWith(u".plivra-"_s), qPrintable(entry));
    }

    // ---- What a run takes and what it leaves where it is

    // A FIFO, a socket or a device where the catalogue (made earlier) saw a file is never opened:
    // reading one blocks, never ends, or takes the device's contents.
    void specialFilesAreNeverOpened_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<QString>("kind");
        // Two options and four kinds give eight rows, each named after both.
        for (const MoveOption option : {MoveOption::copy, MoveOption::move}) {
            for (const QString& kind : {u"FIFO"_s, u"socket"_s, u"character device"_s, u"block device"_s})
                QTest::addRow("%s, %s", qPrintable(toString(option)), qPrintable(kind)) << option << kind;
        }
    }

    void specialFilesAreNeverOpened() {
        QFETCH(MoveOption, option);
        QFETCH(QString, kind);
        const FileRecordPtr record = add(u"sub/special.jpg"_s);
        const FileRecordPtr fine = add(u"fine.jpg"_s);
        const QByteArray path = native(record->path());
        // The record stays as it was for a regular file. Only the entry on the disk is replaced by
        // a special one.
        QCOMPARE(::unlink(path.constData()), 0);
        // Kept for the check after the run that the entry still has its type.
        mode_t type = S_IFIFO;
        if (kind == u"FIFO"_s) {
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        } else if (kind == u"socket"_s) {
            type = S_IFSOCK;
            const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The path must be shorter than sun_path, not just as long: the address starts zeroed,
            // and one zero has to remain as the end of the string.
            QVERIFY(size_t(path.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            // Binding is what creates the socket's entry in the folder.
            QCOMPARE(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        } else {
            if (::geteuid() != 0)
                QSKIP("making a device node needs root");
            type = kind == u"block device"_s ? S_IFBLK : S_IFCHR;
            const dev_t device = kind == u"block device"_s ? makedev(7, 0) : makedev(1, 3);
            if (::mknod(path.constData(), type | 0644, device) != 0)
                QSKIP("this file system refuses device nodes");
        }
        job().moveOption = option;

        // The plan is made before the run and must leave out the special file as well, or it would
        // promise a placement that does not happen.
        const QList<Placement> plan = planSelectedFiles(job());
        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(failureTexts(result),
                 QStringList{u"Not placed: the entry is not a regular file, path = '%1'"_s.arg(record->path())});
        QCOMPARE(result.placements.size(), 1);
        QCOMPARE(result.placements.first().source, fine->path());
        QCOMPARE(plan, result.placements);
        // The entry is still there with its type, so a move did not rename it away either.
        QCOMPARE(status(record->path()).st_mode & S_IFMT, type);
        QCOMPARE(entriesUnder(m_destination),
                 (QSet<QString>{u"2024/"_s, u"2024/05/"_s, u"2024/05/17/"_s, u"2024/05/17/fine.jpg"_s}));

        // Should one take a file's place between that test and the copy, the copy still refuses it.
        int error = 0;
        // Starts with the value that is not expected, so the check below proves that start() set
        // it to `source`.
        PendingCopy::Stage stage = PendingCopy::Stage::target;
        QVERIFY(!PendingCopy::start(record->path(), m_destination, error, stage));
        QCOMPARE(stage, PendingCopy::Stage::source);
        // A FIFO or a device opens and is refused (EINVAL); a socket does not even open (ENXIO).
        QVERIFY2(error == EINVAL || error == ENXIO, qPrintable(QString::number(error)));
    }

    // A move never takes what lies outside the origin's own tree or in the destination, and never
    // leaves a link dangling; such files stay and fail with the reason. Every file keeps its content.
    void aMoveStaysInsideTheOrigin_data() {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QStringList>("placed");
        QTest::newRow("a link to a folder outside")
            << u"outside"_s
            << QStringList{u"Not moved: the file lies outside the origin folder, path = 'origin/out/x.jpg'"_s}
            << QStringList{u"origin/own.jpg -> destination/2024/05/17/own.jpg"_s};
        // origin/up leads to the folder above the origin, so the scan also finds beside.jpg and
        // the destination's files. own.jpg is already placed there, which gives the moved file the
        // counter (1).
        QTest::newRow("a link to an ancestor")
            << u"ancestor"_s
            << QStringList{u"Not moved: the file lies outside the origin folder, path = 'origin/up/beside.jpg'"_s,
                           u"Not moved: the file lies outside the origin folder, path = 'origin/up/destination/2024/05/17/own.jpg'"_s}
            << QStringList{u"origin/own.jpg -> destination/2024/05/17/own(1).jpg"_s};
        // Moving a.jpg would leave l.jpg pointing nowhere, and moving l.jpg would change where its
        // relative target leads, so both stay.
        QTest::newRow("a link to a file inside")
            << u"file link"_s
            << QStringList{u"Not moved: a symbolic link in the origin folder points to the file, path = 'origin/a.jpg'"_s,
                           u"Not moved: the file is a symbolic link, path = 'origin/l.jpg'"_s}
            << QStringList{u"origin/own.jpg -> destination/2024/05/17/own.jpg"_s};
        // The placed file was scanned under the link's name, 0-sorted. The run has to see that
        // this is the destination itself, although the paths differ.
        QTest::newRow("a destination inside the origin")
            << u"inside"_s
            << QStringList{u"Not moved: the file lies in the destination folder, path = 'origin/0-sorted/2024/05/17/own.jpg'"_s}
            << QStringList{u"origin/own.jpg -> origin/sorted/2024/05/17/own(1).jpg"_s};
    }

    void aMoveStaysInsideTheOrigin() {
        QFETCH(QString, tree);
        QFETCH(QStringList, reasons);
        QFETCH(QStringList, placed);
        // Present in every tree and always movable, so each row also shows that the refused files
        // do not stop the run.
        QVERIFY(writeFile(m_origin + u"/own.jpg"_s, "own"));
        setTimes(m_origin + u"/own.jpg"_s, may17, may17);
        if (tree == u"outside"_s) {
            QVERIFY(writeFile(m_root + u"/outside/x.jpg"_s, "x"));
            QVERIFY(QFile::link(m_root + u"/outside"_s, m_origin + u"/out"_s));
        } else if (tree == u"ancestor"_s) {
            QVERIFY(writeFile(m_root + u"/beside.jpg"_s, "beside"));
            QVERIFY(writeFile(m_destination + u"/2024/05/17/own.jpg"_s, "placed earlier"));
            // The link's target is relative to its own folder, so ".." leads from the origin to
            // the test root.
            QVERIFY(QFile::link(u".."_s, m_origin + u"/up"_s));
        } else if (tree == u"file link"_s) {
            QVERIFY(writeFile(m_origin + u"/a.jpg"_s, "a"));
            QVERIFY(QFile::link(u"a.jpg"_s, m_origin + u"/l.jpg"_s));
        } else {
            m_destination = m_origin + u"/sorted"_s;
            job().destinationPath = m_destination;
            QVERIFY(writeFile(m_destination + u"/2024/05/17/own.jpg"_s, "placed earlier"));
            // The destination under a second name, which the scan of a wizard that knew the
            // destination would leave out too; here the catalogue was made before it was chosen.
            QVERIFY(QFile::link(u"sorted"_s, m_origin + u"/0-sorted"_s));
            QVERIFY(QDir().mkpath(m_origin + u"/emptied"_s));
        }
        // Scanned without a destination, so the files behind the links and in the destination are
        // in the catalogue and the run itself has to refuse them.
        job().filesByExtension = scannedCatalogue(m_origin, std::nullopt);
        job().moveOption = MoveOption::move;
        job().deleteEmptyFolders = true;
        // Covers the whole test root, so a change to a file outside the origin would be noticed.
        const QMap<QString, QByteArray> before = contentsUnder(m_root);

        const QList<Placement> plan = planSelectedFiles(job());
        const RunResult result = organizeSelectedFiles(job());

        QStringList texts = failureTexts(result);
        // The root differs from run to run; without it the texts can be compared with the rows.
        texts.replaceInStrings(m_root + u'/', QString());
        QCOMPARE(texts, reasons);
        QStringList moves;
        for (const Placement& placement : result.placements)
            moves.append(QDir(m_root).relativeFilePath(placement.source) + u" -> "_s +
                         QDir(m_root).relativeFilePath(placement.target));
        QCOMPARE(moves, placed);
        QCOMPARE(plan, result.placements);

        // Every file is still there once, with its content; only the moved ones changed place.
        QMap<QString, QByteArray> expected = before;
        // take() removes the content under the old path and hands it over to the new one. What
        // remains must match the disk exactly, so a lost, doubled or changed file fails.
        for (const Placement& placement : result.placements)
            expected.insert(QDir(m_root).relativeFilePath(placement.target),
                            expected.take(QDir(m_root).relativeFilePath(placement.source)));
        QCOMPARE(contentsUnder(m_root), expected);
        // No link leads nowhere, and the destination stays.
        for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry) {
            // contentsUnder() marks links this way. exists() follows a link, so it is false for
            // one that leads nowhere.
            if (entry->startsWith("-> "))
                QVERIFY2(QFileInfo(m_root + u'/' + entry.key()).exists(), qPrintable(entry.key()));
        }
        QVERIFY(QFileInfo(m_destination).isDir());
        // emptied/ held nothing from the start. The destination lies inside the origin, too, but
        // must not be cleaned away.
        if (tree == u"inside"_s)
            QCOMPARE(result.removedFolders, QStringList{m_origin + u"/emptied"_s});
    }

    // A copy takes what the links lead to, as before.
    void aCopyStillFollowsLinks() {
        QVERIFY(writeFile(m_root + u"/outside/x.jpg"_s, "x"));
        setTimes(m_root + u"/outside/x.jpg"_s, may17, may17);
        QVERIFY(QFile::link(m_root + u"/outside"_s, m_origin + u"/out"_s));
        // A link through a link: l.jpg leads to out/x.jpg, and out leads to the folder outside.
        QVERIFY(QFile::link(u"out/x.jpg"_s, m_origin + u"/l.jpg"_s));
        job().filesByExtension = scannedCatalogue(m_origin, m_destination);

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY2(result.errors.isEmpty(), qPrintable(failureTexts(result).join(u'\n')));
        // The same file is reached by two names and copied under both, because each is an entry of
        // the catalogue.
        QCOMPARE(relativeTargets(result.placements, m_destination), u"2024/05/17/l.jpg | 2024/05/17/x.jpg"_s);
        QCOMPARE(readFile(m_destination + u"/2024/05/17/l.jpg"_s), QByteArray("x"));
        QCOMPARE(readFile(m_root + u"/outside/x.jpg"_s), QByteArray("x"));
    }

    // With the destination inside the origin, or the origin itself, the files already in place are
    // left alone: a second move changes nothing, and a second copy copies the origin's own files
    // once more, as into any destination, without copying or renaming the copies of the first.
    void runningTwice_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("move, destination inside") << MoveOption::move << false;
        QTest::newRow("move, destination is the origin") << MoveOption::move << true;
        QTest::newRow("copy, destination inside") << MoveOption::copy << false;
        QTest::newRow("copy, destination is the origin") << MoveOption::copy << true;
    }

    void runningTwice() {
        QFETCH(MoveOption, option);
        QFETCH(bool, sameFolder);
        // With sameFolder the date folders are made directly in the origin, so the next scan finds
        // the files placed there.
        m_destination = sameFolder ? m_origin : m_origin + u"/sorted"_s;
        QVERIFY(QDir().mkpath(m_destination));
        const QStringList originals{u"a.jpg"_s, u"sub/b.jpg"_s, u"c.png"_s};
        for (const QString& name : originals) {
            QVERIFY(writeFile(m_origin + u'/' + name, name.toUtf8()));
            // Both times are set to the same day, two files in May and one in June, so the files
            // spread over two date folders.
            setTimes(m_origin + u'/' + name, name == u"c.png"_s ? june2 : may17, name == u"c.png"_s ? june2 : may17);
        }
        // Each call builds a new manager and scans again, so nothing remembered from the first run
        // can help the second; only the disk connects them.
        const auto runOnce = [&]() -> RunResult {
            FileManager manager(nullptr, nullptr);
            manager.originPath = m_origin;
            manager.destinationPath = m_destination;
            manager.moveOption = option;
            manager.deleteEmptyFolders = true;
            manager.filesByExtension = scannedCatalogue(m_origin, m_destination);
            const QList<Placement> plan = planSelectedFiles(manager);
            RunResult result = organizeSelectedFiles(manager);
            // QCOMPARE leaves its function with a plain return, which a lambda that returns a
            // RunResult cannot have. The inner lambda gives it a function without a value.
            [&] { QCOMPARE(plan, result.placements); }();
            return result;
        };

        const RunResult first = runOnce();
        QVERIFY2(first.errors.isEmpty(), qPrintable(failureTexts(first).join(u'\n')));
        QCOMPARE(first.placements.size(), 3);
        // Taken before the second run, so that the changes of that run alone can be told apart.
        const QMap<QString, QByteArray> afterFirst = contentsUnder(m_root);

        const RunResult second = runOnce();
        QVERIFY2(second.errors.isEmpty(), qPrintable(failureTexts(second).join(u'\n')));
        const QMap<QString, QByteArray> afterSecond = contentsUnder(m_root);
        if (option == MoveOption::move) {
            QCOMPARE(afterSecond, afterFirst);
            // Inside, the destination is not the origin's: nothing is left to take. As the origin
            // itself, every file is already where it belongs.
            QCOMPARE(second.placements.size(), sameFolder ? 3 : 0);
            // A file that is already in its place is reported as a placement onto itself, not as a
            // failure, and keeps its name without a counter.
            for (const Placement& placement : second.placements)
                QCOMPARE(placement.target, placement.source);
            return;
        }
        // Every copy of the first run is as it was, and each original got exactly one more copy.
        for (auto entry = afterFirst.cbegin(); entry != afterFirst.cend(); ++entry)
            QCOMPARE(afterSecond.value(entry.key()), entry.value());
        // The three originals and the three copies make six entries after the first run and nine
        // after the second.
        QCOMPARE(afterSecond.size(), afterFirst.size() + originals.size());
        QStringList copied;
        for (const Placement& placement : second.placements) {
            // When the destination is the origin, the second scan also lists the first run's
            // copies. They stay where they are and are left out here.
            if (placement.target != placement.source)
                copied.append(QDir(m_origin).relativeFilePath(placement.source));
        }
        // The catalogue goes by extension, so the list is sorted to compare it whatever the order.
        copied.sort();
        QCOMPARE(copied, (QStringList{u"a.jpg"_s, u"c.png"_s, u"sub/b.jpg"_s}));
    }

    // A time that no date folder can be named after fails its file with the reason; nothing wraps.
    void aDateWithoutFoldersFailsTheFile_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    void aDateWithoutFoldersFailsTheFile() {
        QFETCH(MoveOption, option);
        const FileRecordPtr far = add(u"far.jpg"_s, "far");
        // The year has five digits and does not fit a folder name of four. `created` has to be as
        // late as `modified`, since the change time places a file whose modification time is
        // later.
        far->modified = QDateTime(QDate(10000, 1, 1), QTime(12, 0));
        far->created = far->modified;
        const FileRecordPtr fine = add(u"fine.jpg"_s, "fine");
        job().moveOption = option;

        const QList<Placement> plan = planSelectedFiles(job());
        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(failureTexts(result),
                 QStringList{u"The file's date cannot be used for a folder, path = '%1'"_s.arg(far->path())});
        QCOMPARE(result.errors.first().source, far->path());
        QCOMPARE(relativeTargets(result.placements, m_destination), u"2024/05/17/fine.jpg"_s);
        // Both leave the file out: the plan does not promise a target for it.
        QCOMPARE(plan, result.placements);
        QCOMPARE(readFile(far->path()), QByteArray("far"));
        // An empty path is how validPathname() says that no target can be named.
        QVERIFY(job().validPathname(*far).isEmpty());
    }

    // A modification time of 2^63-1 seconds is later than the status change, which then places the
    // file; it never wraps around to 1969.
    void theLatestTimeDoesNotWrap() {
        const QString disk = m_root + u"/tmpfs"_s;
        if (!mountSmallDisk(disk, "1m"))
            QSKIP("cannot mount a tmpfs here (ext4 ends in the year 2446)");
        m_origin = disk;
        job().originPath = disk;
        QVERIFY(writeFile(disk + u"/far.jpg"_s, "far"));
        const timespec latest = seconds(std::numeric_limits<qint64>::max());
        // The time is read back because a file system may store a nearer limit without reporting
        // an error.
        if (!setTimes(disk + u"/far.jpg"_s, latest, latest) ||
            status(disk + u"/far.jpg"_s).st_mtim.tv_sec != latest.tv_sec)
            QSKIP("this file system does not keep the time 2^63-1 s");
        job().filesByExtension = scannedCatalogue(disk, m_destination);
        const FileRecordPtr record = job().getSelectedFiles().value(0);
        QVERIFY(record);
        // Converted wrongly, so large a value would turn up in the past.
        QVERIFY(record->modified > QDateTime::currentDateTime());

        const RunResult result = organizeSelectedFiles(job());

        QVERIFY2(result.errors.isEmpty(), qPrintable(failureTexts(result).join(u'\n')));
        // setTimes() has just changed the status, so this is the day of the test. It is read from
        // the record and not from the clock, so midnight during the test does no harm.
        const QDate changed = record->created.date();
        QCOMPARE(result.placements.first().target,
                 m_destination + QDate(changed).toString(u"/yyyy/MM/dd/"_s) + u"far.jpg"_s);
    }

    // A tree where names collide with each other, with numbered names already in the destination
    // and, for a move into the origin itself, with files that the run moves out of their own folder.
    void buildCollidingTree(FileManager& manager, const QString& root, bool destinationInsideOrigin) {
        // The calls in the loop decide the order of the catalogue and so which file gets which
        // counter. Tests that build the tree twice rely on getting the same one.
        const QString origin = root + u"/origin"_s;
        const QString destination = destinationInsideOrigin ? origin + u"/sorted"_s : root + u"/destination"_s;
        manager.originPath = origin;
        manager.destinationPath = destination;
        const QString day = destination + u"/2024/05/17/"_s;
        // Counter 2 is left free between 1 and 3, so the first photo has to fill that gap and the
        // next one to skip over 3.
        for (const QString& name : {u"photo.jpg"_s, u"photo(1).jpg"_s, u"photo(3).jpg"_s, u"README"_s})
            writeFile(day + name, "already there");
        if (destinationInsideOrigin) {
            // Scanned with the origin: it moves out of its own folder, freeing its name.
            addFile(manager, day + u"photo.jpg"_s, "in place", may17);
        }
        for (int i = 0; i < 40; ++i) {
            const QString folder = origin + u"/f"_s + QString::number(i % 6) + u"/n"_s + QString::number(i);
            addFile(manager, folder + u"/photo.jpg"_s, QByteArray::number(i), may17);
            // Every fifth folder gets a README without an extension, where a counter cannot go in
            // front of a dot. At odd multiples of 5 the name ends in a dot instead.
            if (i % 5 == 0)
                addFile(manager, folder + u"/README"_s + QString(i % 10 == 0 ? u""_s : u"."_s), "r", may17);
            // A name with two dots, in two date folders: 7, 21 and 35 go to May, and 0, 14 and 28
            // to June.
            if (i % 7 == 0)
                addFile(manager, folder + u"/archive.tar.gz"_s, "a", i % 2 ? may17 : june2);
            // Comes halfway through the run: in a move, photo(1).jpg leaves its name while
            // counters for photo.jpg are already in use.
            if (i == 20 && destinationInsideOrigin)
                addFile(manager, day + u"photo(1).jpg"_s, "also in place", may17);
            if (i == 30) // its own name is a counter name that earlier files of the run have taken
                addFile(manager, folder + u"/photo(5).jpg"_s, "named like a counter", may17);
        }
    }

    void oneAndTwoCopyWorkersGiveTheSameRun_data() {
        QTest::addColumn<bool>("verify");
        QTest::newRow("copy") << false;
        QTest::newRow("verified copy") << true;
    }

    // The copies made ahead on a second thread change nothing of what the run does: the same names
    // and counters, contents, times, failures in the same order and with the same reasons, progress.
    void oneAndTwoCopyWorkersGiveTheSameRun() {
        QFETCH(bool, verify);
        for (int i = 0; i < 120; ++i) {
            // Four files of each name in different folders, over two dates: counters in every folder.
            const QString name = u"photo"_s + QString::number(i % 30) + u".jpg"_s;
            // The folder is i / 30 and the name i % 30. As 30 is divisible by 3, the four files of
            // one name share a date: photo1.jpg comes from i = 1, 31, 61 and 91, all in May. The
            // sizes grow up to about 11 KB, so the copies take different times.
            add(u"f"_s + QString::number(i / 30) + u'/' + name,
                "content " + QByteArray::number(i) + QByteArray(i * 97, 'x'), i % 3 == 0 ? june2 : may17);
        }
        // The last four files each disturb the run in another way, after the counters have been
        // used. A second worker must report them in the same order.
        const FileRecordPtr gone = add(u"late/gone.jpg"_s);
        QVERIFY(QFile::remove(gone->path()));
        const FileRecordPtr fifo = add(u"late/pipe.jpg"_s);
        QCOMPARE(::unlink(native(fifo->path()).constData()), 0);
        QCOMPARE(::mkfifo(native(fifo->path()).constData(), 0644), 0);
        // Unreadable as any user but root; as root it is copied in both runs alike.
        const FileRecordPtr locked = add(u"late/locked.jpg"_s);
        QCOMPARE(::chmod(native(locked->path()).constData(), 0), 0);
        // A file whose date folder cannot be made: a file has the name of its year folder.
        add(u"late/old.jpg"_s, "old", localDate(2019, 3, 4));
        // Set on the job before runWith() copies it into a RunJob, so both runs get it.
        job().verifyCopies = verify;

        struct Outcome {
            QStringList placements;
            QStringList failures;
            QStringList progress;
            QMap<QString, QByteArray> contents;
            QMap<QString, QString> times;
            qsizetype total = 0;
        };
        // Runs the same job into a fresh destination with the given number of workers and gathers
        // what can be seen of it. It is always a copy, so the origin is the same for both calls.
        const auto runWith = [this](int workers, const QString& destination) {
            QDir().mkpath(destination + u"/2024/05/17"_s);
            writeFile(destination + u"/2024/05/17/photo1.jpg"_s, "there before");
            writeFile(destination + u"/2019"_s, "in the way");
            job().destinationPath = destination;
            // Made after the destination is set, as it is this copy that the run reads and whose
            // number of workers is changed.
            RunJob run = RunJob::of(job());
            run.copyWorkers = workers;
            Outcome outcome;
            RunObserver observer;
            // The two destinations differ in their paths, so these are replaced before anything is
            // compared. The text comes by value because replace() changes it in place.
            const auto relative = [&destination](QString text) { return text.replace(destination, u"<dest>"_s); };
            observer.progress = [&](const QString& path, qsizetype processed, qsizetype total) {
                outcome.progress.append(relative(path) + u' ' + QString::number(processed) + u'/' +
                                        QString::number(total));
            };
            const std::atomic_bool never = false;
            const RunResult result = organizeSelectedFiles(run, observer, never);
            for (const Placement& placement : result.placements)
                outcome.placements.append(placement.source + u" -> "_s + relative(placement.target));
            for (const QString& text : failureTexts(result))
                outcome.failures.append(relative(text));
            outcome.total = result.total;
            // The times before the contents: reading a copy may set its access time.
            QDirIterator files(destination, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString key = QDir(destination).relativeFilePath(files.next());
                // These files are made anew for each destination, so their times differ between
                // the two runs.
                if (key == u"2019"_s || key == u"2024/05/17/photo1.jpg"_s)
                    continue; // written by the test, not by the run
                struct stat status {};
                ::lstat(native(destination + u'/' + key).constData(), &status);
                // The access time can be compared because a copy gets it from the record's change
                // time, which is the same in both runs. The last part is the file's type and mode
                // in octal.
                outcome.times.insert(key, u"%1.%2 %3.%4 %5"_s.arg(status.st_mtim.tv_sec)
                                              .arg(status.st_mtim.tv_nsec)
                                              .arg(status.st_atim.tv_sec)
                                              .arg(status.st_atim.tv_nsec)
                                              .arg(status.st_mode, 0, 8));
            }
            outcome.contents = contentsUnder(destination);
            return outcome;
        };
        // One worker gives the run that the other is measured against.
        const Outcome one = runWith(1, m_root + u"/one"_s);
        const Outcome two = runWith(2, m_root + u"/two"_s);

        // 120 photos and the four special files.
        QCOMPARE(one.total, 124);
        QCOMPARE(two.total, one.total);
        QCOMPARE(two.placements, one.placements);
        QCOMPARE(two.failures, one.failures);
        QCOMPARE(two.progress, one.progress);
        QCOMPARE(two.contents, one.contents);
        // Compared one by one so that a failure names the file and both values. The sizes are
        // compared afterwards, to catch files that only the second run has.
        for (auto it = one.times.cbegin(); it != one.times.cend(); ++it)
            QVERIFY2(two.times.value(it.key()) == it.value(),
                     qPrintable(it.key() + u": "_s + two.times.value(it.key()) + u" against "_s + it.value()));
        QCOMPARE(two.times.size(), one.times.size());
        // The failures themselves: the vanished file, the FIFO, the date folder, and the unreadable
        // file where the test does not run as root.
        QCOMPARE(one.failures.size(), ::geteuid() == 0 ? 3 : 4);
        // photo1.jpg was taken before the run, so even the first file of that name has to get a
        // counter.
        QVERIFY(one.contents.contains(u"2024/05/17/photo1(1).jpg"_s));
        QCOMPARE(one.contents.value(u"2024/05/17/photo1.jpg"_s), QByteArray("there before"));
    }

    // Rows shared by two tests. Qt Test does not run a slot whose name ends in _data as a test of
    // its own.
    void cases_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("inside");
        QTest::newRow("copy") << MoveOption::copy << false;
        QTest::newRow("move") << MoveOption::move << false;
        QTest::newRow("move into the origin") << MoveOption::move << true;
    }

    void thePlanIsWhatTheRunDoes_data() { cases_data(); }

    // The plan has to work out every name without writing anything, including names that become
    // free only during the run. The colliding tree makes both happen.
    void thePlanIsWhatTheRunDoes() {
        QFETCH(MoveOption, option);
        QFETCH(bool, inside);
        buildCollidingTree(job(), m_root, inside);
        job().moveOption = option;
        const QSet<QString> before = entriesUnder(m_root);

        const QList<Placement> plan = planSelectedFiles(job());
        QCOMPARE(entriesUnder(m_root), before); // the plan touches nothing

        const RunResult result = organizeSelectedFiles(job());
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        // Compared as text first, because this prints the differing names. The comparison of the
        // lists below also covers the sources and dates.
        QCOMPARE(relativeTargets(plan, m_root), relativeTargets(result.placements, m_root));
        QCOMPARE(plan, result.placements);
    }

    void rememberedCountersGiveThePlainNames_data() { cases_data(); }

    void rememberedCountersGiveThePlainNames() {
        QFETCH(MoveOption, option);
        QFETCH(bool, inside);

        // The run, which remembers counters and folders.
        buildCollidingTree(job(), m_root + u"/remembered"_s, inside);
        // Set after the tree is built and before the run; the plain tree below is placed by the
        // same option.
        job().moveOption = option;
        const RunResult result = organizeSelectedFiles(job());
        QVERIFY(result.errors.isEmpty());

        // The same tree placed by testing every counter from 0 for each file.
        FileManager plain(nullptr, nullptr);
        // The same tree in another folder. Targets are later compared relative to each root, so
        // the two places do not matter.
        buildCollidingTree(plain, m_root + u"/plain"_s, inside);
        QList<Placement> placements;
        for (const FileRecordPtr& record : plain.getSelectedFiles()) {
            // Tests the names on the disk as it is now, so each file must be placed before the
            // next one asks. Otherwise two files would be given the same target.
            const QString target = plain.validPathname(*record);
            QVERIFY(!target.isEmpty());
            if (option == MoveOption::copy)
                QVERIFY(QFile::copy(record->path(), target));
            else
                QCOMPARE(renameNoReplace(record->path(), target), 0);
            // The date is left out, as only the targets are compared.
            placements.append(Placement{record->path(), target});
        }

        QCOMPARE(relativeTargets(result.placements, m_root + u"/remembered"_s),
                 relativeTargets(placements, m_root + u"/plain"_s));
        // Shows that the gap at counter 2 was really used; without it the comparison could pass on
        // a tree without collisions.
        QVERIFY(relativeTargets(placements, m_root + u"/plain"_s).contains(u"photo(2).jpg"_s));
    }
};

// Runs without a GUI but with an application object, whose event loop the threaded tests need for
// their signals.
QTEST_GUILESS_MAIN(TestOrganizeRun)
#include "test_organize_run.moc"
