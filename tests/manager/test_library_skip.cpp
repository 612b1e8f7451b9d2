// Runs that skip a file whose identical copy stands anywhere under the destination: in another date
// folder, under another name, in a folder made by hand; never the file itself through a link, a hard
// link or another mount, never a file of the same size with other bytes.
#include "journal/journal_undo.h"
#include "journal/run_journal.h"
#include "placement/library_index.h"
#include "placement_fixture.h"
#include "run/organize_run.h"
#include "run_fixture.h"
#include "second_mount.h"

#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace fixture;

Q_DECLARE_METATYPE(MoveOption)

// What stands in the destination before the run, beside the card's photo.jpg.
enum class Library {
    copyInAnotherDateFolder,
    copyUnderAnotherName,
    copyInHandMadeFolder,
    sameSizeOtherBytes,
    manyOfOneSizeCopyLast,
    hundredsOfOneSizeInManyFolders,
    linkToTheOrigin,
    linkToAFolderOutsideHoldingACopy,
    hardLinkOfTheOrigin,
    copyInAStagingName,
    nothing,
};
Q_DECLARE_METATYPE(Library)
Q_DECLARE_METATYPE(SecondMount::Kind)

namespace {

const timespec may17 = localDate(2024, 5, 17);

// Larger than the first bytes the index reads, so that files sharing those are told apart by the rest.
QByteArray photoBytes(char fill, char last = 'z') {
    QByteArray bytes(20000, fill);
    bytes[bytes.size() - 1] = last;
    return bytes;
}

// Root lists every folder whatever its permissions: this thread, and the threads it starts, meet
// them as anyone does while this lives (its effective capabilities dropped, then taken back).
class WithoutCapabilities final {
public:
    WithoutCapabilities() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct none[2] = {m_saved[0], m_saved[1]};
        none[0].effective = none[1].effective = 0;
        m_dropped = ::syscall(SYS_capset, &m_header, none) == 0;
    }
    ~WithoutCapabilities() {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutCapabilities(const WithoutCapabilities&) = delete;
    WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;

    // Whether folders without permissions now refuse this thread.
    bool works() const { return m_dropped || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_dropped = false;
};

} // namespace

class TestLibrarySkip final : public QObject, private RunFixture {
    Q_OBJECT

private:
    // The run's decision for each file: the target of its copy already there (relative to the
    // destination) or "placed".
    QStringList decisionsOf(const QList<Placement>& placements) const {
        QStringList decisions;
        for (const Placement& placement : placements)
            decisions.append(placement.alreadyInDestination ? placement.target.mid(m_destination.size() + 1)
                                                            : u"placed"_s);
        return decisions;
    }

    QStringList decisionsOf(const RunResult& result) const {
        QList<Placement> all = result.placements + result.alreadyInDestination;
        std::sort(all.begin(), all.end(), [](const Placement& a, const Placement& b) { return a.source < b.source; });
        return decisionsOf(all);
    }

    QStringList plannedDecisions() const {
        QList<Placement> plan = planSelectedFiles(*m_job);
        std::sort(plan.begin(), plan.end(), [](const Placement& a, const Placement& b) { return a.source < b.source; });
        return decisionsOf(plan);
    }

private slots:
    void init() {
        QVERIFY(startRound());
        job().skipIdentical = true;
        job().skipIdenticalAnywhere = true;
    }

    void cleanup() { endRound(); }

    void aCopyAnywhereInTheDestinationCounts_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<Library>("library");
        QTest::addColumn<QString>("expected"); // the copy found, relative to the destination, or "placed"
        for (const MoveOption option : {MoveOption::copy, MoveOption::move}) {
            const char* kind = option == MoveOption::copy ? "copy" : "move";
            QTest::addRow("%s, a copy in another date folder", kind)
                << option << Library::copyInAnotherDateFolder << u"2020/01/01/photo.jpg"_s;
            QTest::addRow("%s, a copy under another name", kind)
                << option << Library::copyUnderAnotherName << u"2024/05/17/renamed.jpg"_s;
            QTest::addRow("%s, a copy in a folder made by hand", kind)
                << option << Library::copyInHandMadeFolder << u"Trips/Rome 2019/best.jpg"_s;
            QTest::addRow("%s, same size and other bytes is placed", kind)
                << option << Library::sameSizeOtherBytes << u"placed"_s;
            QTest::addRow("%s, many files of its size, the copy found last", kind)
                << option << Library::manyOfOneSizeCopyLast << u"Z/last.jpg"_s;
            QTest::addRow("%s, hundreds of its size in many folders, read on several threads", kind)
                << option << Library::hundredsOfOneSizeInManyFolders << u"F13/copy of it.jpg"_s;
            QTest::addRow("%s, a link in the destination to the origin file is no copy", kind)
                << option << Library::linkToTheOrigin << u"placed"_s;
            QTest::addRow("%s, a copy behind a link to a folder outside is not looked at", kind)
                << option << Library::linkToAFolderOutsideHoldingACopy << u"placed"_s;
            QTest::addRow("%s, a hard link of the origin file is the file itself", kind)
                << option << Library::hardLinkOfTheOrigin << u"placed"_s;
            QTest::addRow("%s, a copy under a staging name is not looked at", kind)
                << option << Library::copyInAStagingName << u"placed"_s;
            QTest::addRow("%s, an empty destination", kind) << option << Library::nothing << u"placed"_s;
        }
    }

