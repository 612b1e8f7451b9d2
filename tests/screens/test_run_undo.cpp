// The complete screen after a real run over real folders: the files found in the destination already, one
// press away, and the undo of the run while the window is open.

#include "run_fixture.h"
#include "wizard_fixture.h"

#include "common/bottom_sheet.h"
#include "language_texts.h"
#include "localization/app_localizations.h"
#include "manager/run/organize_run.h"
#include "screens/complete.h"
#include "screens/file_lines.h"
#include "screens/move.h"
#include "screens/moving.h"
#include "screens/text_lines_list.h"
#include "small_disk.h"

#include <QAccessible>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace runfixture;

// Test data columns travel through QVariant, so MoveOption needs a metatype before addColumn() and
// QFETCH can carry it. The macro has to stand at global scope, outside the anonymous namespace
// below.
Q_DECLARE_METATYPE(MoveOption)

namespace {
// The dates decide where a run places a file: one dated may17 lands in 2024/05/17 of the
// destination, one dated june3 in 2024/06/03. The expected paths in the tests are built on these
// two days.
const QDate may17(2024, 5, 17);
const QDate june3(2024, 6, 3);

// Two files for each day, at three depths, all with different names and contents. A run drops the
// origin's subfolders, so trip/deeper/d.png becomes 2024/06/03/d.png, and different names keep two
// files of one day from meeting there.
QList<TreeFile> fourFiles() {
    return {
        {u"a.jpg"_s, "first", may17},
        {u"trip/b.jpg"_s, "second", may17},
        {u"c.png"_s, "third", june3},
        {u"trip/deeper/d.png"_s, "fourth", june3},
    };
}

// Every entry under `root`, folders included.
QStringList entriesUnder(const QString& root) {
    QStringList entries;
    // Folders and hidden entries count too, so an empty dated folder or a dot file left behind
    // shows up. NoDotAndDotDot keeps an empty root at an empty list.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    return entries;
}
} // namespace

