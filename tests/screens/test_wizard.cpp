// The whole wizard, driven through its real widgets from Start to the summary, over real folders.

#include "app/restartable_root.h"
#include "app_root.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/title_bar.h"
#include "language_texts.h"
#include "localization/app_localizations.h"
#include "model/locale_model.h"
#include "os_identity.h"
#include "platform_services.h"
#include "run_fixture.h"
#include "screens/complete.h"
#include "screens/error_files.h"
#include "screens/home.h"
#include "screens/move.h"
#include "screens/moving.h"
#include "screens/select_files.h"
#include "screens/select_folders.h"
#include "screens/select_organization.h"
#include "scripted_folder_picker.h"
#include "scripted_permission_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace runfixture;

namespace {
const QDate may17(2024, 5, 17);
const QDate june3(2024, 6, 3);
const QDate december31(2023, 12, 31);

// Two pictures of the same name on the same day, in different folders of the origin: the second one in
// catalogue order (the scan meets "2024/" before "beach.jpg") gets the counter name.
QList<TreeFile> holidayTree() {
    return {
        {u"2024/trip/beach.jpg"_s, "beach", may17},
        {u"beach.jpg"_s, "another beach", may17},
        {u"2024/trip/video.mp4"_s, "video", june3},
        {u"old/notes.tar.gz"_s, "notes", december31},
    };
}

// Where each file of holidayTree() lands, relative to the destination, in the order of the files.
QStringList holidayTargets() {
    return {u"2024/05/17/beach.jpg"_s, u"2024/05/17/beach(1).jpg"_s, u"2024/06/03/video.mp4"_s,
            u"2023/12/31/notes.tar.gz"_s};
}

QSet<QString> entriesUnder(const QString& root) {
    QSet<QString> entries;
    const QDir base(root);
    QStringList folders{root};
    while (!folders.isEmpty()) {
        const QFileInfoList list =
            QDir(folders.takeFirst()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : list) {
            entries.insert(base.relativeFilePath(info.filePath()) + (info.isDir() ? u"/"_s : QString()));
            if (info.isDir())
                folders.append(info.filePath());
        }
    }
    return entries;
}

// The entries a list of files makes: the files and every folder above them.
QSet<QString> treeOf(const QStringList& files) {
    QSet<QString> entries;
    for (const QString& file : files) {
        entries.insert(file);
        for (qsizetype slash = file.indexOf(u'/'); slash >= 0; slash = file.indexOf(u'/', slash + 1))
            entries.insert(file.left(slash + 1));
    }
    return entries;
}
} // namespace

