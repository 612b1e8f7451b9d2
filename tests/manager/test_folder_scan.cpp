/*
 * Runs the folder scan and the listing against real folder trees built in a temporary folder, then
 * compares catalogues, entries and errors with what the tree should give. The first tests call
 * scanFolder() and listFolderFiles() directly, while the later ones go through FileManager, whose
 * answers arrive through the event loop, so those tests run events before they check. One
 * temporary folder is shared by the tests and emptied after each. Checks on unreadable folders do
 * their work in a child process without root's rights, because root can read every folder, and the
 * result comes back as bytes through a pipe.
 */
#include "file_manager.h"
#include "files/native_path.h"
#include "files/system_error.h"
#include "files/unique_fd.h"
#include "os_identity.h"
#include "scan/folder_scan.h"
#include "scripted_folder_picker.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <limits>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Stores `target` in the link exactly as given, so a relative target such as "real.jpg" is
// resolved from the folder that holds the link, not from the current folder. A failed check marks
// the running test as failed, but it returns only from this helper.
void makeLink(const QString& target, const QString& link) {
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0,
             qPrintable(link));
}

// The catalogue's paths in run order, relative to `root`.
QStringList relativePaths(const FilesByExtension& catalogue, const QString& root) {
    // `root` must come without a trailing separator: the cut removes its length plus one
    // character. With root "/tmp/x", the path "/tmp/x/a/y.txt" becomes "a/y.txt". The outer loop
    // follows the order of the catalogue's keys, so the result shows the order of the groups as
    // well as the order inside each group.
    QStringList paths;
    for (const QString& extension : catalogue.keys()) {
        for (const FileRecordPtr& record : catalogue.value(extension)->files)
            paths.append(record->path().mid(root.size() + 1));
    }
    return paths;
}

// A failed scan gives a warning and an empty catalogue. An empty result therefore doesn't tell a
// failure from a tree without files, and a test that expects emptiness or an error has to call
// scanFolder() and look at the variant itself.
FilesByExtension scanned(const QString& root) {
    ScanResult result = scanFolder(root);
    if (auto* error = std::get_if<ScanError>(&result)) {
        qWarning() << error->message;
        return {};
    }
    // The move lets std::get hand out the catalogue as an rvalue, so it is moved out of the local
    // variant instead of copied.
    return std::get<FilesByExtension>(std::move(result));
}

// Flattens the groups in key order, so at(0) is the first file of the first group. It is empty
// after a failed scan, so a caller that uses at(0) relies on at least one file being found.
QList<FileRecordPtr> allRecords(const FilesByExtension& catalogue) {
    QList<FileRecordPtr> records;
    for (const QString& extension : catalogue.keys())
        records.append(catalogue.value(extension)->files);
    return records;
}