// The temporary folder lives as long as this object, while init() and cleanup() build and remove
// the origin and destination around each test row.
class TestRunUndo final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The three settings are static, so one call covers all the tests. With the pauses at zero
        // a run reaches its summary without added waiting.
        BottomSheet::setAnimationDuration(0);
        MyMove::setPauseBeforeRun(0);
        MyMoving::setPauseBeforeSummary(0);
    }

    void init() {
        m_wizard.setUp();
        QVERIFY(m_folders.isValid());
        m_origin = m_folders.filePath(u"origin"_s);
        m_destination = m_folders.filePath(u"destination"_s);
        QVERIFY(QDir().mkpath(m_origin) && QDir().mkpath(m_destination));
        QVERIFY(writeTree(m_origin, fourFiles()));
    }

    void cleanup() {
        // The wizard goes first, while the folders its screens refer to still exist. Removing both
        // trees keeps one row's files out of the next row's counts.
        m_wizard.tearDown();
        QVERIFY(QDir(m_origin).removeRecursively() && QDir(m_destination).removeRecursively());
    }

    // The run reversed as plivra-cli undo reverses it: the origin as it was, the destination empty again.
    void undoPutsEveryFileBack_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("deleteEmptyFolders");
        QTest::addColumn<QString>("language");
        // Each row takes another language, so three runs cover three ways to undo and three sets
        // of texts. Deleting emptied folders is paired with a move because a copy empties none.
        QTest::newRow("copy: the copies go") << MoveOption::copy << false << u"en"_s;
        QTest::newRow("move: the files go back") << MoveOption::move << false << u"es"_s;
        QTest::newRow("move that deleted the emptied folders: they come back") << MoveOption::move << true << u"ca"_s;
    }

    void undoPutsEveryFileBack() {
        QFETCH(MoveOption, option);
        QFETCH(bool, deleteEmptyFolders);
        QFETCH(QString, language);
        // Taken before the run: a move empties the origin, and nothing would be left to compare
        // the undone tree with.
        const QMap<QString, QByteArray> before = filesUnder(m_origin);
        MyComplete* complete = runFromTheMoveScreen(option, deleteEmptyFolders);
        QVERIFY(complete);
        // The summary is already open when the language changes, so the text checks below also
        // show that an open screen follows it. The run found its buttons by object name, which no
        // language alters.
        m_wizard.setLanguage(language);
        const AppLocalizations& texts = textsIn(language);
        QCOMPARE(filesUnder(m_destination).size(), 4);
        QVERIFY(!complete->journal.isEmpty());
        // The journal must lie outside the folder being organized. The closing slash limits the
        // match to that folder: a sibling named origin-2 would not count as inside.
        QVERIFY(!complete->journal.startsWith(m_origin + u'/'));

        auto* undo = complete->findChild<QPushButton*>(u"undoRunButton"_s);
        QVERIFY(undo && undo->isVisible());
        QCOMPARE(undo->text(), texts.pageCompleteUndo());
        QTest::mouseClick(undo, Qt::LeftButton);
        auto* status = complete->findChild<QLabel*>(u"undoStatusLabel"_s);
        // The click may return before the undo is over. QTRY_COMPARE runs the event loop until the
        // text appears, so the folders are compared after the undo has reported its end.
        QTRY_COMPARE(status->text(), texts.pageCompleteUndone());
        QVERIFY(status->isVisible());
        QVERIFY(!undo->isVisible());
        QVERIFY(!complete->findChild<QPushButton*>(u"showNotUndoneButton"_s)->isVisible());

        QCOMPARE(filesUnder(m_origin), before);
        // Entries are compared here, not files: the dated folders that the run made, such as
        // 2024/05/17, must be gone as well.
        QCOMPARE(entriesUnder(m_destination), QStringList());
    }

    // A copy changed since the run is kept, and the complete screen says so and lists it.
    void undoKeepsAChangedCopyAndListsIt() {
        MyComplete* complete = runFromTheMoveScreen(MoveOption::copy);
        QVERIFY(complete);
        // c.png is dated june3, hence this path. Its content is replaced between the run and the
        // undo, which is what makes the undo leave it alone.
        const QString changed = m_destination + u"/2024/06/03/c.png"_s;
        QVERIFY(QFile::exists(changed));
        QVERIFY(writeFile(changed, "changed since"));

        QTest::mouseClick(complete->findChild<QPushButton*>(u"undoRunButton"_s), Qt::LeftButton);
        auto* status = complete->findChild<QLabel*>(u"undoStatusLabel"_s);
        // Waiting for the prefix alone lets a wrong count fail at the next line, with both texts
        // printed, instead of running out of time.
        QTRY_VERIFY(status->text().startsWith(u"Could not be undone: "_s));
        QCOMPARE(status->text(), u"Could not be undone: 1"_s);
        QCOMPARE(filesUnder(m_destination), (QMap<QString, QByteArray>{{u"2024/06/03/c.png"_s, "changed since"}}));
        QCOMPARE(filesUnder(m_origin).size(), 4);

        auto* eye = complete->findChild<QPushButton*>(u"showNotUndoneButton"_s);
        QVERIFY(eye->isVisible());
        QCOMPARE(eye->accessibleName(), u"Show what could not be undone"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        auto* kept = m_wizard.top<MyFileLines>();
        QVERIFY(kept);
        QCOMPARE(kept->objectName(), u"notUndone"_s);
        QCOMPARE(kept->title(), u"Not undone"_s);
        QCOMPARE(kept->list()->model()->rowCount(), 1);
        // A line is the path in the destination, a colon and the reason. The wording of the reason
        // is left open here.
        QVERIFY(kept->list()->model()->index(0, 0).data().toString().startsWith(changed + u": "_s));
        QCOMPARE(QAccessible::queryAccessibleInterface(kept->list())->text(QAccessible::Name),
                 u"Files not undone and the reason for each"_s);
    }

    // The files that had their copy in the destination already are listed, each with where its copy is.
    void alreadyInDestinationOpensTheirList_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << MoveOption::copy;
        QTest::newRow("move") << MoveOption::move;
    }

    void alreadyInDestinationOpensTheirList() {
        QFETCH(MoveOption, option);
        const QString copyOfB = m_destination + u"/2024/05/17/b.jpg"_s;
        const QString copyOfD = m_destination + u"/2024/06/03/d.png"_s;
        // These are the contents of trip/b.jpg and trip/deeper/d.png, at the very paths the run
        // would give them. That leaves a.jpg and c.png for the run to place.
        QVERIFY(writeFile(copyOfB, "second") && writeFile(copyOfD, "fourth"));
        MyComplete* complete = runFromTheMoveScreen(option, false, true);
        QVERIFY(complete);
        QCOMPARE(complete->alreadyInDestination, 2);

        auto* eye = complete->findChild<QPushButton*>(u"showAlreadyInDestinationButton"_s);
        QVERIFY(eye && eye->isVisible());
        QCOMPARE(eye->accessibleName(), u"Show the files already in the destination"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        auto* list = m_wizard.top<MyFileLines>();
        QVERIFY(list);
        QCOMPARE(list->objectName(), u"alreadyInDestination"_s);
        QCOMPARE(list->title(), u"Already in the destination"_s);
        const QAbstractItemModel* model = list->list()->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 0).data().toString(), m_origin + u"/trip/b.jpg  \u2192  "_s + copyOfB);
        QCOMPARE(model->index(1, 0).data().toString(), m_origin + u"/trip/deeper/d.png  \u2192  "_s + copyOfD);
        QCOMPARE(QAccessible::queryAccessibleInterface(list->list())->text(QAccessible::Name),
                 u"Files already in the destination and where their copy is"_s);

        // Back to the summary, which still offers the undo of what the run placed.
        m_wizard.navigator()->pop();
        // The same MyComplete must come back, since the list was pushed on top of it and did not
        // replace it. Its undo button remains because two of the four files were placed.
        QTRY_COMPARE(m_wizard.navigator()->topScreen(), complete);
        QVERIFY(complete->findChild<QPushButton*>(u"undoRunButton"_s));
    }

    // A run by capture dates that leaves the files without one lists them, each by its path.
    void filesWithoutACaptureDateOpenTheirList() {
        MyComplete* complete = runFromTheMoveScreen(MoveOption::copy, false, false, [](FileManager& job) {
            // The test files hold a few plain words and no photo metadata, so by captureDate all
            // four are undated. The skip rule leaves them in place; their modified dates do not
            // stand in.
            job.dateSource = DateSource::captureDate;
            job.undatedFiles.rule = UndatedFiles::Rule::skip;
        });
        QVERIFY(complete);
        QCOMPARE(complete->skippedUndated, 4);
        auto* eye = complete->findChild<QPushButton*>(u"showSkippedUndatedButton"_s);
        QVERIFY(eye && eye->isVisible());
        QCOMPARE(eye->accessibleName(), u"Show the files without a capture date"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        auto* list = m_wizard.top<MyFileLines>();
        QVERIFY(list);
        QCOMPARE(list->objectName(), u"withoutCaptureDate"_s);
        QCOMPARE(list->title(), u"Skipped, no capture date"_s);
        const QAbstractItemModel* model = list->list()->model();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->index(0, 0).data().toString(), m_origin + u"/a.jpg"_s);
        QCOMPARE(model->index(3, 0).data().toString(), m_origin + u"/trip/deeper/d.png"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(list->list())->text(QAccessible::Name),
                 u"Files left where they were, without a capture date"_s);
    }

    // Undo is a convenience of the window: a journal that cannot be kept loses it, never the run. The run
    // places every file, and the summary offers no undo of a journal that holds less than the run.
    void aJournalThatCannotBeKeptLeavesTheRunWhole_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("inside the origin, refused: copy") << u"origin"_s << MoveOption::copy;
        QTest::newRow("inside the origin, refused: move") << u"origin"_s << MoveOption::move;
        QTest::newRow("its disk fills up during a move") << u"full disk"_s << MoveOption::move;
    }

    void aJournalThatCannotBeKeptLeavesTheRunWhole() {
        QFETCH(QString, where);
        QFETCH(MoveOption, option);
        // Forty more files with long names give the journal enough lines to outgrow the one page
        // left on the small disk. They share one day and so one folder, where the number in each
        // name keeps them apart.
        constexpr int extra = 40;
        for (int i = 0; i < extra; ++i)
            QVERIFY(writeFile(m_origin + u"/many/photo-with-a-long-name-%1.jpg"_s.arg(i), QByteArray::number(i),
                              noonOf(may17)));
        // Declared out here so that the disk outlives the run and the journal's size can still be
        // read at the end. It stays null in the rows that put the journal inside the origin.
        std::unique_ptr<SmallDisk> disk;
        QString journal = m_origin + u"/journal.jsonl"_s;
        if (where == u"full disk"_s) {
            const QString small = m_folders.filePath(u"small"_s);
            disk = std::make_unique<SmallDisk>(small, "64k");
            if (!disk->isMounted())
                QSKIP("cannot mount a tmpfs here (needs root)");
            // One page: the header and the first lines fit, the next do not.
            QVERIFY(disk->fillLeaving(1));
            journal = small + u"/journal.jsonl"_s;
        } else {
            // Has to be set before the run starts. It also works as a check: Qt Test fails the row
            // if the warning does not come.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"The run keeps no journal"_s));
        }
        auto job = scannedJob(m_origin, m_destination, option);
        job->runJournalPath = journal;
        // MyMoving is pushed directly, without the move screen, because this test needs a journal
        // path of its own in the job.
        m_wizard.navigator()->push(new MyMoving(job));
        QTRY_VERIFY_WITH_TIMEOUT(m_wizard.top<MyComplete>(), 10000);
        MyComplete* complete = m_wizard.top<MyComplete>();

        QCOMPARE(complete->numberPlaced(), extra + 4);
        QCOMPARE(complete->numberFailed(), 0);
        QCOMPARE(filesUnder(m_destination).size(), extra + 4);
        QVERIFY(complete->journal.isEmpty());
        // findChild() gives null for a button that does not exist, so this asks for more than a
        // hidden button: the summary must not have one at all.
        QVERIFY(!complete->findChild<QPushButton*>(u"undoRunButton"_s));
        if (disk)
            QVERIFY(QFileInfo(journal).size() > 0); // it was begun, then its disk ran out
    }

    // Nothing to reverse: a copy that found every file in the destination already offers no undo.
    void aRunThatChangedNothingOffersNoUndo() {
        const QMap<QString, QByteArray> origin = filesUnder(m_origin);
        for (const TreeFile& file : fourFiles()) {
            // Each file is written where the run would place it, for example trip/deeper/d.png at
            // /2024/06/03/d.png. With skipIdentical on, the run then finds all four and places
            // none.
            const QString folder = file.modified == may17 ? u"/2024/05/17/"_s : u"/2024/06/03/"_s;
            QVERIFY(writeFile(m_destination + folder + QFileInfo(file.relativePath).fileName(), file.content));
        }
        MyComplete* complete = runFromTheMoveScreen(MoveOption::copy, false, true);
        QVERIFY(complete);
        QCOMPARE(complete->alreadyInDestination, 4);
        QVERIFY(!complete->findChild<QPushButton*>(u"undoRunButton"_s));
        QVERIFY(complete->journal.isEmpty());
        QCOMPARE(filesUnder(m_origin), origin);
    }