    void aCopyAnywhereInTheDestinationCounts() {
        QFETCH(MoveOption, option);
        QFETCH(Library, library);
        QFETCH(QString, expected);
        job().moveOption = option;
        const QByteArray bytes = photoBytes('p');
        const FileRecordPtr photo = add(u"DCIM/photo.jpg"_s, bytes);
        const QString source = photo->path();
        const QString outside = m_root + u"/outside"_s;
        switch (library) {
        case Library::copyInAnotherDateFolder:
            QVERIFY(writeFile(m_destination + u"/2020/01/01/photo.jpg"_s, bytes));
            break;
        case Library::copyUnderAnotherName:
            QVERIFY(writeFile(m_destination + u"/2024/05/17/renamed.jpg"_s, bytes));
            break;
        case Library::copyInHandMadeFolder:
            QVERIFY(writeFile(m_destination + u"/Trips/Rome 2019/best.jpg"_s, bytes));
            break;
        case Library::sameSizeOtherBytes:
            QVERIFY(writeFile(m_destination + u"/2020/01/01/photo.jpg"_s, photoBytes('p', 'y')));
            break;
        case Library::manyOfOneSizeCopyLast:
            // Same size; some share the first bytes with the photo, one has other first bytes.
            for (const char last : {'a', 'b', 'c'})
                QVERIFY(writeFile(m_destination + u"/A/"_s + QChar(char16_t(last)) + u".jpg"_s, photoBytes('p', last)));
            QVERIFY(writeFile(m_destination + u"/A/q.jpg"_s, photoBytes('q')));
            QVERIFY(writeFile(m_destination + u"/Z/last.jpg"_s, bytes));
            break;
        case Library::hundredsOfOneSizeInManyFolders:
            // Each folder's files are read through the folder; the copy stands among the others.
            for (int folder = 0; folder < 20; ++folder) {
                const QString path = m_destination + u"/F"_s + QString::number(folder) + u'/';
                for (char last = 'a'; last < 'k'; ++last)
                    QVERIFY(writeFile(path + QChar(char16_t(last)) + u".jpg"_s, photoBytes(last, last)));
                if (folder == 13)
                    QVERIFY(writeFile(path + u"copy of it.jpg"_s, bytes));
            }
            break;
        case Library::linkToTheOrigin:
            QVERIFY(QDir().mkpath(m_destination + u"/Links"_s));
            QVERIFY(QFile::link(source, m_destination + u"/Links/photo.jpg"_s));
            break;
        case Library::linkToAFolderOutsideHoldingACopy:
            QVERIFY(writeFile(outside + u"/photo.jpg"_s, bytes));
            QVERIFY(QFile::link(outside, m_destination + u"/Elsewhere"_s));
            break;
        case Library::hardLinkOfTheOrigin:
            QVERIFY(QDir().mkpath(m_destination + u"/Hard"_s));
            QCOMPARE(::link(native(source).constData(), native(m_destination + u"/Hard/photo.jpg"_s).constData()), 0);
            break;
        case Library::copyInAStagingName:
            QVERIFY(writeFile(m_destination + u"/2020/.plivra-123-abcDEF"_s, bytes));
            break;
        case Library::nothing:
            break;
        }
        const QSet<QString> before = entriesUnder(m_destination);

        QCOMPARE(plannedDecisions(), QStringList{expected});
        const RunResult result = organizeSelectedFiles(job());
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(decisionsOf(result), QStringList{expected});
        if (expected == u"placed"_s) {
            QCOMPARE(readFile(m_destination + u"/2024/05/17/photo.jpg"_s), bytes);
        } else {
            // Nothing was added, and the copy still stands.
            QCOMPARE(entriesUnder(m_destination), before);
            QCOMPARE(readFile(m_destination + u'/' + expected), bytes);
        }
        // A copy keeps its origin; a move takes it away, placed or found in the destination.
        QCOMPARE(QFile::exists(source), option == MoveOption::copy);
    }