// The division drops the part below a millisecond instead of rounding: 123456789 ns count as 123
// ms.
qint64 msecsOf(const timespec& time) {
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// An empty file of the name `name` (any bytes) in the folder `folder`.
bool makeFile(const QByteArray& folder, const QByteArray& name) {
    // O_EXCL makes a name that already exists an error, so a test that generates the same name
    // twice fails here instead of silently ending up with fewer files.
    const UniqueFd file(
        ::open(QByteArray(folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    return file.isValid();
}

// Everything a scan and a listing of `root` give, as lines of text: the groups and their records in
// order with sizes, times, offsets and links, the listing's entries, and any error with its text.
QByteArray describedScan(const QString& root, const std::optional<QString>& leftOut, ScanThreads threads) {
    // Plain text serves two needs: two scans can be compared as one value, and the result can
    // cross the pipe from the child process in unprivileged(), where records in memory could not.
    QStringList lines;
    const ScanResult result = scanFolder(root, leftOut, threads);
    if (const auto* error = std::get_if<ScanError>(&result)) {
        // The label, the path, the code and the message become separate lines, so a failed scan
        // starts with "scan error", a line break and the path. oneAndTwoThreadsScanAlike() checks
        // for that beginning.
        lines << u"scan error"_s << error->path << QString::number(error->errorCode) << error->message;
    } else {
        const auto& catalogue = std::get<FilesByExtension>(result);
        for (const QString& extension : catalogue.keys()) {
            const ExtensionGroupPtr group = catalogue.value(extension);
            lines << QStringList{u"group"_s, extension, QString::number(group->totalFiles),
                                 QString::number(group->totalSize)}
                         .join(u' ');
            for (const FileRecordPtr& record : group->files) {
                // The fields are parted by one space, with the path first and the size second. A
                // test can thus search for a path with its size, as in "/tree/file-link.jpg 10 ".
                lines << QStringList{record->path(),
                                     QString::number(record->size),
                                     QString::number(record->modified.toMSecsSinceEpoch()),
                                     QString::number(record->modified.offsetFromUtc()),
                                     QString::number(record->created.toMSecsSinceEpoch()),
                                     QString::number(record->created.offsetFromUtc()),
                                     record->isLink ? u"link"_s : u"own"_s,
                                     record->extension()}
                             .join(u' ');
            }
        }
    }
    // The listing is made even after a failed scan, so its error is compared too. It isn't given
    // `leftOut`: files in a left-out folder are missing from the groups above but still appear
    // here.
    const FolderFiles listing = listFolderFiles(root, threads);
    if (const auto* error = std::get_if<ScanError>(&listing)) {
        lines << u"listing error"_s << error->path << QString::number(error->errorCode) << error->message;
    } else {
        for (const FolderEntry& entry : std::get<QList<FolderEntry>>(listing)) {
            lines << QStringList{entry.path, QString::number(entry.size), QString::number(entry.modifiedMSecs),
                                 QString::number(entry.createdMSecs)}
                         .join(u' ');
        }
    }
    // Names that are not UTF-8 keep their bytes.
    return nativePath(lines.join(u'\n'));
}

} // namespace

// Qt Test calls each private slot as a test, once for every row of the slot of the same name
// ending in _data, with init() before and cleanup() after each call. Tests may therefore leave
// files behind in m_dir, but must undo what a plain recursive removal can't handle, such as
// mounts, locked folders and names Qt can't express.
class TestFolderScan final : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void cleanup() {
        // Each test starts from an empty folder.
        QDir(m_dir.path()).removeRecursively();
        // removeRecursively() removes the folder itself along with its contents, so it has to be
        // made again under the same path for the next test.
        QDir().mkpath(m_dir.path());
    }

    void folderWithoutFilesGivesEmptyCatalogue_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("no entries") << QStringList();
        QTest::newRow("only empty sub-folders") << QStringList{u"a"_s, u"a/b/c"_s, u"d.e"_s};
    }

    void folderWithoutFilesGivesEmptyCatalogue() {
        QFETCH(QStringList, folders);
        for (const QString& folder : folders)
            QVERIFY(QDir(m_dir.path()).mkpath(folder));
        // The variant is checked directly because scanned() would also give an empty catalogue for
        // a failed scan, and this test would then pass on an error.
        ScanResult result = scanFolder(m_dir.path());
        QVERIFY(std::holds_alternative<FilesByExtension>(result));
        QVERIFY(std::get<FilesByExtension>(result).isEmpty());
    }

    void catalogueOrderAndGroups() {
        const QString root = m_dir.path();
        // Made out of order on purpose; the catalogue follows byte order of names, depth first.
        QVERIFY(writeFile(root + u"/c.JPG", "12345"));
        QVERIFY(writeFile(root + u"/b.txt", "1"));
        QVERIFY(writeFile(root + u"/a/y.txt", "12"));
        QVERIFY(writeFile(root + u"/a/x.jpg", "123"));
        QVERIFY(writeFile(root + u"/A.txt", "1234"));
        QVERIFY(writeFile(root + u"/a/deep/er/z.jpg", "123456"));

        const FilesByExtension catalogue = scanned(root);
        // Keys stand in the order in which the walk first meets them. 'A' sorts before 'a' in
        // bytes, so A.txt brings "txt" first, a/deep/er/z.jpg then brings "jpg", and c.JPG comes
        // last. "jpg" and "JPG" stay separate groups because case counts.
        QCOMPARE(catalogue.keys(), (QList<QString>{u"txt"_s, u"jpg"_s, u"JPG"_s}));
        QCOMPARE(relativePaths(catalogue, root),
                 (QStringList{u"A.txt"_s, u"a/y.txt"_s, u"b.txt"_s, u"a/deep/er/z.jpg"_s, u"a/x.jpg"_s, u"c.JPG"_s}));

        const ExtensionGroupPtr txt = catalogue.value(u"txt"_s);
        QVERIFY(txt->selected);
        QCOMPARE(txt->totalFiles, 3);
        // The contents written above have different lengths, so the sum shows which files were
        // counted: A.txt has 4 bytes, a/y.txt has 2 and b.txt has 1.
        QCOMPARE(txt->totalSize, 4 + 2 + 1);
        QCOMPARE(catalogue.value(u"jpg"_s)->totalSize, 6 + 3);
        QCOMPARE(catalogue.value(u"JPG"_s)->totalFiles, 1);
        for (const FileRecordPtr& record : allRecords(catalogue)) {
            QVERIFY(record->selected);
            QCOMPARE(record->size, QFileInfo(record->path()).size());
        }
        QCOMPARE(catalogue.value(u"jpg"_s)->files.at(0)->name(), u"z.jpg"_s);

        // A second scan of the same tree gives the same order, in new records.
        const FilesByExtension again = scanned(root);
        QCOMPARE(again.keys(), catalogue.keys());
        QCOMPARE(relativePaths(again, root), relativePaths(catalogue, root));
        QVERIFY(again.value(u"txt"_s)->files.at(0) != txt->files.at(0));
    }

    void sameNamesInDifferentFoldersAreSeparateRecords() {
        const QString root = m_dir.path();
        QVERIFY(writeFile(root + u"/2019/x.txt", "a"));
        QVERIFY(writeFile(root + u"/2020/q/r/x.txt", "bb"));
        const FilesByExtension catalogue = scanned(root);
        const QList<FileRecordPtr> records = catalogue.value(u"txt"_s)->files;
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0)->name(), u"x.txt"_s);
        QCOMPARE(records.at(1)->name(), u"x.txt"_s);
        // "2019" sorts before "2020", so the second record is the one with two bytes. The size
        // proves that the records are two different files and not one file counted twice.
        QCOMPARE(records.at(1)->size, 2);
    }

    void extensionsAreCutFromTheWholePath() {
        const QString root = m_dir.path() + u"/plain";
        QVERIFY(writeFile(root + u"/readme"));
        QVERIFY(writeFile(root + u"/a.b/notes"));
        QVERIFY(writeFile(root + u"/.gitignore"));
        QVERIFY(writeFile(root + u"/archive.tar.gz"));
        const FilesByExtension catalogue = scanned(root);
        // The extension is whatever follows the last dot of the whole path, folders included.
        // "a.b/notes" gives "b/notes", and "readme" has no dot anywhere in its path, so the full
        // path becomes the key. That last key holds only while the temporary folder's own path has
        // no dot. The order is again by bytes: '.' sorts before letters, and "a.b" before
        // "archive" because '.' is less than 'r'.
        QCOMPARE(catalogue.keys(), (QList<QString>{u"gitignore"_s, u"b/notes"_s, u"gz"_s, root + u"/readme"}));
    }

    void listingMatchesCatalogue() {
        const QString root = m_dir.path();
        QVERIFY(writeFile(root + u"/b/one.png", "1"));
        QVERIFY(writeFile(root + u"/a.mov", "22"));
        FolderFiles listing = listFolderFiles(root);
        QVERIFY(std::holds_alternative<QList<FolderEntry>>(listing));
        const QList<FolderEntry> entries = std::get<QList<FolderEntry>>(listing);
        QCOMPARE(entries.size(), 2);
        // Entries come in the same byte order as the catalogue, although the files were made the
        // other way round, and they carry full paths.
        QCOMPARE(entries.at(0).path, root + u"/a.mov");
        QCOMPARE(entries.at(0).size, 2);
        QCOMPARE(entries.at(1).path, root + u"/b/one.png");
        QCOMPARE(entries.at(1).modifiedMSecs, QFileInfo(entries.at(1).path).lastModified().toMSecsSinceEpoch());
    }

    void rootWithTrailingSeparator() {
        QVERIFY(writeFile(m_dir.path() + u"/f.txt"));
        const FilesByExtension catalogue = scanned(m_dir.path() + u'/');
        // The separator at the end of the root must not be doubled in the record's path, since
        // later code compares and cuts paths as text.
        QCOMPARE(catalogue.value(u"txt"_s)->files.at(0)->path(), m_dir.path() + u"/f.txt");
    }

    void linksAreFollowed() {
        // The targets lie outside the scanned folder, so they can be reached only through the
        // links. This folder has to live until the scan is done, or the links would lead nowhere.
        QTemporaryDir outside;
        QVERIFY(writeFile(outside.path() + u"/target.bin", "0123456789"));
        QVERIFY(writeFile(outside.path() + u"/album/pic.jpg", "abc"));
        const QString root = m_dir.path();
        QVERIFY(writeFile(root + u"/own.txt"));
        makeLink(outside.path() + u"/target.bin", root + u"/file-link.bin");
        makeLink(outside.path() + u"/album", root + u"/folder-link");

        const FilesByExtension catalogue = scanned(root);
        // The paths go through the link's name and not the target's, while the sizes below are
        // those of the targets: 10 bytes and 3 bytes.
        QCOMPARE(relativePaths(catalogue, root),
                 (QStringList{u"file-link.bin"_s, u"folder-link/pic.jpg"_s, u"own.txt"_s}));
        QCOMPARE(catalogue.value(u"bin"_s)->files.at(0)->size, 10);
        QCOMPARE(catalogue.value(u"jpg"_s)->files.at(0)->size, 3);
    }

    void linkLoopsEndAndEachFolderIsListedOnce() {
        const QString root = m_dir.path();
        QVERIFY(writeFile(root + u"/a/inner.txt"));
        makeLink(u".."_s, root + u"/a/up");         // back to the root
        makeLink(root + u"/a", root + u"/b-again"); // the same folder under a second name
        makeLink(u"self"_s, root + u"/self");       // a link to itself can't be resolved: no file
        const FilesByExtension catalogue = scanned(root);
        QStringList paths = relativePaths(catalogue, root);
        paths.sort();
        // "a" sorts before "b-again", so the folder is met first under its own name and the second
        // name adds nothing. Walking it again would add "b-again/inner.txt", and following "up"
        // without end would add "a/up/a/inner.txt" and so on.
        QCOMPARE(paths, (QStringList{u"a/inner.txt"_s}));
    }

    // FIFOs, sockets, devices and links that lead nowhere are not files: the catalogue never holds
    // them, so no run opens them. A link to a regular file is one, and says that it is a link.
    void onlyRegularFilesAreFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("socket") << u"socket"_s;
        QTest::newRow("character device") << u"character device"_s;
        QTest::newRow("block device") << u"block device"_s;
        QTest::newRow("dangling link") << u"dangling link"_s;
        QTest::newRow("link to a FIFO") << u"link to a fifo"_s;
    }

    void onlyRegularFilesAreFiles() {
        QFETCH(QString, kind);
        const QString root = m_dir.path();
        QVERIFY(writeFile(root + u"/real.jpg"_s, "12"));
        makeLink(u"real.jpg"_s, root + u"/link.jpg"_s);
        // The special entry has the extension "jpg" too. If the scan took it for a file, it would
        // land in the group checked below and change its count.
        const QByteArray special = QFile::encodeName(root + u"/special.jpg"_s);
        if (kind == u"fifo"_s || kind == u"link to a fifo"_s) {
            // The pipe lies in its own folder for the link case, so that special.jpg can be a link
            // to it. It is then one more entry in the listing.
            const QByteArray fifo = QFile::encodeName(root + u"/sub/pipe"_s);
            QVERIFY(QDir().mkpath(root + u"/sub"_s));
            QCOMPARE(::mkfifo(kind == u"fifo"_s ? special.constData() : fifo.constData(), 0644), 0);
            if (kind != u"fifo"_s)
                makeLink(u"sub/pipe"_s, root + u"/special.jpg"_s);
        } else if (kind == u"socket"_s) {
            // bind() creates the entry in the file system, and the entry stays there after the
            // descriptor is closed, so the scan below still meets it.
            const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            QVERIFY(socket.isValid());
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The strict comparison leaves room for the terminating zero. The address was zeroed
            // when declared, so copying only the name's bytes leaves it terminated.
            QVERIFY(size_t(special.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, special.constData(), size_t(special.size()));
            QCOMPARE(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        } else if (kind == u"dangling link"_s) {
            makeLink(u"gone.jpg"_s, root + u"/special.jpg"_s);
        } else {
            if (::geteuid() != 0)
                QSKIP("making a device node needs root");
            const mode_t type = kind == u"block device"_s ? S_IFBLK : S_IFCHR;
            // The numbers of /dev/null, and of the first loop device.
            const dev_t device = kind == u"block device"_s ? makedev(7, 0) : makedev(1, 3);
            // Even root may be refused here, for example in a container or on some file systems,
            // so a refusal skips the row instead of failing it.
            if (::mknod(special.constData(), type | 0644, device) != 0)
                QSKIP(qPrintable(u"this file system refuses device nodes: "_s + systemErrorMessage(errno)));
        }

        const FilesByExtension catalogue = scanned(root);
        QCOMPARE(relativePaths(catalogue, root), (QStringList{u"link.jpg"_s, u"real.jpg"_s}));
        const ExtensionGroupPtr group = catalogue.value(u"jpg"_s);
        QCOMPARE(group->totalFiles, 2);
        // The link counts with the size of its target: 2 bytes for link.jpg and 2 for real.jpg.
        QCOMPARE(group->totalSize, 4);
        QVERIFY(group->files.at(0)->isLink);
        QVERIFY(!group->files.at(1)->isLink);
        // The listing still names every entry that is not a folder.
        const FolderFiles listing = listFolderFiles(root);
        QVERIFY(std::holds_alternative<QList<FolderEntry>>(listing));
        // Three entries are link.jpg, real.jpg and special.jpg. The row with a link to a FIFO has
        // sub/pipe as a fourth.
        QCOMPARE(std::get<QList<FolderEntry>>(listing).size(), kind == u"link to a fifo"_s ? 4 : 3);
    }

    // A destination inside the origin holds what earlier runs placed there: the scan leaves it out,
    // however the walk reaches it. A destination that is the origin itself leaves nothing out.
    void theDestinationInsideTheOriginIsLeftOut_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QStringList>("expected");
        // The row names the folder relative to the origin, and an empty string stands for the
        // origin itself.
        QTest::newRow("inside") << u"sorted"_s << QStringList{u"a.jpg"_s, u"sub/b.jpg"_s};
        QTest::newRow("deeper inside") << u"sub/sorted"_s
                                       << QStringList{u"a.jpg"_s, u"sorted/2024/old.jpg"_s, u"sub/b.jpg"_s};
        QTest::newRow("the origin itself")
            << QString() << QStringList{u"a.jpg"_s, u"sorted/2024/old.jpg"_s, u"sub/b.jpg"_s};
    }

    void theDestinationInsideTheOriginIsLeftOut() {
        QFETCH(QString, destination);
        QFETCH(QStringList, expected);
        const QString root = m_dir.path() + u"/origin"_s;
        writeFile(root + u"/a.jpg"_s);
        writeFile(root + u"/sub/b.jpg"_s);
        writeFile(root + u"/sorted/2024/old.jpg"_s);
        writeFile(root + u"/sub/sorted/2024/older.jpg"_s);
        // The destination again, under a second name that sorts first.
        makeLink(destination.isEmpty() ? root : root + u'/' + destination, root + u"/0-again"_s);
        const QString leftOut = destination.isEmpty() ? root : root + u'/' + destination;

        // The origin and the folder to leave out are the same path in the last row. The scan must
        // then not leave out its own starting point, which would give an empty catalogue.
        ScanResult result = scanFolder(root, leftOut);
        QVERIFY(std::holds_alternative<FilesByExtension>(result));
        QStringList paths = relativePaths(std::get<FilesByExtension>(result), root);
        paths.removeIf([](const QString& path) { return path.startsWith(u"sub/sorted/"_s); });
        QCOMPARE(paths, expected);
    }

    // Times beyond the year 9999, or beyond what milliseconds can count, neither wrap around nor
    // come out empty: they stay later than any other time.
    void farTimesDoNotWrap_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("year"); // 0: beyond what a date can show
        QTest::newRow("year 10000") << qint64(253402300800) << 10000;
        QTest::newRow("year 30000") << qint64(884541340800) << 30000;
        // This many seconds times 1000 doesn't fit into 64 bits, so the conversion to milliseconds
        // has to stop at a limit. A plain multiplication would overflow.
        QTest::newRow("2^63-1 seconds") << std::numeric_limits<qint64>::max() << 0;
    }

    void farTimesDoNotWrap() {
        QFETCH(qint64, seconds);
        QFETCH(int, year);
        // A tmpfs keeps any time; ext4 ends in the year 2446.
        const QString folder = m_dir.path() + u"/far"_s;
        QVERIFY(QDir().mkpath(folder));
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a tmpfs here");
        // The guard is made only after the mount succeeded, and it also runs when a later skip or
        // failed check returns early. The folder is thus unmounted before cleanup() removes the
        // tree. MNT_DETACH takes the mount out of the tree even if something still uses it.
        const auto unmount = qScopeGuard([&folder] { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); });
        const QString path = folder + u"/far.jpg"_s;
        writeFile(path, "1");
        // utimensat() takes the access time first and the modification time second; both are set
        // to the same far value.
        const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
        if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
            QSKIP(qPrintable(u"this file system refuses the time: "_s + systemErrorMessage(errno)));
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The call above can succeed while a nearer time is stored, so the time is read back.
        // Without this, the test would blame the scan for a limit of the file system.
        if (qint64(status.st_mtim.tv_sec) != seconds)
            QSKIP("this file system keeps a nearer time than the one set");

        const FileRecordPtr record = allRecords(scanned(folder)).at(0);
        QVERIFY(record->modified.isValid());
        QVERIFY(record->modified > QDateTime::currentDateTime());
        // The year is read in UTC because the first row is the very first second of the year
        // 10000: in a zone west of Greenwich the local date would still be in 9999. Without an
        // exact year, it is enough that the time lies extremely far ahead. The largest count of
        // milliseconds in 64 bits reaches about the year 292 million, well beyond the bound used
        // here.
        if (year != 0)
            QCOMPARE(record->modified.toUTC().date().year(), year);
        else
            QVERIFY(record->modified.toUTC().date().year() > 10000000);
    }

    void unusualNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << u"  two  spaces .txt"_s;
        QTest::newRow("new line") << u"first\nsecond.txt"_s;
        QTest::newRow("accents") << u"canción ñandú.jpg"_s;
        QTest::newRow("other scripts") << u"写真 📷.png"_s;
        QTest::newRow("backslash is just a character here") << u"a\\b.txt"_s;
    }

    void unusualNames() {
        QFETCH(QString, name);
        QVERIFY(writeFile(m_dir.path() + u'/' + name, "xyz"));
        const QList<FileRecordPtr> records = allRecords(scanned(m_dir.path()));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0)->name(), name);
        QCOMPARE(records.at(0)->size, 3);
        // The name in the record can look right while its path no longer leads to the file, so the
        // path is also tried against the file system.
        QVERIFY(QFile::exists(records.at(0)->path()));
    }

    void namesThatAreNotUtf8KeepTheirBytes() {
        // The bytes 0xff and 0xfe can't occur in UTF-8, and 0xe9 would need two more bytes of its
        // sequence where the dot stands. A hexadecimal escape in C++ takes in every hex digit that
        // follows, so the characters after these escapes must not be hex digits: "\xff" directly
        // before a word starting with "f" would be read as one longer number.
        const QByteArray name("photo-\xff\xfe-caf\xe9.jpg");
        const QByteArray path = nativePath(m_dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        // Qt can't name this file, so its own clean-up could not remove it.
        const auto removeFile = qScopeGuard([&path] { ::unlink(path.constData()); });
        QCOMPARE(::write(fd, "1234", 4), 4);
        ::close(fd);

        const QList<FileRecordPtr> records = allRecords(scanned(m_dir.path()));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0)->name(), pathFromNative(name));
        QVERIFY(records.at(0)->name() != QFile::decodeName(name)); // not collapsed into U+FFFD
        QCOMPARE(records.at(0)->extension(), u"jpg"_s);
        QCOMPARE(records.at(0)->size, 4);
        // The conversion has to work in both directions: the record's text turned back into bytes
        // must be the path that was opened above, or the file could not be found again.
        QCOMPARE(nativePath(records.at(0)->path()), path);
        QCOMPARE(::access(nativePath(records.at(0)->path()).constData(), F_OK), 0);
    }

    void timesComeFromTheStatus() {
        const QString path = m_dir.path() + u"/timed.jpg";
        QVERIFY(writeFile(path, "1"));
        const QByteArray native = QFile::encodeName(path);
        // The access time differs from the modification time, so a scan that mixed up the two
        // would be noticed. The nanoseconds are cut, not rounded, which gives 1600000000123 ms.
        const timespec times[2] = {{1500000000, 0}, {1600000000, 123456789}};
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
        struct stat status;
        // The status is read after the times are set because setting them also moves the status
        // change time, and `created` is compared with that time below. It can't be chosen by the
        // test, so it is taken from here.
        QCOMPARE(::stat(native.constData(), &status), 0);

        const FileRecordPtr record = allRecords(scanned(m_dir.path())).at(0);
        QCOMPARE(record->modified.toMSecsSinceEpoch(), 1600000000123LL);
        QCOMPARE(record->modified.timeSpec(), Qt::LocalTime);
        QCOMPARE(record->modified, QFileInfo(path).lastModified());
        QCOMPARE(record->created.toMSecsSinceEpoch(), msecsOf(status.st_ctim));
        QCOMPARE(record->created.timeSpec(), Qt::LocalTime);
    }

    void missingOrWrongOriginIsAnError_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("missing folder") << u"missing"_s << ENOENT;
        QTest::newRow("a file, not a folder") << u"file.txt"_s << ENOTDIR;
    }

    void missingOrWrongOriginIsAnError() {
        QFETCH(QString, relative);
        QFETCH(int, errorCode);
        // The file is written in both rows. The first row ignores it, and the second uses it as an
        // origin that exists but isn't a folder.
        QVERIFY(writeFile(m_dir.path() + u"/file.txt"));
        const QString origin = m_dir.path() + u'/' + relative;
        ScanResult result = scanFolder(origin);
        QVERIFY(std::holds_alternative<ScanError>(result));
        const ScanError error = std::get<ScanError>(result);
        QCOMPARE(error.path, origin);
        QCOMPARE(error.errorCode, errorCode);
        QVERIFY(error.message.contains(origin));
        // The message must hold both the path and the system's own text for the code, with that
        // text at its end.
        QVERIFY(error.message.endsWith(systemErrorMessage(errorCode)));
        QVERIFY(std::holds_alternative<ScanError>(listFolderFiles(origin)));
    }

    void unreadableSubFolderEndsTheScan() {
        const QString root = m_dir.path() + u"/tree";
        QVERIFY(writeFile(root + u"/a/fine.txt"));
        QVERIFY(writeFile(root + u"/b/locked/hidden.txt"));
        QVERIFY(writeFile(root + u"/c/late.txt"));
        const QString locked = root + u"/b/locked";
        // QTemporaryDir makes its folder accessible to its owner only. The unprivileged child
        // would be stopped there, before it ever reached the locked folder, so others are let
        // through.
        QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0000) == 0);

        const auto [errorCode, errorPath] = scanUnprivileged(root);
        // The rights come back before any check that can return early; otherwise cleanup() might
        // be unable to remove the folder's contents.
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0755) == 0);
        if (errorCode == -1)
            QSKIP("Can't run the scan as an unprivileged user here");
        QCOMPARE(errorCode, EACCES);
        // The folder "a" is read before the locked one and could have given a partial catalogue.
        // The scan reports the error instead, with the path of the very folder that could not be
        // opened.
        QCOMPARE(errorPath, locked);
    }

    // A scan that reads the folders on a second thread gives what one thread gives, record for
    // record and error for error, on a tree with links, loops, special files, names that are not
    // UTF-8 and more entries than the second thread reads ahead.
    void oneAndTwoThreadsScanAlike_data() {
        QTest::addColumn<QString>("leftOut");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("every folder readable") << QString() << false;
        QTest::newRow("a destination inside the origin") << u"d07"_s << false;
        QTest::newRow("an unreadable folder midway") << QString() << true;
    }

    void oneAndTwoThreadsScanAlike() {
        QFETCH(QString, leftOut);
        QFETCH(bool, unreadable);
        const QString root = m_dir.path() + u"/tree"_s;
        const QByteArray native = nativePath(root);
        const QByteArray locked = native + "/d12/locked";
        // The folder's own removal skips names that are not UTF-8.
        const auto removeTree = qScopeGuard([&] {
            ::chmod(locked.constData(), 0755);
            ::unlink(QByteArray(native + "/caf\xe9.jpg").constData());
            ::unlink(QByteArray(native + "/\xff-folder/\xfe\xfd.png").constData());
            ::unlink(QByteArray(native + "/\xff-folder/plain.png").constData());
            ::rmdir(QByteArray(native + "/\xff-folder").constData());
            QDir(root).removeRecursively();
        });
        QVERIFY(QDir().mkpath(root));
        const char* extensions[] = {".jpg", ".JPG", ".mov", "", ".tar.gz"};
        // Thirty folders with 300 files each give 9000 entries. The names d00 to d29 are padded to
        // two digits, so their byte order is also their number order.
        for (int folder = 0; folder < 30; ++folder) {
            const QByteArray sub = native + "/d" + QByteArray::number(folder).rightJustified(2, '0');
            QCOMPARE(::mkdir(sub.constData(), 0755), 0);
            for (int file = 0; file < 300; ++file) {
                // 7919 and 300 have no common factor, so the products modulo 300 give each number
                // from 0 to 299 once, in scrambled order: file 0 becomes f0.jpg, file 1 f119.JPG
                // and file 2 f238.mov. The files are therefore not created in the order in which
                // the scan has to report them.
                QVERIFY(makeFile(sub, "f" + QByteArray::number(file * 7919 % 300) + extensions[file % 5]));
            }
        }
        // The two dates lie in March and July, so in a zone with summer time their offsets from
        // UTC can differ. describedScan() prints the offsets, which makes a difference between the
        // two kinds of scan visible.
        QVERIFY(writeFile(root + u"/d03/sized.jpg"_s, "0123456789", QDateTime(QDate(2019, 3, 31), QTime(1, 30))));
        QVERIFY(writeFile(root + u"/d03/summer.jpg"_s, "01234", QDateTime(QDate(2021, 7, 1), QTime(12, 0))));
        QVERIFY(makeFile(native, "caf\xe9.jpg"));
        QCOMPARE(::mkdir(QByteArray(native + "/\xff-folder").constData(), 0755), 0);
        QVERIFY(makeFile(native + "/\xff-folder", "\xfe\xfd.png"));
        QVERIFY(makeFile(native + "/\xff-folder", "plain.png"));
        makeLink(u"d03/sized.jpg"_s, root + u"/file-link.jpg"_s);
        makeLink(u"d02"_s, root + u"/d02-again"_s);
        makeLink(u".."_s, root + u"/d04/up"_s);
        makeLink(u"gone.jpg"_s, root + u"/d05/dangling.jpg"_s);
        makeLink(u"self"_s, root + u"/d05/self"_s);
        QCOMPARE(::mkfifo(QByteArray(native + "/d06/pipe.jpg").constData(), 0644), 0);
        makeLink(u"pipe.jpg"_s, root + u"/d06/pipe-link.jpg"_s);
        // The locked folder sits in d12, with folders before and after it. With two threads, the
        // reader may already be ahead when the error comes up, and the result must still be the
        // same error as with one thread.
        if (unreadable) {
            QVERIFY(makeFile(native + "/d12", "before.jpg"));
            QCOMPARE(::mkdir(locked.constData(), 0755), 0);
            QVERIFY(makeFile(locked, "hidden.jpg"));
            QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
            QVERIFY(::chmod(locked.constData(), 0000) == 0);
        }
        // An empty row value means that there is no destination at all, which is not the same as a
        // destination equal to the root.
        const std::optional<QString> destination =
            leftOut.isEmpty() ? std::nullopt : std::optional<QString>(root + u'/' + leftOut);

        std::optional<QByteArray> oneThread;
        std::optional<QByteArray> twoThreads;
        if (unreadable) {
            // Each scan runs in a child of its own when this process is root, or right here when
            // it isn't. Both results are needed, so one missing result skips the row.
            oneThread = unprivileged([&] { return describedScan(root, destination, ScanThreads::one); });
            twoThreads = unprivileged([&] { return describedScan(root, destination, ScanThreads::two); });
            if (!oneThread || !twoThreads)
                QSKIP("Can't run the scan as an unprivileged user here, so no folder is unreadable to it");
            QVERIFY(oneThread->startsWith(QByteArray("scan error\n" + locked + '\n')));
        } else {
            oneThread = describedScan(root, destination, ScanThreads::one);
            twoThreads = describedScan(root, destination, ScanThreads::two);
            // The space after each name closes the path field, so a longer name that begins the
            // same way can't satisfy the search.
            QVERIFY(oneThread->contains("/tree/caf\xe9.jpg "));
            QVERIFY(oneThread->contains("/tree/\xff-folder/\xfe\xfd.png "));
            QVERIFY(oneThread->contains("/tree/file-link.jpg 10 "));
            // The listing keeps a link that leads nowhere and gives it the size -1 and zero for
            // both times.
            QVERIFY(oneThread->contains("/tree/d05/dangling.jpg -1 0 0"));
            // Once in the listing, and in the catalogue unless left out.
            QCOMPARE(oneThread->count("/tree/d07/f0.jpg "), leftOut.isEmpty() ? 2 : 1);
        }
        // The checks above look only at the one-thread text. Equality carries them over to two
        // threads, along with order, times and error texts.
        QCOMPARE(*twoThreads, *oneThread);
    }

    // ---- The job's scan, off the calling thread

    void jobScanReplacesTheCatalogue() {
        QVERIFY(writeFile(m_dir.path() + u"/one.jpg"));
        FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        // The test keeps its own pointer to the old group, so its count of owners can tell later
        // whether the manager has let go of it.
        const auto previous = std::make_shared<ExtensionGroup>();
        manager.filesByExtension.insert(u"old"_s, previous);

        QObject context;
        QList<std::optional<ScanError>> answers;
        // The callback writes to local variables by reference, so the test must not return while
        // an answer could still arrive. `context` is declared after the manager and those it
        // captures stay alive through the wait below.
        manager.getInfoOfFolderFiles(m_dir.path(), &context, [&](std::optional<ScanError> error) {
            answers.append(error);
            QCOMPARE(manager.filesByExtension.keys(), QList<QString>{u"jpg"_s}); // stored before the answer
        });
        QVERIFY(manager.filesByExtension.contains(u"old"_s)); // nothing changes before the answer
        // Waiting with QTRY runs the event loop, which is what delivers the answer; a plain sleep
        // would never see it.
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0), std::nullopt);
        QCOMPARE(manager.filesByExtension.keys(), QList<QString>{u"jpg"_s});
        // One owner is left, the local pointer: replacing the catalogue has released the old group
        // instead of keeping it somewhere.
        QCOMPARE(previous.use_count(), 1);
    }

    void failedJobScanKeepsTheEarlierCatalogue() {
        QVERIFY(writeFile(m_dir.path() + u"/one.jpg"));
        FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        QObject context;
        bool scanned = false;
        manager.getInfoOfFolderFiles(m_dir.path(), &context, [&](std::optional<ScanError>) { scanned = true; });
        QTRY_VERIFY(scanned);
        // The copy shares its groups with the manager's catalogue. Comparing the group's pointer
        // at the end therefore shows that the failed scan left the very same group in place, not a
        // rebuilt one with equal contents.
        const FilesByExtension before = manager.filesByExtension;

        const QString missing = m_dir.path() + u"/missing";
        std::optional<ScanError> failure;
        manager.getInfoOfFolderFiles(missing, &context, [&](std::optional<ScanError> error) { failure = error; });
        QTRY_VERIFY(failure.has_value());
        QCOMPARE(failure->path, missing);
        QCOMPARE(failure->errorCode, ENOENT);
        QCOMPARE(manager.filesByExtension.keys(), before.keys());
        QCOMPARE(manager.filesByExtension.value(u"jpg"_s), before.value(u"jpg"_s));
    }

    // The wizard shows the catalogue: it holds the files a run takes, whichever folder is chosen first.
    void theJobLeavesOutADestinationInsideTheOrigin_data() {
        QTest::addColumn<bool>("destinationFirst");
        QTest::newRow("destination chosen first") << true;
        QTest::newRow("destination chosen after the scan") << false;
    }

    void theJobLeavesOutADestinationInsideTheOrigin() {
        QFETCH(bool, destinationFirst);
        const QString origin = m_dir.path() + u"/origin"_s;
        const QString destination = origin + u"/sorted"_s;
        writeFile(origin + u"/a.jpg"_s, "1");
        writeFile(origin + u"/b.png"_s, "22");
        writeFile(destination + u"/2024/05/17/old.jpg"_s, "333");
        writeFile(destination + u"/2024/05/17/only.gif"_s, "4444");
        const auto picker = std::make_shared<ScriptedFolderPicker>();
        FileManager manager(picker, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        QObject context;
        // The answer has to be scripted before the choice is asked for. The choice itself is
        // answered later, so the helper waits until the callback has run.
        const auto chooseDestination = [&] {
            picker->setNextAnswer(destination);
            bool chosen = false;
            manager.selectDestinationDirectory(&context, QString(), [&](std::optional<QString>) { chosen = true; });
            QTRY_VERIFY(chosen);
        };
        if (destinationFirst)
            chooseDestination();
        // The scan is started directly and not through a choice of origin, so the origin is set by
        // hand. The manager needs it to tell that the destination lies inside.
        manager.originPath = origin;
        bool scanned = false;
        manager.getInfoOfFolderFiles(origin, &context, [&](std::optional<ScanError> error) {
            QVERIFY(!error);
            scanned = true;
        });
        QTRY_VERIFY(scanned);
        if (!destinationFirst) {
            // Before a destination is known, the files in "sorted" count like any others: the
            // "jpg" group holds a.jpg and old.jpg, and "gif" exists because of only.gif.
            QCOMPARE(manager.filesByExtension.keys(), (QList<QString>{u"jpg"_s, u"png"_s, u"gif"_s}));
            chooseDestination();
        }

        // No second scan is asked for in the row that chooses the destination last, so the choice
        // alone must bring the catalogue up to date. The group "gif" disappears because its one
        // file lies in the destination, and "jpg" goes from two files to one.
        QCOMPARE(manager.filesByExtension.keys(), (QList<QString>{u"jpg"_s, u"png"_s}));
        QCOMPARE(manager.filesByExtension.value(u"jpg"_s)->totalFiles, 1);
        QCOMPARE(manager.filesByExtension.value(u"jpg"_s)->totalSize, 1);
        QCOMPARE(relativePaths(manager.filesByExtension, origin), (QStringList{u"a.jpg"_s, u"b.png"_s}));
        QCOMPARE(manager.getSelectedFiles().size(), 2);
    }

    void jobListingGivesTheEntries() {
        QVERIFY(writeFile(m_dir.path() + u"/sub/one.jpg"));
        QVERIFY(QDir(m_dir.path()).mkpath(u"empty"_s));
        FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        QObject context;
        std::optional<FolderFiles> answer;
        manager.getFilesByFolderPath(m_dir.path(), &context, [&](FolderFiles listing) { answer = listing; });
        QTRY_VERIFY(answer.has_value());
        const QList<FolderEntry> entries = std::get<QList<FolderEntry>>(*answer);
        // The empty folder gives no entry of its own, since the listing names files and not
        // folders.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).path, m_dir.path() + u"/sub/one.jpg");
        // Asking for a listing must not touch the manager's catalogue, which belongs to the scan.
        QVERIFY(manager.filesByExtension.isEmpty());
    }

    void onlyTheLatestScanStoresItsCatalogue() {
        const QString first = m_dir.path() + u"/first";
        const QString second = m_dir.path() + u"/second";
        // The many files give the first scan more work, so it is likely to be still under way when
        // the second one is asked for. The result must not depend on which of the two finishes
        // first.
        for (int i = 0; i < 200; ++i)
            QVERIFY(writeFile(first + u"/f" + QString::number(i) + u".png"));
        QVERIFY(writeFile(second + u"/only.gif"));
        FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        QObject context;
        bool firstAnswered = false;
        bool secondAnswered = false;
        manager.getInfoOfFolderFiles(first, &context, [&](std::optional<ScanError>) { firstAnswered = true; });
        manager.getInfoOfFolderFiles(second, &context, [&](std::optional<ScanError>) { secondAnswered = true; });
        QTRY_VERIFY(secondAnswered);
        // The second answer doesn't prove that the first scan is over. Waiting for the pool and
        // then delivering what is queued gives a late first answer its chance to show up before
        // the check that it never came.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!firstAnswered);
        QCOMPARE(manager.filesByExtension.keys(), QList<QString>{u"gif"_s});
    }

    void aNewOriginChoiceDropsTheScanUnderWay() {
        writeFile(m_dir.path() + u"/one.jpg");
        // Without a chooser every choice answers as a cancel, which is a new origin choice too.
        FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        manager.filesByExtension.insert(u"old"_s, std::make_shared<ExtensionGroup>());
        QObject context;

        // The pool's one thread is held, so the scan waits until the choice has answered.
        QThreadPool* const pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // The pool is shared by the whole process, so the guard below puts the old limit back for
        // the tests that follow.
        pool->setMaxThreadCount(1);
        const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
        QSemaphore held;
        // The semaphore starts at zero, so this task occupies the only thread until release() is
        // called. The scan asked for next has to queue behind it.
        pool->start([&held] { held.acquire(); });

        bool scanned = false;
        bool chosen = false;
        manager.getInfoOfFolderFiles(m_dir.path(), &context, [&](std::optional<ScanError>) { scanned = true; });
        manager.selectOriginDirectory(&context, QString(), [&](std::optional<QString>) { chosen = true; });
        QTRY_VERIFY(chosen);
        // The release must come before waitForDone(), which would otherwise wait forever for the
        // task that holds the thread.
        held.release();
        pool->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The dropped scan gives no answer at all, not even an error, and the catalogue from
        // before stays.
        QVERIFY(!scanned);
        QCOMPARE(manager.filesByExtension.keys(), QList<QString>{u"old"_s});

        // A scan asked for after the choice answers and stores its catalogue.
        manager.getInfoOfFolderFiles(m_dir.path(), &context, [&](std::optional<ScanError>) { scanned = true; });
        QTRY_VERIFY(scanned);
        QCOMPARE(manager.filesByExtension.keys(), QList<QString>{u"jpg"_s});
    }

    void nothingArrivesAfterTheContextIsDestroyed_data() {
        QTest::addColumn<bool>("workFinishedFirst");
        QTest::newRow("destroyed while the scan runs") << false;
        QTest::newRow("destroyed with the answer waiting") << true;
    }

    void nothingArrivesAfterTheContextIsDestroyed() {
        QFETCH(bool, workFinishedFirst);
        QVERIFY(writeFile(m_dir.path() + u"/one.jpg"));
        FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        auto context = std::make_unique<QObject>();
        bool called = false;
        manager.getInfoOfFolderFiles(m_dir.path(), context.get(), [&](std::optional<ScanError>) { called = true; });
        // waitForDone() blocks without running the event loop, so a finished scan's answer stays
        // undelivered when the context is destroyed. In the other row, the context may go while
        // the scan is still waiting or running.
        if (workFinishedFirst)
            QThreadPool::globalInstance()->waitForDone();
        context.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!called);
        // Not only is the callback left out: the result isn't stored either, although the manager
        // itself is still alive.
        QVERIFY(manager.filesByExtension.isEmpty());
    }

    void nothingArrivesAfterTheJobIsDestroyed() {
        QVERIFY(writeFile(m_dir.path() + u"/one.jpg"));
        auto manager =
            std::make_unique<FileManager>(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        QObject context;
        bool called = false;
        manager->getInfoOfFolderFiles(m_dir.path(), &context, [&](std::optional<ScanError>) { called = true; });
        // Here the context lives on and the manager goes first, so the answer must depend on the
        // manager's life as well. The scan may still be running at this point and has to finish
        // without it.
        manager.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!called);
    }

