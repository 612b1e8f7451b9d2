/*
 * Exercises the file layer on real files in a temporary folder and checks the exact error number
 * of each refusal as well as the result of each success. Before each case init makes a fresh
 * folder and points m_root at it; the helpers build their paths from m_root, which a case may move
 * to a mounted card. Helpers that need something the system may lack return a reason as text,
 * empty when they succeeded, and the case skips itself with that text. Contents, times and
 * identities are read back through the same layer, so a case often checks several calls together.
 */
#include "files/file_system.h"
#include "files/folder_listing.h"
#include "files/system_error.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "fuse_image_mount.h"
#endif

using namespace Qt::StringLiterals;

namespace {

// The finest time step the file system keeps: nanoseconds on Linux, 100 ns on Windows.
#ifdef Q_OS_WIN
constexpr long timeStep = 100;
#else
constexpr long timeStep = 1;
#endif

// Cuts the fraction down to a step the file system can hold, so that times can be compared for
// equality after a round trip. With a step of 100, 123456789 ns becomes 123456700; with a step of
// 1 it is unchanged.
timespec timeOf(qint64 seconds, long nanoseconds) {
    timespec time{};
    time.tv_sec = time_t(seconds);
    time.tv_nsec = nanoseconds - nanoseconds % timeStep;
    return time;
}

// What already holds a name when a case tries to use it. The link kind matters because a call that
// followed the link would reach another file instead of finding the name taken.
enum class Taker { file, folder, link };
// Lets one case body run a different call for each row. A case need not handle every value:
// fileOpenInAnotherProgram has rows for three of them.
enum class Operation { openToRead, openToReadBack, openFolder, listing, status, realPath, remove, removeFolder, move };

} // namespace

// A type needs this declaration to be a test data column, since the rows are kept by meta-type.
// The macro specializes a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Taker)
#ifndef Q_OS_WIN
Q_DECLARE_METATYPE(FuseImageMount::Kind)
#endif
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(fileSystem::Opening)

// The file layer's contract, on the system that runs the tests (Linux, and Windows under wine): the same
// error numbers for the same refusals, times and identities that survive the round trip, long paths.
class TestFileSystem final : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root; // the folder each case works in: m_dir's, or a case-folding card's
#ifndef Q_OS_WIN
    // Set only when a case had to mount a card to get a file system that folds case. While it is
    // set, m_root lies on the card and not in m_dir.
    std::unique_ptr<FuseImageMount> m_card;
#endif

    QString path(const QString& name) const {
        return m_root + u'/' + name;
    }

    // Makes a new file, so the name must be free. A failed check in here records the failure but
    // returns only from this helper: the calling case goes on and may then report further failures
    // that follow from the first.
    static void write(const QString& file, const QByteArray& bytes) {
        int error = 0;
        const FileHandle handle = fileSystem::createNew(file, error);
        QVERIFY2(handle.isValid(), qPrintable(file + u": "_s + systemErrorMessage(error)));
        QCOMPARE(fileSystem::writeAll(handle, bytes.constData(), bytes.size()), 0);
    }

    // Returns the whole content, read in pieces of up to 4096 bytes until a read gives nothing or
    // fails. A file that cannot be opened yields the reason in place of the content, so the
    // comparison in the caller fails and shows why.
    static QByteArray contentOf(const QString& file) {
        int error = 0;
        const FileHandle handle = fileSystem::openToRead(file, error);
        if (!handle.isValid())
            return "(cannot be opened: " + systemErrorMessage(error).toUtf8() + ')';
        QByteArray content;
        char buffer[4096];
        qint64 got = 0;
        while (fileSystem::readSome(handle, buffer, sizeof buffer, got) == 0 && got > 0)
            content.append(buffer, got);
        return content;
    }

    // Asks about the name itself and not what it leads to, so a link whose target is missing still
    // exists. Any failure to read the status counts as absent.
    static bool exists(const QString& file) {
        FileStatus status;
        return fileSystem::statusOf(file, status, fileSystem::Links::leave) == 0;
    }

    // Whether the file system of m_root takes names differing only in case for one another.
    bool foldsCase() const {
        // Finds out by trying, not by the platform: a file is made as CaseProbe and looked up as
        // cASEpROBE. The probe is removed before returning, so it cannot turn up in what the case
        // does next. The name CaseProbe must be free.
        const QString probe = path(u"CaseProbe"_s);
        write(probe, "probe");
        const bool folds = exists(path(u"cASEpROBE"_s));
        fileSystem::removeFile(probe);
        return folds;
    }

    // Makes m_root a folder whose file system folds case: the temporary folder where it does (Windows),
    // an exFAT card's root otherwise. The reason it cannot, if it cannot.
    QString useCaseFoldingFolder() {
        // An empty result means success here. Call this before putting anything in m_root, because
        // it may point m_root at another file system and leave earlier files behind.
        if (foldsCase())
            return {};
#ifdef Q_OS_WIN
        return u"the temporary folder's file system tells names apart by case"_s;
#else
        m_card = std::make_unique<FuseImageMount>();
        QString whyNot;
        if (!m_card->mount(FuseImageMount::Kind::exfat, 8, whyNot))
            return u"no case-folding file system here: "_s + whyNot;
        m_root = m_card->path();
        // The mounted card is probed as well, since how names are compared depends on the driver
        // that serves it.
        return foldsCase() ? QString() : u"exFAT tells names apart by case here"_s;
#endif
    }

    // Makes a symbolic link the layer sees as one, or says why it cannot.
    QString linkOrReason(const QString& content, const QString& link) const {
        // The content is stored as the link's text, so a plain name such as "elsewhere" is looked
        // up in the link's own folder, not in the working folder of the test.
        if (const int error = fileSystem::makeLink(content, link); error != 0)
            return u"this system makes no symbolic links here: "_s + systemErrorMessage(error);
        FileStatus status;
        if (const int error = fileSystem::statusOf(link, status, fileSystem::Links::leave); error != 0)
            return u"the link made cannot be found: "_s + systemErrorMessage(error);
        // Making the link can succeed and still be of no use: if its status shows the target's
        // kind, cases about links would be testing an ordinary file. Hence the second look, with
        // links left unfollowed.
        if (!status.isLink())
            return u"this system shows the link it made as the file it leads to"_s;
        return {};
    }

    // Gives `name` to an entry of the kind `taker`; the reason it cannot, if it cannot.
    QString take(const QString& name, Taker taker) const {
        switch (taker) {
        case Taker::file:
            write(path(name), "taken");
            return {};
        case Taker::folder:
            return fileSystem::makeFolder(path(name)) == 0 ? QString() : u"no folder made"_s;
        case Taker::link:
            // The target gets content of its own, so the caller can check afterwards that nothing
            // was written through the link.
            write(path(u"elsewhere"_s), "elsewhere");
            return linkOrReason(u"elsewhere"_s, path(name));
        }
        return {};
    }

    // Shared by the cases for creating and for renaming, so both are held to the same refusals.
    // Only the last row needs a file system that folds case; the others run in the temporary
    // folder.
    void takenNameRows() {
        QTest::addColumn<Taker>("taker");
        QTest::addColumn<bool>("otherCase");
        QTest::newRow("a file has the name") << Taker::file << false;
        QTest::newRow("a folder has the name") << Taker::folder << false;
        QTest::newRow("a link to a file has the name") << Taker::link << false;
        QTest::newRow("a file has the name in other case") << Taker::file << true;
    }

    // Reads from offset 0 wherever the handle's position stands, so it also works on a handle just
    // written to. It returns at most 64 bytes, which is enough for the short texts compared here;
    // use contentOf for anything longer.
    static QByteArray readAll(const FileHandle& file) {
        char buffer[64];
        qint64 got = 0;
        if (fileSystem::readAt(file, 0, buffer, sizeof buffer, got) != 0)
            return "<unreadable>";
        return QByteArray(buffer, got);
    }