    // A card holding one photo twice: the first is placed, the second is then found where it went,
    // on the same disk and across file systems (where moves are held in windows and finished later).
    void aFileTwiceOnTheCardIsPlacedOnce_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("acrossFileSystems");
        QTest::newRow("copy") << MoveOption::copy << false;
        QTest::newRow("move") << MoveOption::move << false;
        QTest::newRow("move across file systems") << MoveOption::move << true;
    }

    void aFileTwiceOnTheCardIsPlacedOnce() {
        QFETCH(MoveOption, option);
        QFETCH(bool, acrossFileSystems);
        job().moveOption = option;
        const QString card = m_root + u"/card"_s;
        if (acrossFileSystems) {
            QVERIFY(QDir().mkpath(card));
            if (::mount("tmpfs", native(card).constData(), "tmpfs", 0, "size=8m") != 0)
                QSKIP("cannot mount a tmpfs (needs root)");
            m_origin = card;
            job().originPath = card;
        }
        const QByteArray bytes = photoBytes('t');
        add(u"A/one.jpg"_s, bytes);
        // Of another day: its date folder is not the first one's.
        addFile(job(), m_origin + u"/B/other name.jpg"_s, bytes, localDate(2024, 5, 18));
        for (int i = 0; i < 5; ++i)
            add(u"C/%1.jpg"_s.arg(i), photoBytes('t', char('a' + i)));
        const QStringList expected{
            u"placed"_s, u"2024/05/17/one.jpg"_s, u"placed"_s, u"placed"_s, u"placed"_s, u"placed"_s, u"placed"_s};
        const QStringList planned = plannedDecisions();
        const RunResult result = organizeSelectedFiles(job());
        if (acrossFileSystems)
            ::umount2(native(card).constData(), MNT_DETACH);
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(planned, expected);
        QCOMPARE(decisionsOf(result), expected);
        QCOMPARE(entriesUnder(m_destination + u"/2024/05/17"_s).size(), 6);
        QVERIFY(!QFile::exists(m_destination + u"/2024/05/18"_s));
    }

    // The destination holds a second mount of the origin: the card's own file seen through it is
    // never its copy; a real copy beside it still counts.
    void theOriginSeenThroughAMountInsideTheDestinationIsNoCopy_data() {
        QTest::addColumn<SecondMount::Kind>("kind");
        QTest::newRow("bind mount") << SecondMount::Kind::bind;
        QTest::newRow("bindfs") << SecondMount::Kind::bindfs;
    }

    void theOriginSeenThroughAMountInsideTheDestinationIsNoCopy() {
        QFETCH(SecondMount::Kind, kind);
        job().moveOption = MoveOption::move;
        const QByteArray bytes = photoBytes('m');
        const FileRecordPtr photo = add(u"photo.jpg"_s, bytes);
        add(u"kept.jpg"_s, photoBytes('k'));
        QVERIFY(writeFile(m_destination + u"/Archive/kept copy.jpg"_s, photoBytes('k')));
        SecondMount mount;
        QString whyNot;
        if (!mount.mount(kind, m_origin, m_destination + u"/Card"_s, whyNot))
            QSKIP(qPrintable(whyNot));
        const QStringList expected{u"Archive/kept copy.jpg"_s, u"placed"_s};
        QCOMPARE(plannedDecisions(), expected);
        const RunResult result = organizeSelectedFiles(job());
        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        QCOMPARE(decisionsOf(result), expected);
        QCOMPARE(readFile(m_destination + u"/2024/05/17/photo.jpg"_s), bytes);
        QVERIFY(!QFile::exists(photo->path()));
    }

    // A move removes the origin whose copy stands in a folder made by hand; undo gives it back,
    // with its time, and the copy stays.
    void undoBringsBackAnOriginRemovedForACopyAnywhere() {
        job().moveOption = MoveOption::move;
        const QByteArray bytes = photoBytes('u');
        const FileRecordPtr photo = add(u"DCIM/photo.jpg"_s, bytes);
        const QString copy = m_destination + u"/Family/Summer/IMG_1234.jpg"_s;
        QVERIFY(writeFile(copy, bytes));
        const QString journalPath = m_root + u"/journal.jsonl"_s;
        QString problem;
        {
            const std::unique_ptr<RunJournal> journal =
                RunJournal::open(journalPath, JournalHeader::forJob(job()), problem);
            QVERIFY2(journal, qPrintable(problem));
            RunObserver observer;
            observer.handled = [&journal](const HandledFile& handled) { journal->add(handled); };
            observer.originsGoing = [&journal](const QList<HandledFile>& going) { return journal->add(going); };
            const RunResult result = organizeSelectedFiles(job(), observer);
            QCOMPARE(decisionsOf(result), QStringList{u"Family/Summer/IMG_1234.jpg"_s});
        }
        QVERIFY(!QFile::exists(photo->path()));
        const std::optional<JournalUndo> undo = JournalUndo::read(journalPath, problem);
        QVERIFY2(undo, qPrintable(problem));
        QStringList reasons;
        undo->run(false, [&reasons](const JournalUndo::Step& step) {
            if (!step.done)
                reasons.append(step.reason);
        });
        QCOMPARE(reasons, QStringList());
        QCOMPARE(readFile(photo->path()), bytes);
        QVERIFY(sameTime(status(photo->path()).st_mtim, may17));
        QCOMPARE(readFile(copy), bytes);
    }

    // The index keeps only files of the sizes asked for, never a link, and leaves out the origin
    // lying inside the destination.
    void theIndexKeepsOnlyFilesOfTheRunsSizes() {
        QVERIFY(writeFile(m_destination + u"/a/five"_s, "12345"));
        QVERIFY(writeFile(m_destination + u"/a/four"_s, "1234"));
        QVERIFY(writeFile(m_destination + u"/b/c/five too"_s, "abcde"));
        QVERIFY(writeFile(m_destination + u"/Import/five on the card"_s, "ABCDE"));
        QVERIFY(QFile::link(m_destination + u"/a/five"_s, m_destination + u"/b/link to five"_s));
        const LibraryIndex index(m_destination, {5}, m_destination + u"/Import"_s);
        QCOMPARE(index.error(), 0);
        QVERIFY(!index.unlisted());
        QCOMPARE(index.count(), 2);
    }

    // A folder of the library that cannot be listed is named in the run's result with the reason;
    // a copy in it is not found and the file is placed, a copy elsewhere still counts. The walk
    // reads the first levels itself and the deeper ones on its threads. The plan, made before the
    // run, takes the same decisions and names the same folder.
    void aFolderThatCannotBeListedIsReported_data() {
        QTest::addColumn<QString>("locked");
        QTest::addRow("at the top") << u"Trips"_s;
        QTest::addRow("deep down") << u"Trips/2019/Rome/day 1/best"_s;
    }
    void aFolderThatCannotBeListedIsReported() {
        QFETCH(QString, locked);
        const QByteArray inLocked = photoBytes('l');
        const QByteArray elsewhere = photoBytes('e');
        add(u"in locked.jpg"_s, inLocked);
        add(u"elsewhere.jpg"_s, elsewhere);
        const QString lockedPath = m_destination + u'/' + locked;
        QVERIFY(writeFile(lockedPath + u"/copy.jpg"_s, inLocked));
        QVERIFY(writeFile(m_destination + u"/2001/02/03/copy.jpg"_s, elsewhere));
        QVERIFY(::chmod(QFile::encodeName(lockedPath).constData(), 0) == 0);
        const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(lockedPath).constData(), 0755); });
        QList<Placement> plan;
        PlanResult planned;
        RunResult result;
        {
            const WithoutCapabilities unprivileged;
            if (!unprivileged.works())
                QSKIP("cannot drop root's capabilities here, and root lists every folder");
            planned = planSelectedFiles(job(), [&plan](const Placement& placement) { plan.append(placement); });
            result = organizeSelectedFiles(job());
        }
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(decisionsOf(result), (QStringList{u"2001/02/03/copy.jpg"_s, u"placed"_s}));
        QVERIFY(result.unlistedFolder);
        QCOMPARE(result.unlistedFolder->path, lockedPath);
        QCOMPARE(result.unlistedFolder->errorCode, EACCES);
        QVERIFY(!result.unlistedFolder->osMessage.isEmpty());
        std::sort(plan.begin(), plan.end(), [](const Placement& a, const Placement& b) { return a.source < b.source; });
        QCOMPARE(decisionsOf(plan), decisionsOf(result));
        QVERIFY(planned.unlistedFolder);
        QCOMPARE(planned.unlistedFolder->text(), result.unlistedFolder->text());
    }

    // A stop ends the walk of the library: nothing more is read, and the run places nothing.
    void aStopEndsTheWalk() {
        const QByteArray bytes = photoBytes('s');
        add(u"photo.jpg"_s, bytes);
        for (int folder = 0; folder < 20; ++folder)
            QVERIFY(writeFile(m_destination + u"/f"_s + QString::number(folder) + u"/deep/copy.jpg"_s, bytes));
        const std::atomic_bool stop = true;
        const LibraryIndex index(m_destination, {qint64(bytes.size())}, std::nullopt, StopRequest(&stop));
        QCOMPARE(index.count(), 0);
        const RunResult result = organizeSelectedFiles(job(), RunObserver(), stop);
        QVERIFY(result.stopped);
        QVERIFY(result.placements.isEmpty() && result.alreadyInDestination.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLibrarySkip)
#include "test_library_skip.moc"