private:
    // Runs scanFolder() as uid/gid 65534 in a child process when this one is root (root reads
    // every folder). Gives the error's code and path, 0 for success, or -1 when it can't be done.
    static std::pair<int, QString> scanUnprivileged(const QString& root) {
        const std::optional<QByteArray> report = unprivileged([&root]() -> QByteArray {
            const auto [code, path] = outcomeOf(scanFolder(root));
            return QByteArray::number(code) + '\n' + path.toUtf8();
        });
        if (!report)
            return {-1, {}};
        // The report is split at its first line break only, so a path that contains line breaks
        // stays whole. A report of "13", a line break and "/t/b/locked" gives the code 13 and that
        // path; a success is "0" with an empty path.
        const qsizetype lineEnd = report->indexOf('\n');
        return {report->left(lineEnd).toInt(), QString::fromUtf8(report->mid(lineEnd + 1))};
    }

    // What `work` gives, run as uid/gid 65534 in a child process when this one is root, or here
    // otherwise; nullopt when that can't be done.
    template <typename Work> static std::optional<QByteArray> unprivileged(Work work) {
        if (::geteuid() != 0)
            return work();
        int channel[2];
        if (::pipe(channel) != 0)
            return std::nullopt;
        const pid_t child = ::fork();
        if (child < 0)
            return std::nullopt;
        if (child == 0) {
            ::close(channel[0]);
            // Groups are dropped before the user, because a process that has given up root's user
            // id may no longer change its groups. Keeping the extra groups could leave it rights
            // that the test means to remove. Setting the real, effective and saved ids together
            // leaves no way back.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(2);
            const QByteArray report = work();
            // A report larger than the pipe's buffer makes this call wait until the parent has
            // read enough, so one call can write it whole. _exit() then ends the child without
            // running destructors of static objects or exit handlers, which belong to the parent's
            // test run.
            const bool written = ::write(channel[1], report.constData(), size_t(report.size())) == report.size();
            ::_exit(written ? 0 : 3);
        }
        ::close(channel[1]);
        QByteArray report;
        char buffer[4096];
        ssize_t count;
        // read() reports the end only when no writer is left, which is why the parent closes its
        // own writing end first. The reading must also come before waitpid(): with a full pipe,
        // the child would wait for a reader while the parent waited for the child.
        while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0)
            report.append(buffer, count);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A report counts only if the child ended normally with 0. Code 2 means that the rights
        // could not be dropped and 3 that the report was not written whole; a child killed by a
        // signal gives nullopt as well.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return report;
    }

    // Success is code 0 with an empty path, which leaves -1 free for scanUnprivileged() to say
    // that no scan could be run.
    static std::pair<int, QString> outcomeOf(const ScanResult& result) {
        if (const auto* error = std::get_if<ScanError>(&result))
            return {error->errorCode, error->path};
        return {0, {}};
    }

    // The folder keeps one path for the whole run and is removed with the test object. cleanup()
    // only empties it between tests.
    QTemporaryDir m_dir;
};

// This main sets up a QCoreApplication, which the tests need for queued answers, but no display.
// The generated moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestFolderScan)
#include "test_folder_scan.moc"
