// The preview of a run, opened from the move-option screen over real folders: what it shows is what
// the run then does, file by file, and nothing is written before Copy or Move.

#include "wizard_fixture.h"

#include "common/bottom_sheet.h"
#include "common/theme.h"
#include "localization/app_localizations.h"
#include "manager/run/run_preview.h"
#include "manager/scan/folder_scan.h"
#include "screens/complete.h"
#include "screens/move.h"
#include "screens/moving.h"
#include "screens/preview.h"
#include "second_mount.h"
#include "test_rerun.h"

#include <QAbstractItemModel>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

const QString fixtures = QStringLiteral(PLIVRA_CAPTURE_FIXTURES);

// Set in the environment of a copy of this program that runs one test without root's capabilities.
const char* const withoutCapabilitiesRun = "PLIVRA_TEST_WITHOUT_CAPABILITIES";

// The text of the row of `model` whose first column is `name`, under `parent`, in column 1.
QString countOf(const QAbstractItemModel& model, const QStringList& path) {
    QModelIndex parent;
    for (const QString& name : path) {
        QModelIndex found;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            if (model.index(row, 0, parent).data().toString() == name)
                found = model.index(row, 0, parent);
        }
        if (!found.isValid())
            return QString();
        parent = found;
    }
    return parent.siblingAtColumn(1).data().toString();
}

} // namespace