private:
    // Copy or Move pressed on the move screen of a scanned job; the complete screen that follows.
    MyComplete* runFromTheMoveScreen(MoveOption option, bool deleteEmptyFolders = false, bool skipIdentical = false,
                                     const std::function<void(FileManager&)>& adjust = {}) {
        // The job is scanned without an option, since the button pressed below chooses between
        // copy and move. Failures come back as null, because QVERIFY cannot be used in a function
        // that returns a value; the callers check the result.
        auto job = scannedJob(m_origin, m_destination);
        job->skipIdentical = skipIdentical;
        if (adjust)
            adjust(*job);
        // Set after adjust(), so the argument wins over whatever adjust() does to this field.
        job->deleteEmptyFolders = deleteEmptyFolders;
        auto* move = new MyMove(job);
        m_wizard.navigator()->push(move);
        auto* button = move->findChild<QPushButton*>(option == MoveOption::copy ? u"copyButton"_s : u"moveButton"_s);
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        // Runs the event loop while the job works, for ten seconds at most, so a run that gets
        // stuck becomes a null result and not a hang.
        if (!QTest::qWaitFor([this] { return m_wizard.top<MyComplete>() != nullptr; }, 10000))
            return nullptr;
        return m_wizard.top<MyComplete>();
    }

    WizardFixture m_wizard;
    QTemporaryDir m_folders;
    QString m_origin;
    QString m_destination;
};

QTEST_MAIN(TestRunUndo)
#include "test_run_undo.moc"