class TestWizard final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    void init() {
        QVERIFY(m_scratch.isValid());
        m_origin = m_scratch.path() + u"/origin"_s;
        m_destination = m_scratch.path() + u"/destination"_s;
        QVERIFY(QDir().mkpath(m_origin) && QDir().mkpath(m_destination));
        m_picker = std::make_shared<ScriptedFolderPicker>();
        platformServices().folderPicker = m_picker;
        platformServices().permissionService = std::make_shared<ScriptedPermissionService>();
        platformServices().osIdentity = std::make_shared<FixedOsIdentity>(OperatingSystem::Linux);
        m_root = makeShownRoot(RootWindow::Active);
        QVERIFY(m_root);
    }

    void cleanup() {
        m_gate.reset();
        m_root.reset();
        platformServices() = PlatformServices{};
        QVERIFY(QDir(m_origin).removeRecursively() && QDir(m_destination).removeRecursively());
    }

    void copyRun() {
        const QList<TreeFile> files = holidayTree();
        QVERIFY(writeTree(m_origin, files));
        const QSet<QString> originBefore = entriesUnder(m_origin);
        walkToMoveOption();
        clickOn(u"copyButton"_s);
        MyComplete* complete = waitForSummary();
        QVERIFY(complete);

        QCOMPARE(entriesUnder(m_destination), treeOf(holidayTargets()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString copy = m_destination + u'/' + holidayTargets().at(i);
            QCOMPARE(readFile(copy), files[i].content);
            // The copy carries its source's modification time.
            QCOMPARE(modificationTime(copy), modificationTime(m_origin + u'/' + files[i].relativePath));
        }
        QCOMPARE(entriesUnder(m_origin), originBefore);

        QCOMPARE(complete->title(), u"Complete"_s);
        QCOMPARE(text(complete, u"countLabel"_s), u"Copied: "_s);
        QCOMPARE(text(complete, u"countNumber"_s), u"4"_s);
        QCOMPARE(text(complete, u"errorNumber"_s), u"0"_s);
        QVERIFY(complete->findChild<QLabel*>(u"resultCheckIcon"_s));
        QVERIFY(!complete->findChild<QPushButton*>(u"showErrorFilesButton"_s));
    }

    void moveRunDeletingEmptyFolders() {
        const QList<TreeFile> files = holidayTree();
        QVERIFY(writeTree(m_origin, files));
        QVERIFY(QDir().mkpath(m_origin + u"/empty/deeper"_s));
        QList<QDateTime> times;
        for (const TreeFile& file : files)
            times.append(modificationTime(m_origin + u'/' + file.relativePath));
        walkToMoveOption();
        auto* deleteBox = top()->findChild<QCheckBox*>(u"deleteEmptyFoldersBox"_s);
        QTRY_VERIFY(deleteBox->isVisible());
        QTest::mouseClick(deleteBox, Qt::LeftButton);
        QVERIFY(deleteBox->isChecked());
        clickOn(u"moveButton"_s);
        MyComplete* complete = waitForSummary();
        QVERIFY(complete);

        QCOMPARE(entriesUnder(m_destination), treeOf(holidayTargets()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString moved = m_destination + u'/' + holidayTargets().at(i);
            QCOMPARE(readFile(moved), files[i].content);
            QCOMPARE(modificationTime(moved), times[i]);
        }
        // Every folder the move emptied is gone, and the origin itself stays.
        QVERIFY(QFileInfo(m_origin).isDir());
        QCOMPARE(entriesUnder(m_origin), QSet<QString>());

        QCOMPARE(complete->title(), u"Complete"_s);
        QCOMPARE(text(complete, u"countLabel"_s), u"Moved: "_s);
        QCOMPARE(text(complete, u"countNumber"_s), u"4"_s);
        QCOMPARE(text(complete, u"errorNumber"_s), u"0"_s);
        QVERIFY(complete->findChild<QLabel*>(u"resultCheckIcon"_s));
    }

    void fileRemovedAfterTheScanIsListedAsFailed() {
        const QList<TreeFile> files = holidayTree();
        QVERIFY(writeTree(m_origin, files));
        walkToMoveOption();
        const QString gone = m_origin + u"/2024/trip/video.mp4"_s;
        QVERIFY(QFile::remove(gone));
        clickOn(u"copyButton"_s);
        MyComplete* complete = waitForSummary();
        QVERIFY(complete);

        QCOMPARE(text(complete, u"countNumber"_s), u"3"_s);
        QCOMPARE(text(complete, u"errorNumber"_s), u"1"_s);
        QVERIFY(complete->findChild<QLabel*>(u"resultWarningIcon"_s));
        QVERIFY(!QFileInfo::exists(m_destination + u"/2024/06/03/video.mp4"_s));

        auto* eye = complete->findChild<QPushButton*>(u"showErrorFilesButton"_s);
        QTRY_VERIFY(eye && eye->isVisible());
        QTest::mouseClick(eye, Qt::LeftButton);
        auto* errorFiles = qobject_cast<MyErrorFiles*>(top());
        QVERIFY(errorFiles);
        QCOMPARE(errorFiles->title(), u"Error Files"_s);
        QAbstractItemModel* lines = errorFiles->list()->model();
        QCOMPARE(lines->rowCount(), 1);
        const QString line = lines->index(0, 0).data().toString();
        QVERIFY2(line.startsWith(u"Cannot copy file to '"_s + m_destination + u"/2024/06/03/video.mp4', path = '"_s +
                                 gone + u"' (OS Error: "_s),
                 qPrintable(line));
        QVERIFY(line.endsWith(u"errno = 2)"_s));
    }

    void runWithNoSelectedFile() {
        QVERIFY(writeTree(m_origin, holidayTree()));
        walkToSelectFiles();
        const QList<QCheckBox*> selectAll = top()->findChildren<QCheckBox*>(u"selectAllBox"_s);
        QCOMPARE(selectAll.size(), 3); // jpg, mp4, gz
        for (QCheckBox* box : selectAll) {
            QTRY_VERIFY(box->isVisible());
            QTest::mouseClick(box, Qt::LeftButton);
            QCOMPARE(box->checkState(), Qt::Unchecked);
        }
        continueTo<MySelectOrganization>();
        continueTo<MyMove>();
        m_gate = std::make_unique<RunGate>(); // holds nothing: there is no file to start
        clickOn(u"copyButton"_s);
        QTRY_VERIFY(qobject_cast<MyMoving*>(top()));
        auto* moving = qobject_cast<MyMoving*>(top());
        QCOMPARE(moving->findChild<QLabel*>(u"movingCounter"_s)->text(), u"0/0"_s);
        QTRY_VERIFY(moving->isRunFinished());
        QCOMPARE(moving->findChild<QLabel*>(u"movingCounter"_s)->text(), u"0/0"_s);
        QCOMPARE(moving->findChild<QLabel*>(u"movingCurrentPath"_s)->toolTip(), u"-"_s);
        auto* bar = moving->findChild<QProgressBar*>(u"movingProgressBar"_s);
        QCOMPARE(bar->value(), bar->minimum());

        MyComplete* complete = waitForSummary();
        QVERIFY(complete);
        QCOMPARE(text(complete, u"countNumber"_s), u"0"_s);
        QCOMPARE(text(complete, u"errorNumber"_s), u"0"_s);
        QVERIFY(complete->findChild<QLabel*>(u"resultCheckIcon"_s));
        QVERIFY(!complete->findChild<QPushButton*>(u"showErrorFilesButton"_s));
        QCOMPARE(entriesUnder(m_destination), QSet<QString>());
    }

    void progressAndRefusedBackRequests() {
        QVERIFY(writeTree(m_origin, holidayTree()));
        walkToMoveOption();
        m_gate = std::make_unique<RunGate>();
        m_gate->allow(3);
        clickOn(u"copyButton"_s);
        QTRY_VERIFY(qobject_cast<MyMoving*>(top()));
        auto* moving = qobject_cast<MyMoving*>(top());
        QCOMPARE(moving->title(), u"Copy files"_s);

        // Held at the start of the last file: 4/4, the bar full, its target shown.
        QTRY_COMPARE(m_gate->started(), 4);
        QTRY_COMPARE(moving->findChild<QLabel*>(u"movingCounter"_s)->text(), u"4/4"_s);
        auto* bar = moving->findChild<QProgressBar*>(u"movingProgressBar"_s);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(moving->findChild<QLabel*>(u"movingCurrentPath"_s)->toolTip(),
                 m_destination + u'/' + holidayTargets().at(3));

        refuseBackRequests(moving);
        m_gate->openAll();
        MyComplete* complete = waitForSummary();
        QVERIFY(complete);
        QCOMPARE(moving->findChild<QLabel*>(u"movingCounter"_s)->text(), u"4/4"_s);
        refuseBackRequests(complete);
    }

    void startingOverDropsTheJobAndTheLanguage_data() {
        QTest::addColumn<QString>("exit");
        QTest::newRow("return button") << u"returnHomeButton"_s;
        QTest::newRow("title-bar home button") << u"homeButton"_s;
    }

    void startingOverDropsTheJobAndTheLanguage() {
        QFETCH(QString, exit);
        QVERIFY(writeTree(m_origin, holidayTree()));
        QPointer<Screen> firstHome = top();
        m_root->app()->localeModel().set(QLocale(u"es"_s));
        walkToSelectFolders();
        std::weak_ptr<FileManager> job = qobject_cast<MySelectFolders*>(top())->fileManager;
        walkToMoveOption(false);
        clickOn(u"copyButton"_s);
        MyComplete* complete = waitForSummary();
        QVERIFY(complete);
        QCOMPARE(complete->title(), u"Proceso completado"_s);
        QCOMPARE(text(complete, u"countLabel"_s), u"Copiados: "_s);

        auto* button = complete->findChild<QAbstractButton*>(exit);
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);

        auto* home = qobject_cast<MyHome*>(top());
        QVERIFY(home);
        QVERIFY(home != firstHome);
        QCOMPARE(m_root->app()->navigator()->depth(), 1);
        QVERIFY(!m_root->app()->localeModel().locale());
        QCOMPARE(m_root->app()->languageCode(), u"en"_s);
        QCOMPARE(home->findChild<QPushButton*>(u"nextStepButton"_s)->text(), u"Start"_s);
        QTRY_VERIFY(firstHome.isNull());
        QVERIFY(job.expired());
    }

    // A photo taken on 14 July 2019, copied on 17 May 2024: with the box ticked it lands under its
    // capture day.
    void copyRunByCaptureDate() {
        const QByteArray photo = readFile(QStringLiteral(PLIVRA_CAPTURE_FIXTURES "/original.jpg"));
        QVERIFY(!photo.isEmpty());
        QVERIFY(writeTree(m_origin, {{u"phone/original.jpg"_s, photo, may17}}));
        walkToSelectFiles();
        continueTo<MySelectOrganization>();
        auto* captureDate = top()->findChild<QCheckBox*>(u"captureDateCheckBox"_s);
        QVERIFY(captureDate);
        QVERIFY(!captureDate->isChecked());
        QTRY_VERIFY(captureDate->isVisible());
        QTest::mouseClick(captureDate, Qt::LeftButton);
        QVERIFY(captureDate->isChecked());
        continueTo<MyMove>();
        clickOn(u"copyButton"_s);
        MyComplete* complete = waitForSummary();
        QVERIFY(complete);

        QCOMPARE(entriesUnder(m_destination), treeOf({u"2019/07/14/original.jpg"_s}));
        QCOMPARE(readFile(m_destination + u"/2019/07/14/original.jpg"_s), photo);
        QCOMPARE(text(complete, u"countNumber"_s), u"1"_s);
        QCOMPARE(text(complete, u"errorNumber"_s), u"0"_s);
    }

    // A photo taken on 14 July 2019 and a note with no capture date: the choice under the ticked box
    // decides where the note goes, and the summary counts the files by the source of their dates.
    void undatedFilesGoAsChosenUnderTheCaptureDateBox_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("moveButton");
        QTest::addColumn<QStringList>("destinationAfter");
        QTest::addColumn<QStringList>("originAfter");
        QTest::addColumn<QString>("placed");
        QTest::addColumn<QString>("skipped");         // the number on the skipped line, empty when it is not shown
        QTest::addColumn<QList<qsizetype>>("counts"); // by capture date, by file times, without a date
        const QStringList both{u"phone/original.jpg"_s, u"phone/notes.txt"_s};
        QTest::newRow("by file times, copy") << u"undatedByFileTimesButton"_s << u"copyButton"_s
                                             << QStringList{u"2019/07/14/original.jpg"_s, u"2024/05/17/notes.txt"_s}
                                             << both << u"2"_s << QString() << QList<qsizetype>{1, 1, 0};
        QTest::newRow("left where they are, move")
            << u"undatedSkipButton"_s << u"moveButton"_s << QStringList{u"2019/07/14/original.jpg"_s}
            << QStringList{u"phone/notes.txt"_s} << u"1"_s << u"1"_s << QList<qsizetype>{1, 0, 1};
        QTest::newRow("in a folder of their own, copy")
            << u"undatedFolderButton"_s << u"copyButton"_s
            << QStringList{u"2019/07/14/original.jpg"_s, u"Undated/notes.txt"_s} << both << u"2"_s << QString()
            << QList<qsizetype>{1, 0, 1};
    }

    void undatedFilesGoAsChosenUnderTheCaptureDateBox() {
        QFETCH(QString, choice);
        QFETCH(QString, moveButton);
        QFETCH(QStringList, destinationAfter);
        QFETCH(QStringList, originAfter);
        QFETCH(QString, placed);
        QFETCH(QString, skipped);
        QFETCH(QList<qsizetype>, counts);
        const QByteArray photo = readFile(QStringLiteral(PLIVRA_CAPTURE_FIXTURES "/original.jpg"));
        QVERIFY(!photo.isEmpty());
        QVERIFY(writeTree(m_origin, {{u"phone/original.jpg"_s, photo, may17}, {u"phone/notes.txt"_s, "n", may17}}));
        walkToSelectFiles();
        continueTo<MySelectOrganization>();
        auto* choiceButton = top()->findChild<QAbstractButton*>(choice);
        QVERIFY(choiceButton);
        QVERIFY(!choiceButton->isEnabled());
        clickOn(u"captureDateCheckBox"_s);
        clickOn(choice);
        QVERIFY(choiceButton->isChecked());
        continueTo<MyMove>();
        clickOn(moveButton);
        MyComplete* complete = waitForSummary();
        QVERIFY(complete);

        QCOMPARE(entriesUnder(m_destination), treeOf(destinationAfter));
        QCOMPARE(entriesUnder(m_origin), treeOf(originAfter));
        QCOMPARE(text(complete, u"countNumber"_s), placed);
        QCOMPARE(text(complete, u"errorNumber"_s), u"0"_s);
        auto* skippedNumber = complete->findChild<QLabel*>(u"skippedUndatedNumber"_s);
        QCOMPARE(skippedNumber ? skippedNumber->text() : QString(), skipped);
        const AppLocalizations& texts = textsIn(u"en"_s);
        QString line = u"%1 %2, %3 %4"_s.arg(counts[0])
                           .arg(texts.pageCompleteByCaptureDate())
                           .arg(counts[1])
                           .arg(texts.pageCompleteByFileTimes());
        if (counts[2] > 0)
            line += u", %1 %2"_s.arg(counts[2]).arg(texts.pageCompleteWithoutDate());
        QCOMPARE(text(complete, u"dateSourcesLabel"_s), line);
    }