class TestPreview final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { BottomSheet::setAnimationDuration(0); }

    void init() {
        m_wizard.setUp();
        MyMove::setPauseBeforeRun(0);
        QVERIFY(m_scratch.isValid());
        m_origin = m_scratch.path() + u"/origin"_s;
        m_destination = m_scratch.path() + u"/destination"_s;
    }

    void cleanup() {
        MyMove::setPauseBeforeRun(MyMove::pauseBeforeRunMs);
        m_wizard.tearDown();
        QVERIFY(QDir(m_origin).removeRecursively() && QDir(m_destination).removeRecursively());
    }

    // Two folders of one photo and its sidecar, a third photo of that name and day with other bytes,
    // and a destination that holds the photo already: the names collide, a file or two are there
    // already, and the sidecars go where their photos go.
    void previewIsTheRun_data() {
        QTest::addColumn<MoveOption>("option");
        QTest::addColumn<bool>("skipIdentical");
        QTest::newRow("copy") << MoveOption::copy << false;
        QTest::newRow("copy skipping what the destination holds") << MoveOption::copy << true;
        QTest::newRow("move") << MoveOption::move << false;
        QTest::newRow("move skipping what the destination holds") << MoveOption::move << true;
    }

    void previewIsTheRun() {
        QFETCH(MoveOption, option);
        QFETCH(bool, skipIdentical);
        const QByteArray photo = readFile(fixtures + u"/original.jpg"_s);
        const QDateTime fileTime(QDate(2024, 5, 17), QTime(12, 0));
        for (const QString& folder : {u"a"_s, u"b"_s}) {
            QVERIFY(writeFile(m_origin + u'/' + folder + u"/IMG_0001.jpg"_s, photo, fileTime));
            QVERIFY(writeFile(m_origin + u'/' + folder + u"/IMG_0001.thm"_s, "thumbnail " + folder.toUtf8(), fileTime));
        }
        QVERIFY(writeFile(m_origin + u"/c/IMG_0001.jpg"_s, photo + "edited", fileTime));
        QVERIFY(writeFile(m_origin + u"/notes.txt"_s, "notes", fileTime));
        QVERIFY(writeFile(m_destination + u"/2019/07/14/IMG_0001.jpg"_s, photo, fileTime));
        const QMap<QString, QByteArray> originBefore = filesUnder(m_origin);
        const QMap<QString, QByteArray> destinationBefore = filesUnder(m_destination);

        const std::shared_ptr<FileManager> job = scannedJob(m_destination);
        QVERIFY(job);
        job->dateSource = DateSource::captureDate;
        job->skipIdentical = skipIdentical;
        auto* move = new MyMove(job);
        m_wizard.navigator()->push(move);

        auto* open = move->findChild<QPushButton*>(u"previewButton"_s);
        QVERIFY(open);
        QCOMPARE(open->text(), AppLocalizations::of(move).pageMovePreview());
        QTest::mouseClick(open, Qt::LeftButton);
        auto* preview = m_wizard.top<MyPreview>();
        QVERIFY(preview);
        if (option == MoveOption::move)
            QTest::mouseClick(preview->findChild<QRadioButton*>(u"previewAsMove"_s), Qt::LeftButton);
        QTRY_VERIFY(preview->preview() && preview->option() == option);
        const RunPreview& plan = *preview->preview();
        QVERIFY(plan.moveOption() == option);
        QCOMPARE(qsizetype(plan.entries().size()), 6);
        QCOMPARE(plan.notPlaced(), 0);

        // What the screen shows of it.
        const AppLocalizations& texts = AppLocalizations::of(preview);
        QAbstractItemModel* list = preview->findChild<QTableView*>(u"previewList"_s)->model();
        QCOMPARE(list->rowCount(), 6);
        QAbstractItemModel* folders = preview->findChild<QTreeView*>(u"previewFolders"_s)->model();
        QCOMPARE(countOf(*folders, {u"2019"_s, u"07"_s, u"14"_s}), QString::number(plan.placed() - 1));
        QCOMPARE(countOf(*folders, {u"2024"_s, u"05"_s, u"17"_s}), u"1"_s);
        const QString status = preview->findChild<QLabel*>(u"previewStatus"_s)->text();
        QVERIFY2(status.contains(texts.pagePreviewAlreadyInDestination() + u": "_s +
                                 QString::number(plan.alreadyThere())) == skipIdentical,
                 qPrintable(status));
        const QString sources = preview->findChild<QLabel*>(u"previewDateSources"_s)->text();
        QVERIFY2(sources.contains(texts.pagePreviewSourceSidecar() + u" (2)"_s), qPrintable(sources));
        QVERIFY2(sources.contains(texts.pagePreviewSourceMetadata() + u" (3)"_s), qPrintable(sources));
        QVERIFY(preview->findChild<QLabel*>(u"previewUnlistedFolder"_s)->isHidden());
        for (int row = 0; row < list->rowCount(); ++row) {
            const RunPreview::Entry& entry = plan.entries().at(size_t(row));
            QCOMPARE(list->index(row, 0).data().toString(), entry.source);
            QVERIFY(list->index(row, 1).data().toString().startsWith(entry.target));
            if (entry.source.endsWith(u".thm"_s)) {
                QCOMPARE(entry.origin, DateOrigin::sidecar);
                QVERIFY2(entry.target.startsWith(u"2019/07/14/IMG_0001"_s), qPrintable(entry.target));
            }
        }
        QCOMPARE(plan.alreadyThere(), skipIdentical ? 2 : 0); // a's and b's photo
        // Nothing was written.
        QCOMPARE(filesUnder(m_destination), destinationBefore);
        QCOMPARE(filesUnder(m_origin), originBefore);

        // The screen goes when the run starts.
        const std::vector<RunPreview::Entry> entries = plan.entries();
        auto* start = preview->findChild<QPushButton*>(u"previewStartButton"_s);
        QCOMPARE(start->text(), option == MoveOption::move ? texts.pageMoveMove() : texts.pageMoveCopy());
        QTest::mouseClick(start, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_wizard.top<MyComplete>(), 10000);
        QVERIFY(job->moveOption == option);

        // The run did what the preview said, file by file.
        QMap<QString, QByteArray> expected = destinationBefore;
        QMap<QString, QByteArray> originAfter = originBefore;
        for (const RunPreview::Entry& entry : entries) {
            if (entry.fate == RunPreview::Fate::placed) {
                QVERIFY2(!destinationBefore.contains(entry.target), qPrintable(entry.target));
                expected.insert(entry.target, originBefore.value(entry.source));
            } else {
                QVERIFY(entry.fate == RunPreview::Fate::alreadyThere);
                QCOMPARE(destinationBefore.value(entry.target), originBefore.value(entry.source));
            }
            if (option == MoveOption::move)
                originAfter.remove(entry.source);
        }
        QCOMPARE(filesUnder(m_destination), expected);
        QCOMPARE(filesUnder(m_origin), originAfter);
    }

    // Copies looked for anywhere in the destination, one folder of it unreadable: under the counts,
    // a red line names it, with the system's reason as its tooltip, for the copy and for the move.
    void anUnlistedDestinationFolderShowsOnItsOwnLine() {
        if (!qEnvironmentVariableIsSet(withoutCapabilitiesRun) && ::geteuid() == 0) {
            // Root lists every folder: run this test again in a copy of the program without the
            // capabilities that let it.
            const TestRerun rerun =
                rerunThroughSetpriv({u"--bounding-set=-dac_override,-dac_read_search"_s},
                                    u"anUnlistedDestinationFolderShowsOnItsOwnLine"_s, withoutCapabilitiesRun);
            if (!rerun.started)
                QSKIP(qPrintable(u"setpriv cannot drop root's capabilities here: "_s +
                                 QString::fromLocal8Bit(rerun.output)));
            QVERIFY2(rerun.passed, rerun.output.constData());
            return;
        }
        const QDateTime fileTime(QDate(2024, 5, 17), QTime(12, 0));
        QVERIFY(writeFile(m_origin + u"/IMG_0001.jpg"_s, "the photo", fileTime));
        const QString locked = m_destination + u"/Trips"_s;
        QVERIFY(writeFile(locked + u"/IMG_0001.jpg"_s, "the photo", fileTime));
        QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
        const std::shared_ptr<FileManager> job = scannedJob(m_destination);
        QVERIFY(job);
        job->skipIdentical = true;
        job->skipIdenticalAnywhere = true;
        auto* move = new MyMove(job);
        m_wizard.navigator()->push(move);
        QTest::mouseClick(move->findChild<QPushButton*>(u"previewButton"_s), Qt::LeftButton);
        auto* preview = m_wizard.top<MyPreview>();
        QVERIFY(preview);
        auto* line = preview->findChild<QLabel*>(u"previewUnlistedFolder"_s);
        QVERIFY(line);

        for (const MoveOption option : {MoveOption::copy, MoveOption::move}) {
            if (option == MoveOption::move)
                QTest::mouseClick(preview->findChild<QRadioButton*>(u"previewAsMove"_s), Qt::LeftButton);
            QTRY_VERIFY(preview->preview() && preview->option() == option);
            const std::optional<FileFailure>& unlisted = preview->preview()->unlistedFolder();
            QVERIFY(unlisted);
            QCOMPARE(unlisted->path, locked);
            QCOMPARE(unlisted->errorCode, EACCES);
            // The copy in the folder is not found: the photo is to be placed.
            QCOMPARE(preview->preview()->placed(), 1);
            QCOMPARE(preview->preview()->alreadyThere(), 0);
            QVERIFY(line->isVisible());
            QCOMPARE(line->text(), AppLocalizations::of(preview).pagePreviewFolderNotSearched(locked));
            QCOMPARE(line->toolTip(), unlisted->text());
            QCOMPARE(line->palette().color(QPalette::WindowText), AppTheme::error());
            QVERIFY(line->wordWrap());
        }
    }

    // A destination that is the origin seen through another mount: the run would be refused, and the
    // preview says so in place of a plan that would rename every file beside itself.
    void destinationThatIsTheOriginElsewhereShowsTheRefusal() {
        QVERIFY(writeFile(m_origin + u"/photo.jpg"_s, "photo"));
        SecondMount mount;
        QString whyNot;
        const QString again = m_scratch.path() + u"/again"_s;
        if (!mount.mount(SecondMount::Kind::bind, m_origin, again, whyNot))
            QSKIP(qPrintable(whyNot));
        const std::shared_ptr<FileManager> job = scannedJob(again);
        QVERIFY(job);
        auto* move = new MyMove(job);
        m_wizard.navigator()->push(move);
        QTest::mouseClick(move->findChild<QPushButton*>(u"previewButton"_s), Qt::LeftButton);
        auto* preview = m_wizard.top<MyPreview>();
        QTRY_VERIFY(preview->preview());
        QVERIFY(refusesRun(preview->preview()->refusal()));
        QVERIFY(preview->preview()->entries().empty());
        QCOMPARE(preview->findChild<QLabel*>(u"previewStatus"_s)->text(),
                 AppLocalizations::of(preview).pagePreviewRefused());
        QCOMPARE(filesUnder(m_origin).keys(), QStringList{u"photo.jpg"_s});
    }

    // Leaving the preview while its plan is being worked out stops the plan; nothing is written.
    void leavingDuringThePlanWritesNothing() {
        for (int i = 0; i < 2000; ++i)
            QVERIFY(writeFile(m_origin + u"/f%1/n%2.txt"_s.arg(i % 20).arg(i), QByteArray("x")));
        QVERIFY(QDir().mkpath(m_destination));
        const std::shared_ptr<FileManager> job = scannedJob(m_destination);
        QVERIFY(job);
        auto* move = new MyMove(job);
        m_wizard.navigator()->push(move);
        QTest::mouseClick(move->findChild<QPushButton*>(u"previewButton"_s), Qt::LeftButton);
        QVERIFY(m_wizard.top<MyPreview>());
        QVERIFY(m_wizard.navigator()->requestBack());
        QCOMPARE(m_wizard.navigator()->topScreen(), move);
        QTest::qWait(0);
        QVERIFY(filesUnder(m_destination).isEmpty());
        QCOMPARE(filesUnder(m_origin).size(), 2000);
    }

private:
    // The job of the move-option screen once the origin is scanned and `destination` chosen; null when
    // the scan fails.
    std::shared_ptr<FileManager> scannedJob(const QString& destination) const {
        auto job = std::make_shared<FileManager>();
        job->originPath = m_origin;
        job->destinationPath = destination;
        job->validDestination = true;
        ScanResult scan = scanFolder(m_origin);
        if (!std::holds_alternative<FilesByExtension>(scan))
            return nullptr;
        job->filesByExtension = std::get<FilesByExtension>(std::move(scan));
        return job;
    }

    WizardFixture m_wizard;
    QTemporaryDir m_scratch;
    QString m_origin;
    QString m_destination;
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
