// Runs that meet the destination's own files again: skipping identical copies, reading copies back
// before an original goes, and undoing a run from its journal.
#include "dates/date_layout.h"
#include "files/native_path.h"
#include "journal/journal_undo.h"
#include "journal/run_journal.h"
#include "placement/file_placement.h"
#include "placement_fixture.h"
#include "run/organize_run.h"
#include "run_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using namespace Qt::StringLiterals;
using namespace fixture;

// Runs the organiser on small trees of origin and destination files, then checks both the result
// it reports and what the disk holds. Where undo is tested, a run writes its journal through
// observer callbacks, and the journal is then read back and played in reverse, sometimes after the
// disk or the journal has been altered. The fixture's job, folders and catalogue are shared state,
// set up before a test row and dropped after it. Options must therefore be set on the job before a
// plan or a run, and snapshots taken before the run that they are compared with. Rows that need a
// second file system skip themselves when none can be mounted.
Q_DECLARE_METATYPE(MoveOption)

// What is done to the disk or to the journal after a run, before its undo.
enum class Tampering {
    // The origin's path then opens the copy's own bytes, so a comparison that follows links finds
    // the two alike although just one file is left.
    originReplacedByLinkToCopy,
    copiedLineOnOneFile,
    // The source is spelled as a path below the origin, yet it resolves to the copy itself;
    // comparing the two strings would not reveal that.
    copiedLineThroughDotDot,
    movedLineToElsewhere,
    dateFolderReplacedByLink,
    originFolderReplacedByLink,
    forgedHeaderNamingOtherFolders,
};
// QTest's data tables hold a value as a QVariant, hence the registration. The macro specialises a
// Qt template and has to stand outside any namespace, after the enum is complete.
Q_DECLARE_METATYPE(Tampering)