private:
    Screen* top() const { return m_root->app()->navigator()->topScreen(); }

    static QString text(Screen* screen, const QString& label) { return screen->findChild<QLabel*>(label)->text(); }

    void clickOn(const QString& name) {
        auto* button = top()->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QTRY_VERIFY(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    template <typename Next> void continueTo() {
        clickOn(u"nextStepButton"_s);
        QTRY_VERIFY(qobject_cast<Next*>(top()));
    }

    void walkToSelectFolders() {
        QVERIFY(qobject_cast<MyHome*>(top()));
        continueTo<MySelectFolders>();
    }

    void walkToSelectFiles(bool fromHome = true) {
        if (fromHome)
            walkToSelectFolders();
        auto* folders = qobject_cast<MySelectFolders*>(top());
        QVERIFY(folders);
        m_picker->setNextAnswer(m_origin);
        clickOn(u"originButton"_s);
        QTRY_COMPARE(folders->chosenOrigin(), std::optional<QString>(m_origin));
        QTRY_VERIFY(!folders->fileManager->filesByExtension.isEmpty());
        m_picker->setNextAnswer(m_destination);
        clickOn(u"destinationButton"_s);
        QTRY_VERIFY(folders->canContinue());
        continueTo<MySelectFiles>();
    }

    void walkToMoveOption(bool fromHome = true) {
        walkToSelectFiles(fromHome);
        continueTo<MySelectOrganization>();
        continueTo<MyMove>();
    }

    MyComplete* waitForSummary() {
        if (!QTest::qWaitFor([this] { return qobject_cast<MyComplete*>(top()) != nullptr; }, 15000))
            return nullptr;
        return qobject_cast<MyComplete*>(top());
    }

    void refuseBackRequests(Screen* screen) {
        Navigator* navigator = m_root->app()->navigator();
        const int depth = navigator->depth();
        QVERIFY(!screen->titleBar()->isBackArrowVisible());
        QTest::keyClick(m_root.get(), Qt::Key_Escape);
        QTest::keyClick(m_root.get(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(!navigator->requestBack());
        QCOMPARE(navigator->topScreen(), screen);
        QCOMPARE(navigator->depth(), depth);
    }

    QTemporaryDir m_scratch;
    QString m_origin;
    QString m_destination;
    std::shared_ptr<ScriptedFolderPicker> m_picker;
    std::unique_ptr<RestartableRoot> m_root;
    std::unique_ptr<RunGate> m_gate;
};

QTEST_MAIN(TestWizard)
#include "test_wizard.moc"