private slots:
    // Qt Test calls this before every case and every row of one. The old card is let go first,
    // then the folder is replaced, and m_root is set again because the case before may have left
    // it on the card.
    void init() {
#ifndef Q_OS_WIN
        m_card.reset();
#endif
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = m_dir->path();
    }

    void createNewRefusesATakenName_data() {
        takenNameRows();
    }
    void createNewRefusesATakenName() {
        QFETCH(Taker, taker);
        QFETCH(bool, otherCase);
        // This has to come before take, which puts its entry in whatever folder m_root names at
        // the time.
        if (const QString reason = otherCase ? useCaseFoldingFolder() : QString(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        if (const QString reason = take(u"photo.jpg"_s, taker); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        int error = 0;
        const FileHandle made = fileSystem::createNew(path(otherCase ? u"PHOTO.JPG"_s : u"photo.jpg"_s), error);
        QVERIFY(!made.isValid());
        // The refusal must be EEXIST for each kind of taker. For a link this means the name itself
        // counts as taken, although its target could be opened.
        QCOMPARE(error, EEXIST);
        // A refusal is not enough: the entry that had the name must keep its bytes, which a call
        // that truncated first and failed later would lose.
        if (taker == Taker::file)
            QCOMPARE(contentOf(path(u"photo.jpg"_s)), "taken");
        if (taker == Taker::link)
            QCOMPARE(contentOf(path(u"elsewhere"_s)), "elsewhere");
    }

    void renameNoReplaceRefusesATakenName_data() {
        takenNameRows();
    }
    void renameNoReplaceRefusesATakenName() {
        QFETCH(Taker, taker);
        QFETCH(bool, otherCase);
        if (const QString reason = otherCase ? useCaseFoldingFolder() : QString(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        if (const QString reason = take(u"photo.jpg"_s, taker); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        write(path(u"source.jpg"_s), "source");
        const QString target = otherCase ? u"PHOTO.JPG"_s : u"photo.jpg"_s;
        QCOMPARE(fileSystem::renameNoReplace(path(u"source.jpg"_s), path(target)), EEXIST);

        int error = 0;
        const FileHandle folder = fileSystem::openFolder(m_root, error);
        QVERIFY(folder.isValid());
        // The same refusal is asked of the form that takes open folders and bare names. It reuses
        // source.jpg, which is still in place because the first rename was refused.
        QCOMPARE(fileSystem::renameNoReplaceIn(folder, u"source.jpg"_s, folder, target), EEXIST);

        QCOMPARE(contentOf(path(u"source.jpg"_s)), "source");
        if (taker == Taker::file)
            QCOMPARE(contentOf(path(u"photo.jpg"_s)), "taken");
        if (taker == Taker::link)
            QCOMPARE(contentOf(path(u"elsewhere"_s)), "elsewhere");
    }

    void renameNoReplaceMovesToAFreeName() {
        write(path(u"source.jpg"_s), "source");
        QCOMPARE(fileSystem::makeFolder(path(u"day"_s)), 0);
        // Moves the file into a subfolder by paths, then back out through two open folders under a
        // third name. The content check at the end shows that one file made both trips.
        QCOMPARE(fileSystem::renameNoReplace(path(u"source.jpg"_s), path(u"day/moved.jpg"_s)), 0);
        int error = 0;
        const FileHandle from = fileSystem::openFolder(path(u"day"_s), error);
        const FileHandle to = fileSystem::openFolder(m_root, error);
        QVERIFY(from.isValid() && to.isValid());
        QCOMPARE(fileSystem::renameNoReplaceIn(from, u"moved.jpg"_s, to, u"back.jpg"_s), 0);
        QVERIFY(!exists(path(u"source.jpg"_s)));
        QVERIFY(!exists(path(u"day/moved.jpg"_s)));
        QCOMPARE(contentOf(path(u"back.jpg"_s)), "source");
    }

    void timesRoundTrip_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("nanoseconds");
        QTest::newRow("2021, with a fraction") << qint64(1633024800) << 123456789L;
        QTest::newRow("a whole second") << qint64(1700000000) << 0L;
        QTest::newRow("1969, half a second") << qint64(-15778800) << 500000000L;
        // Seconds count down before 1970 while the fraction still counts up: -1 s and 999999999 ns
        // together are 1 ns before the epoch. A conversion that rounds toward zero would land on
        // the wrong second.
        QTest::newRow("the last instant before 1970") << qint64(-1) << 999999999L;
        QTest::newRow("1950, 100 ns") << qint64(-631152000) << 100L;
    }
    void timesRoundTrip() {
        QFETCH(qint64, seconds);
        QFETCH(long, nanoseconds);
        write(path(u"photo.jpg"_s), "photo");
        const timespec modified = timeOf(seconds, nanoseconds);
        // Set one hour after the modification time, so that swapping the two times anywhere on the
        // way would show.
        const timespec accessed = timeOf(seconds + 3600, nanoseconds);
        {
            // The block lets the handle go before the status is read by path below. A handle
            // opened only for reading must be enough to set times.
            int error = 0;
            const FileHandle file = fileSystem::openToRead(path(u"photo.jpg"_s), error);
            QVERIFY(file.isValid());
            QCOMPARE(fileSystem::setTimes(file, &modified, &accessed), 0);
        }
        FileStatus status;
        QCOMPARE(fileSystem::statusOf(path(u"photo.jpg"_s), status, fileSystem::Links::follow), 0);
        QCOMPARE(status.modified.tv_sec, modified.tv_sec);
        QCOMPARE(status.modified.tv_nsec, modified.tv_nsec);
        QCOMPARE(status.accessed.tv_sec, accessed.tv_sec);
        QCOMPARE(status.accessed.tv_nsec, accessed.tv_nsec);

        // A time left out is left as it is. (The modification time is the one checked: a read may change
        // the access time, and Wine reads a file it opens for reading.)
        const timespec later = timeOf(seconds + 86400, 0);
        int error = 0;
        const FileHandle file = fileSystem::openToRead(path(u"photo.jpg"_s), error);
        // A null pointer stands for the time to leave alone. Here the access time moves on by a
        // day, and the modification time must still be the one set earlier.
        QCOMPARE(fileSystem::setTimes(file, nullptr, &later), 0);
        QCOMPARE(fileSystem::statusOf(file, status), 0);
        QVERIFY(sameTime(status.accessed, later));
        QVERIFY(sameTime(status.modified, modified));
    }

    void keptAsWrittenAllowsTheStepOfTheFileSystem_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("nanoseconds");
        QTest::addColumn<qint64>("wanted");
        QTest::addColumn<bool>("kept");
        const qint64 odd = 1620122401; // 2021-05-04 10:00:01 UTC, an odd second
        // The stored fraction is floored to milliseconds before comparing: 345678901 ns is 345 ms,
        // which equals the wanted value.
        QTest::newRow("the same millisecond") << odd << 345678901L << odd * 1000 + 345 << true;
        // One millisecond off is refused here, because 345 ms is neither a whole second nor a
        // multiple of ten milliseconds, so no coarser step explains the difference.
        QTest::newRow("another millisecond") << odd << 345000000L << odd * 1000 + 346 << false;
        // FAT keeps even seconds only. The stored time is 1345 ms before the wanted one, and the
        // next row's is 655 ms after it, so rounding either way is accepted.
        QTest::newRow("FAT: down to two seconds") << odd - 1 << 0L << odd * 1000 + 345 << true;
        QTest::newRow("FAT: up to two seconds") << odd + 1 << 0L << odd * 1000 + 345 << true;
        // The stored time is 2001 ms after the wanted one, just outside the two-second step.
        QTest::newRow("two seconds and more away") << odd + 1 << 0L << (odd - 1) * 1000 - 1 << false;
        // 345 ms cut to a step of ten gives 340 ms. In the next row 341 ms is no multiple of ten,
        // so it cannot have come from that step.
        QTest::newRow("exFAT: to ten milliseconds") << odd << 340000000L << odd * 1000 + 345 << true;
        QTest::newRow("not a step of ten milliseconds") << odd << 341000000L << odd * 1000 + 345 << false;
        QTest::newRow("whole seconds") << odd << 0L << odd * 1000 + 999 << true;
        // -1 s plus 999.5 ms is -0.5 ms, which floors to -1 ms. Cutting toward zero would give 0
        // and miss the wanted value.
        QTest::newRow("before 1970, floored") << qint64(-1) << 999500000L << qint64(-1) << true;
    }
    // A time read back from FAT or exFAT is the wanted one to the step that file system keeps.
    void keptAsWrittenAllowsTheStepOfTheFileSystem() {
        QFETCH(qint64, seconds);
        QFETCH(long, nanoseconds);
        QFETCH(qint64, wanted);
        QFETCH(bool, kept);
        QCOMPARE(keptAsWritten(timeOf(seconds, nanoseconds), wanted), kept);
    }

#ifndef Q_OS_WIN
    void aTimeOnACardIsKeptAsWritten_data() {
        QTest::addColumn<FuseImageMount::Kind>("kind");
        QTest::newRow("FAT, two seconds") << FuseImageMount::Kind::fat;
        QTest::newRow("exFAT through its FUSE driver, whole seconds") << FuseImageMount::Kind::exfat;
    }
#endif
    // FAT and exFAT keep a modification time to a coarser step: the time they give back is still the one
    // written.
    void aTimeOnACardIsKeptAsWritten() {
#ifdef Q_OS_WIN
        QSKIP("the card images are mounted through their FUSE drivers on Linux");
#else
        QFETCH(FuseImageMount::Kind, kind);
        FuseImageMount card;
        QString whyNot;
        // FAT keeps local times, which its driver writes in its zone and reads back as UTC: it runs in UTC,
        // where the two agree.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        // Whether the variable was set is kept apart from its value, because an empty TZ and an
        // unset one are different settings to put back.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "UTC");
        const bool mounted = card.mount(kind, 8, whyNot);
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        // The skip comes only after TZ has been put back. QSKIP returns from the function, so an
        // earlier one would leave the cases that follow running in UTC.
        if (!mounted)
            QSKIP(qPrintable(whyNot));
        const QString file = card.path() + u"/photo.jpg"_s;
        write(file, "photo");
        // The FAT driver stamps a written file with the time its last handle is released, which the kernel
        // may tell it well after the close returns (and after later requests): the times are set until they
        // stay, a tenth of a second later.
        const timespec modified = timeOf(1620122401, 345678901); // an odd second and a fraction
        FileStatus status;
        // Up to 30 tries with a pause of 100 ms each, so about three seconds at worst. Each try
        // opens the file again and lets the handle go before the pause, so that a late stamp has
        // time to arrive and be seen.
        for (int attempt = 0; attempt < 30; ++attempt) {
            {
                int error = 0;
                const FileHandle handle = fileSystem::openToRead(file, error);
                QVERIFY(handle.isValid());
                QCOMPARE(fileSystem::setTimes(handle, &modified, &modified), 0);
            }
            QThread::msleep(100);
            QCOMPARE(fileSystem::statusOf(file, status, fileSystem::Links::follow), 0);
            // A day is a wide margin on purpose: it accepts a time rounded by the card and still
            // tells the wanted day in 2021 from the current time stamped by the driver. The exact
            // tolerance is checked after the loop.
            if (std::abs(qint64(status.modified.tv_sec) - qint64(modified.tv_sec)) < 86400)
                break;
        }
        QCOMPARE(fileSystem::statusOf(file, status, fileSystem::Links::follow), 0);
        // Guards the test itself: if the card held the full fraction, the check below would pass
        // without the tolerance being used.
        QVERIFY2(!sameTime(status.modified, modified), "the card kept the time exactly: nothing to check here");
        QVERIFY2(keptAsWritten(status.modified, qint64(modified.tv_sec) * 1000 + 345),
                 qPrintable(QString::number(status.modified.tv_sec) + u'.' + QString::number(status.modified.tv_nsec)));
        // The tolerance must have an end. If the card gave back the even second above, a wanted
        // time three seconds later is still 2345 ms away, and it is further off for the other ways
        // of rounding.
        QVERIFY(!keptAsWritten(status.modified, qint64(modified.tv_sec + 3) * 1000 + 345));
#endif
    }

    void identity_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("one file opened twice") << u"a.jpg"_s << true;
        QTest::newRow("a file and its hard link") << u"link.jpg"_s << true;
        QTest::newRow("two files") << u"b.jpg"_s << false;
    }
    void identity() {
        QFETCH(QString, second);
        QFETCH(bool, same);
        write(path(u"a.jpg"_s), "same bytes");
        write(path(u"b.jpg"_s), "same bytes");
        // The link is made in every row, not only the one that compares it, which is why the link
        // count checked at the end is 2 throughout.
        if (const int error = fileSystem::hardLink(path(u"a.jpg"_s), path(u"link.jpg"_s)); error != 0)
            QSKIP(qPrintable(u"no hard links here: "_s + systemErrorMessage(error)));
        int error = 0;
        const FileHandle first = fileSystem::openToRead(path(u"a.jpg"_s), error);
        QVERIFY(first.isValid());
        FileStatus a;
        FileStatus b;
        QCOMPARE(fileSystem::statusOf(first, a), 0);
        // One status comes from an open handle and the other from a path, so the identity must be
        // the same whichever way it is read. The two files hold equal bytes, so content cannot be
        // what tells them apart.
        QCOMPARE(fileSystem::statusOf(path(second), b, fileSystem::Links::leave), 0);
        QCOMPARE(a.identity == b.identity, same);
        QCOMPARE(a.links, quint64(2));
    }

    void lockHeldElsewhere() {
        write(path(u"photo.jpg"_s), "photo");
        int error = 0;
        FileHandle holder = fileSystem::openToRead(path(u"photo.jpg"_s), error);
        // Both handles belong to this process but come from separate opens. The lock must
        // therefore belong to the open handle: one held per process would let the second request
        // through.
        const FileHandle other = fileSystem::openToRead(path(u"photo.jpg"_s), error);
        QVERIFY(holder.isValid() && other.isValid());
        QCOMPARE(fileSystem::lockExclusive(holder), 0);
        // The request must come back at once with EWOULDBLOCK. One that waited would hang here, as
        // the holder is released only on the next line.
        QCOMPARE(fileSystem::lockExclusive(other), EWOULDBLOCK);
        holder.reset();
        QCOMPARE(fileSystem::lockExclusive(other), 0);
    }

    void fileOpenInAnotherProgram_data() {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("moved") << Operation::move;
        QTest::newRow("removed") << Operation::remove;
        QTest::newRow("opened to read") << Operation::openToRead;
    }
    void fileOpenInAnotherProgram() {
        QFETCH(Operation, operation);
#ifdef Q_OS_WIN
        write(path(u"photo.jpg"_s), "photo");
        // What a program that does not share its file holds.
        const std::wstring native = QDir::toNativeSeparators(path(u"photo.jpg"_s)).toStdWString();
        // The share mode of 0 refuses every other open for reading, writing or deleting while this
        // handle lives, so it has to stay open until the checks are done.
        const FileHandle other(
            CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        QVERIFY(other.isValid());
        int error = 0;
        switch (operation) {
        case Operation::move:
            error = fileSystem::renameNoReplace(path(u"photo.jpg"_s), path(u"moved.jpg"_s));
            QVERIFY(!exists(path(u"moved.jpg"_s)));
            break;
        case Operation::remove:
            error = fileSystem::removeFile(path(u"photo.jpg"_s));
            break;
        default:
            QVERIFY(!fileSystem::openToRead(path(u"photo.jpg"_s), error).isValid());
            break;
        }
        // The three calls must report one and the same number, so that a caller can explain the
        // cause without knowing which call failed.
        QCOMPARE(error, ETXTBSY);
        QCOMPARE(systemErrorMessage(error), u"The file is open in another program"_s);
        FileStatus status;
        QCOMPARE(fileSystem::statusOf(path(u"photo.jpg"_s), status, fileSystem::Links::leave), 0);
        QCOMPARE(status.size, qint64(5));
#else
        Q_UNUSED(operation)
        QSKIP("POSIX lets a program move, remove and read a file that another holds open");
#endif
    }

    void pathLongerThan260Characters() {
        // Each folder name is 100 characters long, within the usual limit for a single name, so
        // only the whole path is too long. Three folders with their slashes make 303 characters
        // and the file adds 65, which is 368 before the root is counted.
        QString folder = m_root;
        for (const QChar letter : {u'a', u'b', u'c'}) {
            folder += u'/' + QString(100, letter);
            QCOMPARE(fileSystem::makeFolder(folder), 0);
        }
        const QString file = folder + u'/' + QString(60, u'f') + u".jpg"_s;
        QVERIFY(file.size() > 360);
        write(file, "long");
        FileStatus status;
        QCOMPARE(fileSystem::statusOf(file, status, fileSystem::Links::leave), 0);
        QVERIFY(status.isFile());
        QCOMPARE(status.size, qint64(4));

        const QString renamed = folder + u'/' + QString(60, u'r') + u".jpg"_s;
        QCOMPARE(fileSystem::renameNoReplace(file, renamed), 0);
        {
            // Closed before its folder is removed: a folder held open cannot be removed on Windows.
            FolderListing listing(folder);
            QCOMPARE(listing.error(), 0);
            FolderListing::Entry entry;
            QStringList names;
            while (listing.next(entry))
                names.append(entry.name);
            QCOMPARE(listing.error(), 0);
            QCOMPARE(names, QStringList{renamed.section(u'/', -1)});
        }
        QCOMPARE(contentOf(renamed), "long");

        QCOMPARE(fileSystem::removeFile(renamed), 0);
        // Takes the folders away from the innermost outwards, since each must be empty to be
        // removed. Cutting off the last part of the path leads back to m_root exactly, because the
        // path was built by adding one part at a time.
        while (folder != m_root) {
            QCOMPARE(fileSystem::removeFolder(folder), 0);
            folder = folder.section(u'/', 0, -2);
        }
        QVERIFY(!exists(m_root + u"/a"_s));
    }

    void listingGivesKinds() {
        write(path(u"photo.jpg"_s), "photo");
        QCOMPARE(fileSystem::makeFolder(path(u"day"_s)), 0);
        // Both sides are maps sorted by name, so the order in which the system lists entries does
        // not matter.
        QMap<QString, FileKind> expected{{u"photo.jpg"_s, FileKind::file}, {u"day"_s, FileKind::folder}};
        const QString linkReason = linkOrReason(u"photo.jpg"_s, path(u"link to photo"_s));
        if (linkReason.isEmpty()) {
            expected.insert(u"link to photo"_s, FileKind::link);
            // A link to a folder must be listed as a link. Taken for a folder, it would lead a
            // walk of the tree out of the place it started in.
            QCOMPARE(fileSystem::makeLink(u"day"_s, path(u"link to day"_s)), 0);
            expected.insert(u"link to day"_s, FileKind::link);
        }

        FolderListing listing(m_root);
        QMap<QString, FileKind> listed;
        FolderListing::Entry entry;
        while (listing.next(entry)) {
            FileKind kind = entry.kind;
            // A listing may give a name without its kind. The status is then asked for through the
            // listing's own open folder, with links left alone, so that a link is not reported as
            // its target.
            if (!entry.kindKnown) {
                FileStatus status;
                QCOMPARE(fileSystem::statusIn(listing.folder(), entry.name, status, fileSystem::Links::leave), 0);
                kind = status.kind;
            }
            listed.insert(entry.name, kind);
        }
        QCOMPARE(listing.error(), 0);
        QCOMPARE(listed, expected);
        // Skipped only at the end, so that files and folders have been checked even where links
        // cannot be made.
        if (!linkReason.isEmpty())
            QSKIP(qPrintable(u"files and folders listed; links not: "_s + linkReason));
    }

    void openInRefusesALink_data() {
        QTest::addColumn<fileSystem::Opening>("opening");
        QTest::addColumn<bool>("toFolder");
        QTest::newRow("a file to read, through a link to a file") << fileSystem::Opening::fileToRead << false;
        QTest::newRow("a folder, through a link to a folder") << fileSystem::Opening::folder << true;
    }
    void openInRefusesALink() {
        QFETCH(fileSystem::Opening, opening);
        QFETCH(bool, toFolder);
        if (toFolder)
            QCOMPARE(fileSystem::makeFolder(path(u"target"_s)), 0);
        else
            write(path(u"target"_s), "target");
        if (const QString reason = linkOrReason(u"target"_s, path(u"link"_s)); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        QString content;
        // The text of the link comes back as it was stored, relative and not resolved to a full
        // path.
        QCOMPARE(fileSystem::readLink(path(u"link"_s), content), 0);
        QCOMPARE(content, u"target"_s);

        int error = 0;
        const FileHandle folder = fileSystem::openFolder(m_root, error);
        QVERIFY(folder.isValid());
        const FileHandle opened = fileSystem::openIn(folder, u"link"_s, opening, error);
        QVERIFY(!opened.isValid());
        // Two numbers are allowed for the folder: a system may object to the link as such (ELOOP)
        // or to its not being a folder (ENOTDIR). For a file only ELOOP will do.
        QVERIFY2(error == ELOOP || (toFolder && error == ENOTDIR), qPrintable(systemErrorMessage(error)));
        // The target itself opens.
        QVERIFY(fileSystem::openIn(folder, u"target"_s, opening, error).isValid());
        FileStatus status;
        QCOMPARE(fileSystem::statusIn(folder, u"link"_s, status, fileSystem::Links::leave), 0);
        QVERIFY(status.isLink());
        // The same name asked with links followed now gives the target's kind, which shows that
        // the refusal above came from the way of opening and not from a broken link.
        QCOMPARE(fileSystem::statusIn(folder, u"link"_s, status, fileSystem::Links::follow), 0);
        QCOMPARE(status.isFolder(), toFolder);
    }

    void missingFile_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("name");
        const QList<std::pair<const char*, Operation>> operations{{"opened to read", Operation::openToRead},
                                                                  {"opened to read back", Operation::openToReadBack},
                                                                  {"opened as a folder", Operation::openFolder},
                                                                  {"listed", Operation::listing},
                                                                  {"status read", Operation::status},
                                                                  {"resolved", Operation::realPath},
                                                                  {"removed", Operation::remove},
                                                                  {"removed as a folder", Operation::removeFolder},
                                                                  {"moved", Operation::move}};
        // Each operation gets two rows, 18 in all: the last part of the path is missing, or the
        // folder before it is. Both must end in ENOENT.
        for (const auto& [what, operation] : operations) {
            QTest::addRow("a missing file %s", what) << operation << u"missing"_s;
            QTest::addRow("a file in a missing folder %s", what) << operation << u"no folder/missing"_s;
        }
    }
    void missingFile() {
        QFETCH(Operation, operation);
        QFETCH(QString, name);
        const QString missing = path(name);
        int error = 0;
        switch (operation) {
        case Operation::openToRead:
            QVERIFY(!fileSystem::openToRead(missing, error).isValid());
            break;
        case Operation::openToReadBack:
            QVERIFY(!fileSystem::openToReadBack(missing, error).isValid());
            break;
        case Operation::openFolder:
            QVERIFY(!fileSystem::openFolder(missing, error).isValid());
            break;
        case Operation::listing: {
            FolderListing listing(missing);
            FolderListing::Entry entry;
            // A listing that failed and one that is finished both make next return false, so error
            // has to be read afterwards to tell them apart.
            QVERIFY(!listing.next(entry));
            error = listing.error();
            break;
        }
        case Operation::status: {
            FileStatus status;
            error = fileSystem::statusOf(missing, status, fileSystem::Links::follow);
            break;
        }
        case Operation::realPath: {
            QString real;
            error = fileSystem::realPath(missing, real);
            break;
        }
        case Operation::remove:
            error = fileSystem::removeFile(missing);
            break;
        case Operation::removeFolder:
            error = fileSystem::removeFolder(missing);
            break;
        case Operation::move:
            // The target's folder exists and its name is free, so ENOENT can only be about the
            // source.
            error = fileSystem::renameNoReplace(missing, path(u"moved"_s));
            break;
        }
        QCOMPARE(error, ENOENT);
    }

    void readAtLeavesThePosition() {
        write(path(u"digits"_s), "0123456789");
        int error = 0;
        const FileHandle file = fileSystem::openToRead(path(u"digits"_s), error);
        char buffer[8] = {};
        qint64 got = 0;
        QCOMPARE(fileSystem::readSome(file, buffer, 2, got), 0);
        QCOMPARE(QByteArray(buffer, got), "01");
        // Asks for 8 bytes from offset 5 of 10, so only 5 come back: a short read at the end is a
        // success, and got holds the true count. The read after it must give "23", carrying on
        // from the first two bytes as if this call had not happened.
        QCOMPARE(fileSystem::readAt(file, 5, buffer, 8, got), 0);
        QCOMPARE(QByteArray(buffer, got), "56789");
        QCOMPARE(fileSystem::readSome(file, buffer, 2, got), 0);
        QCOMPARE(QByteArray(buffer, got), "23");
    }

    void appendWritesAtTheEnd() {
        // The journal is opened anew for each line. The first opening has to create the file, and
        // the second has to keep what is there and write after it.
        for (const QByteArray& line : {QByteArray("first\n"), QByteArray("second\n")}) {
            int error = 0;
            const FileHandle journal = fileSystem::openToAppend(path(u"journal"_s), error);
            QVERIFY(journal.isValid());
            QCOMPARE(fileSystem::writeAll(journal, line.constData(), line.size()), 0);
            QCOMPARE(fileSystem::flush(journal), 0);
        }
        QCOMPARE(contentOf(path(u"journal"_s)), "first\nsecond\n");
    }

    void realPathResolvesDots() {
        write(path(u"photo.jpg"_s), "photo");
        QCOMPARE(fileSystem::makeFolder(path(u"day"_s)), 0);
        QString direct;
        QString throughDots;
        QCOMPARE(fileSystem::realPath(path(u"photo.jpg"_s), direct), 0);
        // The folder day is made first because the path goes through it: on POSIX systems,
        // stepping into a missing folder and back out fails.
        QCOMPARE(fileSystem::realPath(path(u"day/../photo.jpg"_s), throughDots), 0);
        QCOMPARE(throughDots, direct);
        // Only the ending is compared, since the temporary folder may itself be reached through a
        // link and so have another real path. The identities below show that both paths lead to
        // one file.
        QVERIFY2(direct.endsWith(u"/photo.jpg"_s), qPrintable(direct));
        FileStatus viaReal;
        FileStatus viaGiven;
        QCOMPARE(fileSystem::statusOf(direct, viaReal, fileSystem::Links::follow), 0);
        QCOMPARE(fileSystem::statusOf(path(u"photo.jpg"_s), viaGiven, fileSystem::Links::follow), 0);
        QVERIFY(viaReal.identity == viaGiven.identity);
    }

    // The calls that work through an open folder.
    void openingInAFolderFollowsALinkOnlyWhenAsked_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("following");
        QTest::addColumn<int>("expectedError");
        QTest::newRow("a file, not following") << u"file"_s << false << 0;
        QTest::newRow("a file, following") << u"file"_s << true << 0;
        QTest::newRow("a link to the file, not following") << u"link"_s << false << ELOOP;
        QTest::newRow("a link to the file, following") << u"link"_s << true << 0;
        // The link is found and followed, so the ENOENT is about its target.
        QTest::newRow("a link that leads nowhere, following") << u"dangling"_s << true << ENOENT;
    }
    void openingInAFolderFollowsALinkOnlyWhenAsked() {
        QFETCH(QString, name);
        QFETCH(bool, following);
        QFETCH(int, expectedError);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        write(root.filePath(u"file"_s), "bytes");
        if (fileSystem::makeLink(u"file"_s, root.filePath(u"link"_s)) == EOPNOTSUPP)
            QSKIP("This system cannot make symbolic links here");
        QCOMPARE(fileSystem::makeLink(u"missing"_s, root.filePath(u"dangling"_s)), 0);

        // Starts at a value no call here is expected to give, so a call that succeeds without
        // setting the error to 0 is caught too.
        int error = -1;
        const FileHandle folder = fileSystem::openFolder(root.path(), error);
        QVERIFY(folder.isValid());
        const FileHandle file = following ? fileSystem::openInFollowingLink(folder, name, error)
                                          : fileSystem::openIn(folder, name, fileSystem::Opening::fileToRead, error);
        QCOMPARE(error, expectedError);
        QCOMPARE(file.isValid(), expectedError == 0);
        if (!file.isValid())
            return;
        FileStatus opened;
        FileStatus target;
        QCOMPARE(fileSystem::statusOf(file, opened), 0);
        QCOMPARE(fileSystem::statusOf(root.filePath(u"file"_s), target, fileSystem::Links::leave), 0);
        // An opening that succeeds must have reached the file itself, whether by its own name or
        // through the link.
        QCOMPARE(opened.identity, target.identity);
    }

    void aDuplicateOutlivesTheHandleItCameFrom() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        write(root.filePath(u"file"_s), "bytes");
        int error = -1;
        FileHandle folder = fileSystem::openFolder(root.path(), error);
        QVERIFY(folder.isValid());
        const FileHandle second = fileSystem::duplicate(folder, error);
        QCOMPARE(error, 0);
        QVERIFY(second.isValid());
        // The first handle is closed before the second is used. If the two shared one descriptor,
        // the lookup below would fail.
        QCOMPARE(folder.reset(), 0);

        FileStatus status;
        QCOMPARE(fileSystem::statusIn(second, u"file"_s, status, fileSystem::Links::leave), 0);
        QVERIFY(status.isFile());
        QCOMPARE(status.size, 5);
    }

    // A held folder whose name is taken by a link meanwhile: its held path still reaches the folder
    // itself, never where the link leads.
    void aHeldPathReachesTheOpenFolderNotWhatTookItsName() {
#ifdef Q_OS_WIN
        QSKIP("Windows refuses to rename a folder that is held open");
#endif
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(u"held"_s));
        QVERIFY(QDir(root.path()).mkpath(u"elsewhere"_s));
        int error = -1;
        const FileHandle folder = fileSystem::openFolder(root.filePath(u"held"_s), error);
        QVERIFY(folder.isValid());
        // The order matters: the folder is opened, then renamed, and only then is a link put under
        // its old name. A path remembered as text would now lead into elsewhere.
        QCOMPARE(fileSystem::renameNoReplace(root.filePath(u"held"_s), root.filePath(u"moved"_s)), 0);
        if (fileSystem::makeLink(u"elsewhere"_s, root.filePath(u"held"_s)) == EOPNOTSUPP)
            QSKIP("This system cannot make symbolic links here");

        // The new file must appear in moved, where the held folder now is. The second check makes
        // sure it was not made through the link.
        write(fileSystem::heldPath(folder) + u"/new"_s, "made");
        QVERIFY(QFile::exists(root.filePath(u"moved/new"_s)));
        QVERIFY(!QFile::exists(root.filePath(u"elsewhere/new"_s)));
    }

    // The calls that copies and staging files rely on.
    void openToReadFollowsALinkOnlyWhenAsked_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<int>("error");
        QTest::newRow("a file, following links") << false << true << 0;
        QTest::newRow("a file, leaving links") << false << false << 0;
        QTest::newRow("a link, following links") << true << true << 0;
        // The refusal is about the last part of the path being a link; the same link opens in the
        // row above.
        QTest::newRow("a link, leaving links: refused") << true << false << int(ELOOP);
    }
    void openToReadFollowsALinkOnlyWhenAsked() {
        QFETCH(bool, throughLink);
        QFETCH(bool, follow);
        QFETCH(int, error);
        const QString file = m_root + u"/photo.jpg"_s;
        write(file, "bytes");
        QString path = file;
        if (throughLink) {
            path = m_root + u"/link.jpg"_s;
            const int linkError = fileSystem::makeLink(u"photo.jpg"_s, path);
            if (linkError == EOPNOTSUPP)
                QSKIP("This system cannot make symbolic links here");
            QCOMPARE(linkError, 0);
        }
        int got = -1;
        const FileHandle opened =
            fileSystem::openToRead(path, follow ? fileSystem::Links::follow : fileSystem::Links::leave, got);
        QCOMPARE(got, error);
        QCOMPARE(opened.isValid(), error == 0);
        if (opened.isValid())
            QCOMPARE(readAll(opened), QByteArray("bytes"));
    }

    void uniquelyNamedFilesNeverShareAName() {
        const QString prefix = m_root + u"/.stage-"_s;
        // A file whose name starts with the same prefix is already there. Its content is read
        // again at the end, to show that making the others left it alone.
        write(m_root + u"/.stage-taken"_s, "mine");
        QSet<QString> paths;
        std::vector<FileHandle> held;
        for (int index = 0; index < 20; ++index) {
            int error = -1;
            QString path;
            FileHandle file = fileSystem::createUniquelyNamed(prefix, path, error);
            QCOMPARE(error, 0);
            QVERIFY(file.isValid());
            QVERIFY2(path.startsWith(prefix) && path.size() == prefix.size() + 6, qPrintable(path));
            // The six added characters must be plain ASCII. The second test is needed because
            // isLetterOrNumber also accepts letters such as an accented e.
            for (const QChar c : QStringView(path).sliced(prefix.size()))
                QVERIFY2(c.isLetterOrNumber() && c.unicode() < 128, qPrintable(path));
            QCOMPARE(fileSystem::writeAll(file, "new", 3), 0);
            paths.insert(path);
            // The handles are kept to the end, so all 20 files are open at once while their status
            // is read by path. The handle is moved into the list, which then owns it.
            held.push_back(std::move(file));
        }
        // A set drops duplicates, so a size of 20 proves that no two names were equal.
        QCOMPARE(paths.size(), 20);
        for (const QString& path : std::as_const(paths)) {
            FileStatus status;
            QCOMPARE(fileSystem::statusOf(path, status, fileSystem::Links::leave), 0);
            QVERIFY(status.isFile());
            QCOMPARE(status.size, 3);
        }
        int error = -1;
        const FileHandle taken = fileSystem::openToRead(m_root + u"/.stage-taken"_s, error);
        QCOMPARE(readAll(taken), QByteArray("mine"));
    }

    void anUnnamedFileOpensAgainThroughItsPath() {
        if (!fileSystem::canCreateUnnamed())
            QSKIP("This system makes no unnamed files");
        int error = -1;
        // The system may know unnamed files while the file system of this folder does not, so this
        // refusal is a second reason to skip, apart from the one above.
        const FileHandle file = fileSystem::createUnnamedIn(m_root, 0600, error);
        if (error == EOPNOTSUPP)
            QSKIP("The temporary folder's file system makes no unnamed files");
        QCOMPARE(error, 0);
        QCOMPARE(fileSystem::writeAll(file, "unnamed", 7), 0);
        // The first handle must stay open for this: a file without a name lasts only as long as
        // something holds it. The path leads to the open file, not to an entry in the folder.
        const FileHandle again = fileSystem::openToReadBack(fileSystem::pathOfUnnamed(file), error);
        QCOMPARE(error, 0);
        QCOMPARE(readAll(again), QByteArray("unnamed"));
        // Hidden entries are asked for as well, so a temporary name left behind with a leading dot
        // would be found.
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void aFileIsRemovedByItsPreparedPath() {
        const QString path = m_root + u"/caf\u00e9 \u65e5.jpg"_s;
        write(path, "bytes");
        // The native form is kept in a variable because removeNativeFile gets only a pointer into
        // it, which must stay valid for both calls. The accented and Japanese letters in the name
        // check that the conversion keeps characters outside ASCII.
        const auto native = fileSystem::nativeFormOf(path);
        QCOMPARE(fileSystem::removeNativeFile(native.c_str()), 0);
        QVERIFY(!QFile::exists(path));
        // The second removal shows that the error number comes back through this route too, and
        // that the first one really removed the file.
        QCOMPARE(fileSystem::removeNativeFile(native.c_str()), int(ENOENT));
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "test_file_system.moc"