namespace {

// The day whose folder, 2024/05/17, the tests expect. Files and journal lines made by hand take
// this time, so that the two agree.
const timespec may17 = localDate(2024, 5, 17);

// Flips the first byte of the file at `path`.
void damage(const QString& path) {
    // Opened for reading and writing without truncation: the length stays as it was, so just a
    // look at the bytes can reveal the damage.
    const int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
    char byte = 0;
    // An empty file gives 0 bytes here and is left alone. Flipping the lowest bit is sure to
    // change the byte: 'v' (0x76) becomes 'w' (0x77).
    if (fd >= 0 && ::pread(fd, &byte, 1, 0) == 1) {
        byte = char(byte ^ 0x01);
        if (::pwrite(fd, &byte, 1, 0) != 1)
            qWarning("cannot damage the copy");
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace

// QTest calls init() and cleanup() around each row of a data-driven test, not once per function,
// so a row cannot see the files or job options of the row before it. A failed QVERIFY or QCOMPARE
// returns from the test at once, which is why whatever must be undone belongs in cleanup().
class TestRerunSafety final : public QObject, private RunFixture {
    Q_OBJECT

private:
    // Makes the origin a file system of its own, so that a move to the destination copies.
    bool originOnAnotherDisk() { return RunFixture::originOnAnotherDisk("8m"); }

    // A run with its journal written to `journalPath`.
    RunResult runWithJournal(const QString& journalPath) {
        QString problem;
        // The header is built from the job as it stands now, so a test has to set its options
        // before it calls this. Opening a path that already holds a journal adds to it, which the
        // dry undo test relies on for its two runs.
        const std::unique_ptr<RunJournal> journal =
            RunJournal::open(journalPath, JournalHeader::forJob(job()), problem);
        // Without a journal the run is not started, so the origin stays as it is.
        if (!journal) {
            qWarning() << problem;
            return RunResult();
        }
        RunObserver observer;
        // Reports what has been done: a folder made, a file placed or skipped. The journal's error
        // code is dropped here, since by now the step has happened; the callback below is the one
        // that can stop a run.
        observer.handled = [&journal](const HandledFile& handled) { journal->add(handled); };
        // Called before the origins in the list go, so that undo can find their way back even if
        // the run ends between this line and the move. The first nonzero code is handed back to
        // the run, which then leaves these origins in place and stops.
        observer.originsGoing = [&journal](const QList<HandledFile>& going) {
            for (const HandledFile& handled : going) {
                if (const int error = journal->add(handled); error != 0)
                    return error;
            }
            return 0;
        };
        // The journal lives until this function returns, so callers read its file when no writer
        // is left.
        return organizeSelectedFiles(job(), observer);
    }

    // Reads the journal afresh and undoes it for real. False means either that the journal could
    // not be read or that some step was refused; `reasons` tells the two apart, as it stays empty
    // in the first case.
    bool undo(const QString& journalPath, QStringList* reasons = nullptr) {
        QString problem;
        const std::optional<JournalUndo> undo = JournalUndo::read(journalPath, problem);
        if (!undo)
            return false;
        return undo->run(false, [reasons](const JournalUndo::Step& step) {
            // Folders that stay are left out of the reasons. One edited photo keeps its date
            // folders in place as well, and without this test a comparison with a single expected
            // reason would fail.
            if (reasons && !step.done && step.file.action != HandledFile::Action::folderMade)
                reasons->append(step.reason);
        });
    }

private slots:
    // If this check fails, QTest does not run the test function for that row.
    void init() { QVERIFY(startRound()); }

    void cleanup() {
        // The hook is static and outlives the test. One test installs a lambda that refers to its
        // own local counter, so a hook left behind after an early return would damage copies of
        // the next test or use a variable that is gone. An empty function removes it.
        PendingCopy::setCopyWrittenHook({});
        endRound();
    }

    void aFileAlreadyInTheDestinationIsNotPlacedAgain_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("plainNameHolds");   // photo.jpg
        QTest::addColumn<QByteArray>("counterNameHolds"); // photo(1).jpg; "-": none
        QTest::addColumn<QString>("expectedTarget");
        QTest::addColumn<bool>("skipped");
        // The same five cases are run for both options, which gives ten rows: finding an identical
        // file must not depend on whether the origin goes afterwards.
        for (const MoveOption option : {MoveOption::copy, MoveOption::move}) {
            const char* kind = option == MoveOption::copy ? "copy" : "move";
            QTest::addRow("%s, identical under the plain name", kind)
                << option << QByteArray("same bytes") << QByteArray("same bytes") << QByteArray("-") << u"photo.jpg"_s
                << true;
            // The plain name is taken by other bytes, so the search must go on to photo(1).jpg,
            // find its match there and not settle for the free name photo(2).jpg.
            QTest::addRow("%s, identical under a counter name", kind)
                << option << QByteArray("same bytes") << QByteArray("other") << QByteArray("same bytes")
                << u"photo(1).jpg"_s << true;
            QTest::addRow("%s, same name and other bytes gets the next counter", kind)
                << option << QByteArray("same bytes") << QByteArray("other") << QByteArray("-") << u"photo(1).jpg"_s
                << false;
            // All three contents are 10 bytes long and differ in the last byte, so neither the
            // size nor the first bytes can settle the question. With photo.jpg and photo(1).jpg
            // both taken, the next name is photo(2).jpg.
            QTest::addRow("%s, same size and other bytes gets the next counter", kind)
                << option << QByteArray("same bytes") << QByteArray("same bytez") << QByteArray("same bytey")
                << u"photo(2).jpg"_s << false;
            // Two files of no bytes count as identical: the origin is skipped and not given a
            // counter name.
            QTest::addRow("%s, an empty file beside an empty file", kind)
                << option << QByteArray() << QByteArray("") << QByteArray("-") << u"photo.jpg"_s << true;
        }
    }

    void aFileAlreadyInTheDestinationIsNotPlacedAgain() {
        QFETCH(MoveOption, option);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, plainNameHolds);
        QFETCH(QByteArray, counterNameHolds);
        QFETCH(QString, expectedTarget);
        QFETCH(bool, skipped);
        const FileRecordPtr record = add(u"card/photo.jpg"_s, content);
        QVERIFY(writeFile(m_day + u"photo.jpg"_s, plainNameHolds));
        if (counterNameHolds != "-")
            QVERIFY(writeFile(m_day + u"photo(1).jpg"_s, counterNameHolds));
        job().moveOption = option;
        job().skipIdentical = true;
        // Taken after the destination's own files are written and before the run, so that a
        // skipped file can be shown to add neither a file nor a folder.
        const QSet<QString> destinationBefore = entriesUnder(m_destination);

        // The plan has to be made before the run. Afterwards the destination holds the new file,
        // and under a move the origin is gone, so a later plan would describe another state.
        const QList<Placement> plan = planSelectedFiles(job());
        const RunResult result = organizeSelectedFiles(job());

        QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.value(0).text()));
        // For a skipped file the target names the identical file found, not a place where
        // something was written. Plan and run are both held against this one value, so the plan
        // has to foretell the skip as well as the name.
        const Placement expected{record->path(), m_day + expectedTarget, placementDate(*record), DateOrigin::file,
                                 skipped};
        QCOMPARE(handledOf(result, plan), QList<Placement>{expected});
        QCOMPARE(plan, QList<Placement>{expected});
        QCOMPARE(result.alreadyInDestination.size(), skipped ? 1 : 0);
        QCOMPARE(readFile(m_day + expectedTarget), content);
        if (skipped)
            QCOMPARE(entriesUnder(m_destination), destinationBefore);
        // A move removes the origin in both cases; a copy keeps it.
        QCOMPARE(QFileInfo::exists(record->path()), option == MoveOption::copy);
    }

    void twoIdenticalFilesOfOneRunArePlacedOnce_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    // The plan sees the bytes of a file it placed itself earlier: those of that file's origin.
    void twoIdenticalFilesOfOneRunArePlacedOnce() {
        QFETCH(MoveOption, option);
        // All three want the name photo.jpg on the same day. The second matches the first and is
        // skipped; the third differs and must get photo(1).jpg, which shows that the skipped one
        // used up no counter.
        const FileRecordPtr first = add(u"one/photo.jpg"_s, "alike");
        const FileRecordPtr second = add(u"two/photo.jpg"_s, "alike");
        const FileRecordPtr third = add(u"three/photo.jpg"_s, "unlike");
        job().moveOption = option;
        job().skipIdentical = true;

        const QList<Placement> plan = planSelectedFiles(job());
        // Under a move the first origin has gone by the time the run reaches the second file, so
        // the comparison must use the copy placed in the destination; the plan, which places
        // nothing, has no such copy to read.
        const RunResult result = organizeSelectedFiles(job());

        const QList<Placement> expected{
            {first->path(), m_day + u"photo.jpg"_s, placementDate(*first)},
            {second->path(), m_day + u"photo.jpg"_s, placementDate(*second), DateOrigin::file, true},
            {third->path(), m_day + u"photo(1).jpg"_s, placementDate(*third)}};
        QCOMPARE(plan, expected);
        QCOMPARE(handledOf(result, plan), expected);
        // The whole tree is compared, folders included (they end in a slash), so a surplus
        // photo(2).jpg or a forgotten temporary file would fail here.
        QCOMPARE(entriesUnder(m_destination), (QSet<QString>{u"2024/"_s, u"2024/05/"_s, u"2024/05/17/"_s,
                                                             u"2024/05/17/photo.jpg"_s, u"2024/05/17/photo(1).jpg"_s}));
    }

    void withoutTheOptionAnIdenticalFileGetsACounterName() {
        add(u"photo.jpg"_s, "same");
        QVERIFY(writeFile(m_day + u"photo.jpg"_s, "same"));
        // skipIdentical is left at its default. Equal bytes then make no difference, and the taken
        // name is treated like any other clash.
        const RunResult result = organizeSelectedFiles(job());
        QCOMPARE(result.placements.size(), 1);
        QCOMPARE(result.placements.first().target, m_day + u"photo(1).jpg"_s);
        QVERIFY(result.alreadyInDestination.isEmpty());
    }

    void aCopyDamagedBeforeItIsReadBackKeepsTheOrigin_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("move across file systems") << MoveOption::move;
        QTest::newRow("verified copy") << MoveOption::copy;
    }

    void aCopyDamagedBeforeItIsReadBackKeepsTheOrigin() {
        QFETCH(MoveOption, option);
        // On one disk a move is a rename: no copy is written, so there would be nothing to damage
        // or read back.
        if (option == MoveOption::move && !originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        const QByteArray content(300000, 'v');
        const FileRecordPtr record = add(u"photo.jpg"_s, content);
        job().moveOption = option;
        // Set for the copy row alone. The move row leaves it off and still expects the error,
        // because a move between file systems has to check its copy before it removes the origin,
        // whether asked to or not.
        job().verifyCopies = option == MoveOption::copy;
        // The hook gets the path of the copy once it is written and before it is read back, so the
        // flipped byte stands for a disk that did not keep what it was given.
        PendingCopy::setCopyWrittenHook(&damage);

        const RunResult result = organizeSelectedFiles(job());

        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors.first().operation,
                 u"The copy read back from the disk differs from the original, which was kept"_s);
        QVERIFY(result.placements.isEmpty());
        QCOMPARE(readFile(record->path()), content);
        QVERIFY(!QFileInfo::exists(m_day + u"photo.jpg"_s));
        // The damaged copy must be gone under any name, including the temporary one it had before
        // it would have taken photo.jpg.
        QCOMPARE(entriesUnder(m_day), QSet<QString>());
    }

    // Moves across file systems are written out and read back in windows of several files; a copy
    // that fails its reading keeps its origin and leaves its name to the next file, as it would alone.
    void aDamagedCopyInAWindowKeepsOnlyItsOwnOrigin_data() {
        QTest::addColumn<int>("damaged"); // 1-based, in catalogue order
        QTest::addColumn<QStringList>("targets");
        // The targets are the same in all three rows, because names go to the copies that survive.
        // If a's copy is damaged, b gets photo.jpg and c gets photo(1).jpg; if c's is, a and b get
        // them.
        QTest::newRow("the first of three") << 1 << QStringList{u"photo.jpg"_s, u"photo(1).jpg"_s};
        QTest::newRow("the middle one") << 2 << QStringList{u"photo.jpg"_s, u"photo(1).jpg"_s};
        QTest::newRow("the last one") << 3 << QStringList{u"photo.jpg"_s, u"photo(1).jpg"_s};
    }

    void aDamagedCopyInAWindowKeepsOnlyItsOwnOrigin() {
        QFETCH(int, damaged);
        QFETCH(QStringList, targets);
        if (!originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        QList<FileRecordPtr> records;
        QList<QByteArray> contents;
        for (const char* folder : {"a", "b", "c"}) {
            // Each file is filled with its folder's letter, so the bytes found under photo.jpg
            // later tell which origin they came from.
            contents.append(QByteArray(100000, *folder));
            records.append(add(QLatin1StringView(folder) + u"/photo.jpg"_s, contents.last()));
        }
        job().moveOption = MoveOption::move;
        int readings = 0;
        // Counts the copies as they are written and damages the one whose number matches: with
        // `damaged` at 2, the first copy passes, the second is changed and the third passes.
        PendingCopy::setCopyWrittenHook([&readings, damaged](const QString& copy) {
            if (++readings == damaged)
                damage(copy);
        });
        QStringList handled;
        RunObserver observer;
        // Folders are noted by target and files by source, which puts both kinds of report in one
        // list and lets their order be checked.
        observer.handled = [&handled](const HandledFile& file) {
            handled.append(file.action == HandledFile::Action::folderMade ? file.target : file.source);
        };

        const RunResult result = organizeSelectedFiles(job(), observer);

        // Three files, three calls: a copy that moves up to a name left free by a failed one is
        // not written a second time.
        QCOMPARE(readings, 3);
        // Taking the failed file out of both lists closes the gap, so index i now means the same
        // survivor in `records`, `contents`, `targets` and the result's placements. With `damaged`
        // at 2, index 1 is file c.
        const FileRecordPtr kept = records.takeAt(damaged - 1);
        const QByteArray keptContent = contents.takeAt(damaged - 1);
        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors.first().source, kept->path());
        QCOMPARE(result.errors.first().operation,
                 u"The copy read back from the disk differs from the original, which was kept"_s);
        QCOMPARE(readFile(kept->path()), keptContent);
        QCOMPARE(result.placements.size(), 2);
        // Folders must be reported before the files put in them, and from the outside in. Undo
        // works through a journal from its end, so this order lets it empty a folder before it
        // tries to remove it.
        QStringList expectedHandled{m_destination + u"/2024"_s, m_destination + u"/2024/05"_s,
                                    m_destination + u"/2024/05/17"_s};
        for (qsizetype i = 0; i < records.size(); ++i) {
            QCOMPARE(result.placements.at(i).source, records.at(i)->path());
            QCOMPARE(result.placements.at(i).target, m_day + targets.at(i));
            QCOMPARE(readFile(m_day + targets.at(i)), contents.at(i));
            QVERIFY(!QFileInfo::exists(records.at(i)->path()));
            expectedHandled.append(records.at(i)->path());
        }
        QCOMPARE(handled, expectedHandled);
        QCOMPARE(entriesUnder(m_day), (QSet<QString>{targets.at(0), targets.at(1)}));
    }

    // A stop while copies wait in a window: the files begun are finished, those after stay.
    void aStopDuringAWindowFinishesTheFilesBegun() {
        if (!originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        QList<FileRecordPtr> records;
        // Different names and different letters, so no counter is involved and a mixed-up copy
        // would show.
        for (int i = 0; i < 6; ++i)
            records.append(add(u"photo%1.jpg"_s.arg(i), QByteArray(50000, char('a' + i))));
        job().moveOption = MoveOption::move;
        std::atomic_bool stop = false;
        RunObserver observer;
        qsizetype lastProgress = 0;
        // The stop is raised from inside the run, at the report for the third file, while copies
        // may still be waiting to be read back. The run holds a reference to the flag and sees the
        // change without being called again.
        observer.progress = [&](const QString&, qsizetype processed, qsizetype) {
            lastProgress = processed;
            if (processed == 3)
                stop = true;
        };

        const RunResult result = organizeSelectedFiles(job(), observer, stop);

        QVERIFY(result.stopped);
        // The total shrinks from 6 to the 3 files begun, so the last progress report equals the
        // total although the run was cut short.
        QCOMPARE(result.total, 3);
        QCOMPARE(lastProgress, 3);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.placements.size(), 3);
        QSet<QString> placed;
        for (int i = 0; i < 6; ++i) {
            const QString name = u"photo%1.jpg"_s.arg(i);
            // The first three origins went and the last three must still be there; an origin
            // missing from index 3 on would mean that a file was started after the stop.
            QCOMPARE(QFileInfo::exists(records.at(i)->path()), i >= 3);
            if (i < 3) {
                QCOMPARE(readFile(m_day + name), QByteArray(50000, char('a' + i)));
                placed.insert(name);
            }
        }
        // No copy of the files not begun, named or hidden.
        QCOMPARE(entriesUnder(m_day), placed);
    }

    void aVerifiedRunPlacesWholeCopies_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("move across file systems") << MoveOption::move;
        QTest::newRow("verified copy") << MoveOption::copy;
    }

    void aVerifiedRunPlacesWholeCopies() {
        QFETCH(MoveOption, option);
        if (option == MoveOption::move && !originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        const QByteArray content(300000, 'w');
        const FileRecordPtr record = add(u"photo.jpg"_s, content);
        job().moveOption = option;
        // As in the damaged case, only the copy has to ask for the check; the move across file
        // systems is expected to make it unasked.
        job().verifyCopies = option == MoveOption::copy;
        QString digest;
        RunObserver observer;
        observer.handled = [&digest](const HandledFile& handled) {
            // Folders come through the same callback and have no bytes to digest, so they are
            // passed over.
            if (handled.action != HandledFile::Action::folderMade)
                digest = handled.digest;
        };

        const RunResult result = organizeSelectedFiles(job(), observer);

        QVERIFY(result.errors.isEmpty());
        QCOMPARE(readFile(m_day + u"photo.jpg"_s), content);
        // Both rows must hand the observer a digest, which is also what a journal gets to store.
        // If the reading back were left out and no digest made, the string would be empty here.
        QCOMPARE(digest.size(), 32);
        QCOMPARE(QFileInfo::exists(record->path()), option == MoveOption::copy);
    }

    void undoPutsTheOriginBack_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("acrossDisks");
        QTest::newRow("copy") << MoveOption::copy << false;
        QTest::newRow("move on the same disk") << MoveOption::move << false;
        QTest::newRow("move across file systems") << MoveOption::move << true;
    }

    void undoPutsTheOriginBack() {
        QFETCH(MoveOption, option);
        QFETCH(bool, acrossDisks);
        if (acrossDisks && !originOnAnotherDisk())
            QSKIP("cannot mount a second file system here (needs root)");
        add(u"a/one.jpg"_s, "one");
        add(u"a/b/two.jpg"_s, QByteArray(200000, 't'));
        add(u"three.png"_s, "three");
        // Puts a file of the destination's own in 2024 before the run. Undo may remove the folders
        // that the run made, but 2024 was there already and has to stay along with its file.
        QVERIFY(writeFile(m_destination + u"/2024/kept.txt"_s, "the destination's own"));
        // Evaluated on the spot, before the run. Folders are kept as keys with a trailing slash
        // and an empty value, so the later comparison of keys covers them too.
        const QMap<QString, QByteArray> originBefore = [this] {
            QMap<QString, QByteArray> contents;
            for (const QString& entry : entriesUnder(m_origin))
                contents.insert(entry, entry.endsWith(u'/') ? QByteArray() : readFile(m_origin + u'/' + entry));
            return contents;
        }();
        // Read from the disk before the run, to show that the way back restores the time as well
        // as the bytes, also when the file is copied between disks.
        const timespec twoModified = status(m_origin + u"/a/b/two.jpg"_s).st_mtim;
        const QSet<QString> destinationBefore = entriesUnder(m_destination);
        job().moveOption = option;
        // With this on, a move also clears away a/ and a/b/ once they are empty, so undo has to
        // make them again before two.jpg can return.
        job().deleteEmptyFolders = option == MoveOption::move;
        const QString journal = m_root + u"/journal.jsonl"_s;

        const RunResult result = runWithJournal(journal);
        QVERIFY(result.errors.isEmpty());
        QVERIFY(undo(journal));

        for (auto entry = originBefore.cbegin(); entry != originBefore.cend(); ++entry) {
            if (!entry.key().endsWith(u'/'))
                QCOMPARE(readFile(m_origin + u'/' + entry.key()), entry.value());
        }
        // Equality of the sets works both ways: nothing is missing from the origin, and undo has
        // left no extra file or temporary name in it.
        QCOMPARE(entriesUnder(m_origin), QSet<QString>(originBefore.keyBegin(), originBefore.keyEnd()));
        QVERIFY(sameTime(status(m_origin + u"/a/b/two.jpg"_s).st_mtim, twoModified));
        QCOMPARE(entriesUnder(m_destination), destinationBefore);
    }

    void undoOfAJournalCutShortReversesWhatItHolds() {
        job().moveOption = MoveOption::move;
        for (int i = 0; i < 4; ++i)
            add(u"photo%1.jpg"_s.arg(i), "bytes " + QByteArray::number(i));
        const QString journal = m_root + u"/journal.jsonl"_s;
        QVERIFY(runWithJournal(journal).errors.isEmpty());
        // As a run killed right after its last rename leaves it: the line that settles that move
        // cut in the middle. The line written before the rename still holds what undo needs.
        QByteArray lines = readFile(journal);
        // The file ends in a newline, so the search starts one byte before it and finds the
        // newline that ends the line before the last. Keeping 20 bytes from there leaves that
        // newline and the first 19 bytes of the last line.
        const qsizetype lastLine = lines.lastIndexOf('\n', lines.size() - 2);
        lines.truncate(lastLine + 20);
        QVERIFY(writeFile(journal, lines));

        QString problem;
        const std::optional<JournalUndo> reader = JournalUndo::read(journal, problem);
        QVERIFY(reader);
        // The cut line is counted and passed over; it does not make the whole journal unreadable.
        QCOMPARE(reader->unreadableLines(), 1);
        QVERIFY(undo(journal));

        // photo3.jpg is the one whose last line was cut. It returns as well, because the line from
        // originsGoing is enough for undo.
        QCOMPARE(entriesUnder(m_origin),
                 (QSet<QString>{u"photo0.jpg"_s, u"photo1.jpg"_s, u"photo2.jpg"_s, u"photo3.jpg"_s}));
        QCOMPARE(entriesUnder(m_destination), QSet<QString>());
    }

    void undoKeepsWhatChangedAfterTheRun_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<QString>("reason");
        // Undoing a copy deletes it, which is allowed as long as the original still holds the same
        // bytes. Undoing a move takes the file back, so there the question is whether it is still
        // the file that was moved.
        QTest::newRow("copy") << MoveOption::copy << u"The copy differs from the original now: it is kept"_s;
        QTest::newRow("move") << MoveOption::move << u"The file changed after the run: it is kept"_s;
    }

    void undoKeepsWhatChangedAfterTheRun() {
        QFETCH(MoveOption, option);
        QFETCH(QString, reason);
        const FileRecordPtr record = add(u"photo.jpg"_s, "as copied");
        job().moveOption = option;
        const QString journal = m_root + u"/journal.jsonl"_s;
        QVERIFY(runWithJournal(journal).errors.isEmpty());
        QVERIFY(writeFile(m_day + u"photo.jpg"_s, "edited after the run"));

        QStringList reasons;
        QVERIFY(!undo(journal, &reasons));

        // Exactly one reason is expected, although the date folders must stay too: undo() leaves
        // folders out.
        QCOMPARE(reasons, QStringList{reason});
        QCOMPARE(readFile(m_day + u"photo.jpg"_s), QByteArray("edited after the run"));
        QCOMPARE(QFileInfo::exists(record->path()), option == MoveOption::copy);
    }

    // A name whose bytes are not UTF-8 goes into the journal escaped and comes back with its bytes.
    void undoKeepsNamesThatAreNotUtf8() {
        // The byte 0xE9 followed by a space is not valid UTF-8. That space also ends the
        // hexadecimal escape in the C++ literal. The quotes and the tab add characters that JSON
        // needs escaped, so the name tries both kinds of escaping at once.
        const QByteArray nativeName = native(m_origin) + "/caf\xe9 \"quoted\"\t.jpg";
        const QString path = pathFromNative(nativeName);
        const int fd = ::open(nativeName.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "bytes", 5), ssize_t(5));
        ::close(fd);
        const timespec times[2] = {may17, may17};
        QVERIFY(::utimensat(AT_FDCWD, nativeName.constData(), times, 0) == 0);
        // Made by hand: the fixture's helpers name files through QFile, which would lose the byte.
        auto record = std::make_shared<FileRecord>();
        record->setPath(path);
        // Must agree with the disk, where the file holds the 5 bytes of "bytes": this record is
        // made by hand, and no scan fills it in.
        record->size = 5;
        record->modified = localTime(may17);
        record->created = localTime(may17);
        addToCatalogue(job(), record);
        job().moveOption = MoveOption::move;
        const QString journal = m_root + u"/journal.jsonl"_s;
        QVERIFY(runWithJournal(journal).errors.isEmpty());
        // Shows that the move did happen; otherwise the check after the undo would pass on a file
        // that had stayed where it was.
        QVERIFY(!entryExists(path));

        QVERIFY(undo(journal));

        QVERIFY(entryExists(path));
        QCOMPARE(entriesUnder(m_destination), QSet<QString>());
    }

    // A copy, then a move with --skip-identical that only removes the origins: the undo brings the
    // origins back before it meets the copies, and its dry run must see that too.
    void aDryUndoSaysWhatTheUndoDoes() {
        add(u"a.jpg"_s, "first");
        add(u"sub/b.jpg"_s, "second");
        const QString journal = m_root + u"/journal.jsonl"_s;
        QVERIFY(runWithJournal(journal).errors.isEmpty());
        job().moveOption = MoveOption::move;
        job().skipIdentical = true;
        // The second run writes to the same journal. Both files are found in the destination, so
        // it places nothing and just removes the two origins.
        QCOMPARE(runWithJournal(journal).alreadyInDestination.size(), 2);
        QString problem;
        const std::optional<JournalUndo> reader = JournalUndo::read(journal, problem);
        QVERIFY(reader);
        // Turns a pass into text: one line per step with its action, target and outcome, then a
        // line for the overall result. Comparing the two lists therefore checks order, refusals
        // and the returned value together.
        const auto stepsOf = [&reader](bool dryRun) {
            QStringList steps;
            const bool all = reader->run(dryRun, [&steps](const JournalUndo::Step& step) {
                steps.append(RunJournal::actionName(step.file.action) + u' ' + step.file.target + u' ' +
                             (step.done ? u"done"_s : step.reason));
            });
            steps.append(all ? u"all"_s : u"not all"_s);
            return steps;
        };

        // The dry pass has to come first, as the real one changes the disk. It cannot just look at
        // the disk either: when it reaches the copies, the origins are still missing there, and it
        // must count those that its earlier steps would have brought back.
        const QStringList planned = stepsOf(true);
        const QStringList done = stepsOf(false);

        QCOMPARE(planned, done);
        QCOMPARE(done.last(), u"all"_s);
        QCOMPARE(readFile(m_origin + u"/sub/b.jpg"_s), QByteArray("second"));
        QCOMPARE(entriesUnder(m_destination), QSet<QString>());
    }

    // Undo acts only on what the run made, reached only through what it made: after each tampering,
    // nothing outside the run's trees changes, and the file the tampering aims at stays whole.
    void undoTouchesOnlyWhatTheRunMade_data() {
        QTest::addColumn<Tampering>("tampering");
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("originals replaced by links to their copies")
            << Tampering::originReplacedByLinkToCopy << MoveOption::copy;
        QTest::newRow("a copied line whose source is its target") << Tampering::copiedLineOnOneFile << MoveOption::copy;
        QTest::newRow("a copied line whose source reaches the copy through ..")
            << Tampering::copiedLineThroughDotDot << MoveOption::copy;
        QTest::newRow("a moved line from a file outside to a place outside")
            << Tampering::movedLineToElsewhere << MoveOption::copy;
        QTest::newRow("a date folder replaced by a link to a backup")
            << Tampering::dateFolderReplacedByLink << MoveOption::copy;
        QTest::newRow("an origin folder replaced by a link to a backup")
            << Tampering::originFolderReplacedByLink << MoveOption::move;
        QTest::newRow("a header naming a backup as destination, with a moved line under it")
            << Tampering::forgedHeaderNamingOtherFolders << MoveOption::move;
    }

    void undoTouchesOnlyWhatTheRunMade() {
        QFETCH(Tampering, tampering);
        QFETCH(MoveOption, option);
        const FileRecordPtr record = add(u"a/photo.jpg"_s, "the only bytes");
        const QString copy = m_day + u"photo.jpg"_s;
        const QString backup = m_root + u"/backup"_s;
        QVERIFY(QDir().mkpath(backup));
        QVERIFY(writeFile(backup + u"/photo.jpg"_s, "the only bytes"));
        // Same bytes, size and time as the tampered lines claim, so a refusal cannot rest on the
        // file looking changed.
        QVERIFY(setTimes(backup + u"/photo.jpg"_s, may17, may17));
        const QString outside = m_root + u"/outside.jpg"_s;
        QVERIFY(writeFile(outside, "the only bytes"));
        QVERIFY(setTimes(outside, may17, may17));
        job().moveOption = option;
        const QString journal = m_root + u"/journal.jsonl"_s;
        QVERIFY(runWithJournal(journal).errors.isEmpty());
        // Adds a well-formed line below those of the run. Its size, 14, is the length of "the only
        // bytes" and its time is the one given to the files outside, so the line itself gives undo
        // no mismatch to stumble on.
        const auto appendLine = [&journal](HandledFile::Action action, const QString& source, const QString& target) {
            HandledFile line{action, source, target, 14, localTime(may17), QString()};
            return writeFile(journal, readFile(journal) + RunJournal::lineOf(line) + '\n');
        };
        QString watched = copy; // the file that must stay whole
        switch (tampering) {
        case Tampering::originReplacedByLinkToCopy:
            // Deleting the copy now would leave a link that points nowhere, and the photo would be
            // lost from both trees.
            QVERIFY(QFile::remove(record->path()));
            QVERIFY(QFile::link(copy, record->path()));
            break;
        case Tampering::copiedLineOnOneFile:
            // The copy compared with itself is bound to match, so equal bytes alone must not allow
            // the deletion. The real origin is removed next, which leaves the copy as the last one
            // in the run's trees.
            QVERIFY(appendLine(HandledFile::Action::copied, copy, copy));
            QVERIFY(QFile::remove(record->path()));
            break;
        case Tampering::copiedLineThroughDotDot:
            QVERIFY(
                appendLine(HandledFile::Action::copied, m_origin + u"/../destination/2024/05/17/photo.jpg"_s, copy));
            QVERIFY(QFile::remove(record->path()));
            break;
        case Tampering::movedLineToElsewhere:
            // Undoing a moved line means taking the target back to the source. Here the target
            // exists and the way back is free, so the places themselves, both outside the run's
            // folders, have to be the ground for refusing.
            QVERIFY(appendLine(HandledFile::Action::moved, m_root + u"/elsewhere.jpg"_s, outside));
            watched = outside;
            break;
        case Tampering::dateFolderReplacedByLink:
            QVERIFY(QFile::remove(copy));
            QVERIFY(QDir(m_day).removeRecursively());
            // Through the link, the path of the copy now leads to the backup's photo.jpg, with the
            // same name and bytes. The link is named without the trailing slash that m_day has,
            // since the slash would ask for a folder.
            QVERIFY(QFile::link(backup, m_destination + u"/2024/05/17"_s));
            watched = backup + u"/photo.jpg"_s;
            break;
        case Tampering::originFolderReplacedByLink:
            QVERIFY(QDir(m_origin + u"/a"_s).removeRecursively());
            QVERIFY(QFile::link(backup, m_origin + u"/a"_s));
            // Frees the name, so that undo cannot refuse just because the way back is taken. What
            // is left to stop it is that the origin's folder a is now a link, through which the
            // photo would land in the backup.
            QVERIFY(QFile::remove(backup + u"/photo.jpg"_s));
            break;
        case Tampering::forgedHeaderNamingOtherFolders: {
            // The backup as a run's destination: its file stands in a date folder, as a line needs.
            JournalHeader forged = JournalHeader::forJob(job());
            // The header tells undo which folders the lines below it belong to. Both spellings,
            // plain and real, are set alike, so the forged run is consistent in itself and the
            // restore folder made below does exist.
            forged.origin = forged.originReal = m_root + u"/restore"_s;
            forged.destination = forged.destinationReal = backup;
            watched = backup + u"/2024/05/17/photo.jpg"_s;
            QVERIFY(QDir().mkpath(backup + u"/2024/05/17"_s));
            QVERIFY(QDir().mkpath(m_root + u"/restore"_s));
            QVERIFY(QFile::rename(backup + u"/photo.jpg"_s, watched));
            QVERIFY(writeFile(journal, readFile(journal) + forged.line() + '\n'));
            QVERIFY(appendLine(HandledFile::Action::moved, m_root + u"/restore/photo.jpg"_s, watched));
            break;
        }
        }
        // Taken after the tampering, which changes the backup in some cases, so that the
        // comparison shows what undo did and nothing else.
        const QSet<QString> backupBefore = entriesUnder(backup);

        QStringList reasons;
        QVERIFY(!undo(journal, &reasons));

        QCOMPARE(readFile(watched), QByteArray("the only bytes"));
        QCOMPARE(entriesUnder(backup), backupBefore);
        QVERIFY(!entryExists(m_root + u"/elsewhere.jpg"_s));
        QVERIFY(!entryExists(m_root + u"/restore/photo.jpg"_s));
        QCOMPARE(readFile(outside), QByteArray("the only bytes"));
        // undo() also returns false for a journal it cannot read. A reason shows that the journal
        // was read and that a step was weighed and refused.
        QVERIFY(!reasons.isEmpty());
    }

    // A move with --skip-identical removed the origin because the destination held its bytes under
    // other times: undo copies them back with the origin's own times and leaves the destination's file.
    void undoGivesBackAnOriginTheDestinationHeldAlready() {
        const FileRecordPtr record = add(u"photo.jpg"_s, "same bytes");
        // The nanosecond part makes the check strict: a time brought back in whole seconds would
        // differ from 123456789.
        const timespec originTime = seconds(localDate(2024, 5, 17).tv_sec, 123456789);
        QVERIFY(setTimes(record->path(), originTime, originTime));
        // Written after the origin's times are set and given none of its own, so taking the time
        // from this file would not restore the origin's.
        QVERIFY(writeFile(m_day + u"photo.jpg"_s, "same bytes"));
        job().moveOption = MoveOption::move;
        job().skipIdentical = true;
        const QString journal = m_root + u"/journal.jsonl"_s;
        QCOMPARE(runWithJournal(journal).alreadyInDestination.size(), 1);
        QVERIFY(!entryExists(record->path()));

        QStringList reasons;
        QVERIFY2(undo(journal, &reasons), qPrintable(reasons.join(u"; "_s)));

        QCOMPARE(readFile(record->path()), QByteArray("same bytes"));
        QVERIFY(sameTime(status(record->path()).st_mtim, originTime));
        // The destination held this file before the run. Undo may read it to rebuild the origin
        // but must neither move nor delete it.
        QCOMPARE(readFile(m_day + u"photo.jpg"_s), QByteArray("same bytes"));
    }

    // A journal is never one the run would move, nor a file that is not a journal, and a journal
    // without a header is not undone.
    void aJournalThatCannotBeTrustedIsRefused() {
        const FileRecordPtr record = add(u"photo.jpg"_s, "a photo");
        QString problem;
        // The folder sub does not exist, and the path comes down to journal.jsonl directly in the
        // origin. The check has to see through the ".." and must come before the file is created,
        // as the next lines show.
        QVERIFY(!RunJournal::open(m_origin + u"/sub/../journal.jsonl"_s, JournalHeader::forJob(job()), problem));
        QVERIFY(problem.contains(u"inside the origin"_s));
        QVERIFY(!entryExists(m_origin + u"/journal.jsonl"_s));
        // Four steps up from 2024/05/17 in the destination lead through 05, 2024 and the
        // destination to the common root, so this path is the photo in the origin, written as if
        // it lay in the destination.
        QVERIFY(!RunJournal::open(m_day + u"../../../../origin/photo.jpg"_s, JournalHeader::forJob(job()), problem));
        const QString other = m_root + u"/notes.txt"_s;
        QVERIFY(writeFile(other, "my notes"));
        QVERIFY(!RunJournal::open(other, JournalHeader::forJob(job()), problem));
        QVERIFY(problem.contains(u"is not a journal"_s));
        // Refusing is not enough: opening must not have emptied the file or added a header to it.
        QCOMPARE(readFile(other), QByteArray("my notes"));
        QCOMPARE(readFile(record->path()), QByteArray("a photo"));

        // A proper line for a 7-byte file, but with no header above it to say which origin and
        // destination it belongs to.
        HandledFile copied{HandledFile::Action::copied, record->path(), m_day + u"photo.jpg"_s, 7, QDateTime(), {}};
        QVERIFY(writeFile(m_root + u"/old.jsonl"_s, RunJournal::lineOf(copied) + '\n'));
        QVERIFY(!JournalUndo::read(m_root + u"/old.jsonl"_s, problem));
        QVERIFY(problem.contains(u"no header line"_s));
    }

    // A journal on a full disk: the first origin that would go stays, the run stops and says why.
    void aJournalThatCannotBeWrittenStopsTheRun() {
        const QString small = m_root + u"/small-disk"_s;
        if (!mountSmallDisk(small, "64k"))
            QSKIP("cannot mount a small file system here (needs root)");
        // Enough lines to outgrow the page the journal holds already.
        constexpr int files = 60;
        for (int i = 0; i < files; ++i)
            add(u"photo%1.jpg"_s.arg(i), "bytes " + QByteArray::number(i));
        job().moveOption = MoveOption::move;
        QString problem;
        // Opened while the disk still has room, so that the header gets written. Failure is then
        // left to the lines that follow.
        const std::unique_ptr<RunJournal> journal =
            RunJournal::open(small + u"/journal.jsonl"_s, JournalHeader::forJob(job()), problem);
        QVERIFY2(journal, qPrintable(problem));
        // Fills the disk to its last byte.
        QFile filler(small + u"/filler"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // QFile buffers its writes, so a full disk may show up at the flush and not at the write;
        // either one ends the loop.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        RunObserver observer;
        // Only the lines written before origins go are kept in this test. That they are enough for
        // a full undo is checked at the end.
        observer.originsGoing = [&journal](const QList<HandledFile>& going) {
            for (const HandledFile& handled : going) {
                if (const int error = journal->add(handled); error != 0)
                    return error;
            }
            return 0;
        };

        const RunResult result = organizeSelectedFiles(job(), observer);

        QVERIFY(result.journalFailure);
        // The code returned by the callback must arrive in the result unchanged, so that the user
        // can be told the disk is full.
        QCOMPARE(result.journalFailure->errorCode, ENOSPC);
        QVERIFY(result.total < files);
        // The origin has no folders here, so its entries are its files. Those still there and
        // those placed must add up to 60: a file that is in neither place, or counted in both,
        // would break the sum.
        QCOMPARE(entriesUnder(m_origin).size() + result.placements.size(), qsizetype(files));
        // Every file that went is in the journal: its undo gives back the whole origin.
        QVERIFY(undo(small + u"/journal.jsonl"_s));
        QCOMPARE(entriesUnder(m_origin).size(), qsizetype(files));
    }

    void undoNeverOverwritesAFileAtTheOrigin() {
        const FileRecordPtr record = add(u"photo.jpg"_s, "moved");
        job().moveOption = MoveOption::move;
        const QString journal = m_root + u"/journal.jsonl"_s;
        QVERIFY(runWithJournal(journal).errors.isEmpty());
        // Takes the name after the move has freed it. Undo now has two files for one path and has
        // to leave both where they are.
        QVERIFY(writeFile(record->path(), "a new file of the same name"));

        QStringList reasons;
        QVERIFY(!undo(journal, &reasons));

        QCOMPARE(reasons, QStringList{u"The way back is taken by another file"_s});
        QCOMPARE(readFile(record->path()), QByteArray("a new file of the same name"));
        QCOMPARE(readFile(m_day + u"photo.jpg"_s), QByteArray("moved"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The include below brings in
// the meta-object code for the Q_OBJECT class defined in this source file; without it the slots
// could not be found and linking would fail.
QTEST_GUILESS_MAIN(TestRerunSafety)
#include "test_rerun_safety.moc"
