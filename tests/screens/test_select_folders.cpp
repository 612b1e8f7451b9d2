#include "wizard_fixture.h"

#include "common/theme.h"
#include "common/title_bar.h"
#include "contrast.h"
#include "dialog_folder_picker.h"
#include "language_texts.h"
#include "screens/select_files.h"
#include "screens/select_folders.h"
#include "screens/wizard_controls.h"
#include "screens/wrapped_text.h"
#include "shown_text.h"
#include "test_rerun.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QString analyzing = u"Busy: Analyzing files ..."_s;
const QString noFiles = u"Error: No files found on the origin folder"_s;
const QString invalidDestination =
    u"Error: Please select a valid folder either from internal or external storage. Valid folders are: DCIM, "
    "Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, and Notifications"_s;
// The radius of the big buttons' and Continue's corners, which their focus ring follows.
constexpr int roundedCorner = 10;
// Set in the environment of a copy of this program that runs one test as an unprivileged user.
const char* const unprivilegedRun = "PLIVRA_TEST_UNPRIVILEGED";
} // namespace

class TestSelectFolders final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_wizard.setUp();
        QVERIFY(m_folders.isValid());
        m_withFiles = m_folders.filePath(u"photos"_s);
        QVERIFY(writeFile(m_withFiles + u"/a.jpg"_s, QByteArray(10, 'x')));
        QVERIFY(writeFile(m_withFiles + u"/trip/b.png"_s, QByteArray(20, 'x')));
        m_onlyEmptyFolders = m_folders.filePath(u"empty"_s);
        QVERIFY(QDir().mkpath(m_onlyEmptyFolders + u"/one/two"_s));
        QVERIFY(QDir().mkpath(m_onlyEmptyFolders + u"/three"_s));
        m_destination = m_folders.filePath(u"sorted"_s);
        QVERIFY(QDir().mkpath(m_destination));
        openScreen();
    }

    void cleanup() {
        MySelectFolders::setPauseBeforeScan(MySelectFolders::pauseBeforeScanMs);
        m_wizard.tearDown();
    }

    void startsWithNothingChosen() {
        MySelectFolders* screen = this->screen();
        QCOMPARE(screen->title(), u"Select folders"_s);
        QVERIFY(screen->showsBackArrow());
        QVERIFY(!screen->chosenOrigin());
        QVERIFY(!screen->chosenDestination());
        QVERIFY(!screen->canContinue());
        QVERIFY(screen->permissionReady());
        QVERIFY(!continueButton()->isEnabled());
        QCOMPARE(lineText(u"originPath"_s), u"Origin path: -"_s);
        QCOMPARE(lineText(u"destinationPath"_s), u"Destination path: -"_s);
        QCOMPARE(button(u"originButton"_s)->label(), u"Select the folder to organize"_s);
        QCOMPARE(button(u"destinationButton"_s)->label(), u"Select the destination folder"_s);
        QCOMPARE(button(u"originButton"_s)->accessibleName(), u"Select the folder to organize"_s);
        QVERIFY(screen->fileManager);
        QVERIFY(!screen->fileManager->originPath);
        QVERIFY(screen->fileManager->filesByExtension.isEmpty());
    }

    // Each step: "origin:<folder>" or "destination:<folder>", with the folders "files", "empty", "sorted"
    // and "cancel".
    void continueFollowsTheChoices_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("originShown");
        QTest::addColumn<QString>("destinationShown");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("destination first, then an origin with files")
            << QStringList{u"destination:sorted"_s, u"origin:files"_s} << true << u"files"_s << u"sorted"_s
            << QStringList{analyzing};
        QTest::newRow("origin with files, then the destination")
            << QStringList{u"origin:files"_s, u"destination:sorted"_s} << true << u"files"_s << u"sorted"_s
            << QStringList{analyzing};
        QTest::newRow("the same folder for both") << QStringList{u"origin:files"_s, u"destination:files"_s} << true
                                                  << u"files"_s << u"files"_s << QStringList{analyzing};
        QTest::newRow("origin of empty folders, destination not chosen")
            << QStringList{u"origin:empty"_s} << false << u"empty"_s << u"-"_s << QStringList{analyzing};
        QTest::newRow("origin of empty folders, then the destination")
            << QStringList{u"origin:empty"_s, u"destination:sorted"_s} << false << u"empty"_s << u"sorted"_s
            << QStringList{analyzing, noFiles};
        QTest::newRow("destination first, then an origin of empty folders")
            << QStringList{u"destination:sorted"_s, u"origin:empty"_s} << false << u"empty"_s << u"sorted"_s
            << QStringList{analyzing, noFiles};
        QTest::newRow("origin cancelled after a good choice")
            << QStringList{u"origin:files"_s, u"destination:sorted"_s, u"origin:cancel"_s} << false << u"-"_s
            << u"sorted"_s << QStringList{analyzing};
        QTest::newRow("destination cancelled after a good choice")
            << QStringList{u"origin:files"_s, u"destination:sorted"_s, u"destination:cancel"_s} << false << u"files"_s
            << u"-"_s << QStringList{analyzing};
        QTest::newRow("a second origin replaces the first")
            << QStringList{u"origin:empty"_s, u"destination:sorted"_s, u"origin:files"_s} << true << u"files"_s
            << u"sorted"_s << QStringList{analyzing, noFiles, analyzing};
    }

    void continueFollowsTheChoices() {
        QFETCH(QStringList, steps);
        QFETCH(bool, enabled);
        QFETCH(QString, originShown);
        QFETCH(QString, destinationShown);
        QFETCH(QStringList, messages);

        for (const QString& step : std::as_const(steps)) {
            const QString kind = step.section(u':', 0, 0);
            const QString folder = step.section(u':', 1);
            choose(kind, folder == u"cancel"_s ? std::nullopt : std::optional<QString>(folderPath(folder)));
        }
        MySelectFolders* screen = this->screen();
        QCOMPARE(screen->canContinue(), enabled);
        QCOMPARE(continueButton()->isEnabled(), enabled);
        QCOMPARE(m_wizard.bars->shown(), messages);
        // Only an error may still be on view; the busy notice is gone.
        QVERIFY(m_wizard.host()->currentKind() != MessageBarHost::Kind::Busy);
        const auto shownPath = [this](const QString& folder) { return folder == u"-"_s ? folder : folderPath(folder); };
        QCOMPARE(lineText(u"originPath"_s), u"Origin path: "_s + shownPath(originShown));
        QCOMPARE(lineText(u"destinationPath"_s), u"Destination path: "_s + shownPath(destinationShown));
    }

    // The lines hold the paths as they are: no markup read from a folder's name, no invisible break marks in
    // a copied selection or in what a screen reader reads.
    void pathLinesShowThePathVerbatim_data() {
        QTest::addColumn<QString>("folder");
        for (const QString& name : markupLikeNames())
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("nested folders") << u"a/b/c"_s;
    }

    void pathLinesShowThePathVerbatim() {
        QFETCH(QString, folder);
        const QString path = m_folders.filePath(folder);
        QVERIFY(QDir().mkpath(path));
        choose(u"destination"_s, path);
        WrappedText* shown = line(u"destinationPath"_s);
        QCOMPARE(shown->toPlainText(), u"Destination path: "_s + path);
        QCOMPARE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name), u"Destination path: "_s + path);
        shown->selectAll();
        shown->copy();
        QCOMPARE(QApplication::clipboard()->text(), u"Destination path: "_s + path);
    }

    // A destination of 302 characters wraps in its line; the page keeps the window's width.
    void aLongPathWrapsWithoutWideningThePage() {
        QString path = m_folders.path();
        while (path.size() < 302)
            path += u"/folder-with-a-long-name"_s;
        path.truncate(302);
        QVERIFY(QDir().mkpath(path));
        choose(u"destination"_s, path);
        WrappedText* shown = line(u"destinationPath"_s);
        QCOMPARE(shown->toPlainText(), u"Destination path: "_s + path);
        auto* scroll = screen()->findChild<QScrollArea*>(u"selectFoldersScroll"_s);
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QVERIFY(shown->width() <= scroll->viewport()->width());
        QTRY_VERIFY(shown->height() > 2 * shown->fontMetrics().height());
        const QRect continueArea(continueButton()->mapTo(scroll->viewport(), QPoint(0, 0)), continueButton()->size());
        QVERIFY(continueArea.left() >= 0 && continueArea.right() <= scroll->viewport()->width());
    }

    void cancelledOriginKeepsTheOldCatalogueInTheJob() {
        choose(u"origin"_s, m_withFiles);
        choose(u"destination"_s, m_destination);
        const FilesByExtension before = screen()->fileManager->filesByExtension;
        QCOMPARE(before.keys(), (QStringList{u"jpg"_s, u"png"_s}));
        choose(u"origin"_s, std::nullopt);
        QVERIFY(!screen()->chosenOrigin());
        QVERIFY(!screen()->fileManager->originPath);
        QCOMPARE(screen()->fileManager->filesByExtension.keys(), before.keys());
        QCOMPARE(screen()->fileManager->filesByExtension.at(0), before.at(0));
        QVERIFY(!continueButton()->isEnabled());
    }

    void continuePushesTheFilesScreenWithTheSameJob() {
        choose(u"origin"_s, m_withFiles);
        choose(u"destination"_s, m_destination);
        QVERIFY(continueButton()->isEnabled());
        const std::shared_ptr<FileManager> job = screen()->fileManager;
        QTest::mouseClick(continueButton(), Qt::LeftButton);
        auto* files = m_wizard.top<MySelectFiles>();
        QVERIFY(files);
        QCOMPARE(files->fileManager, job);

        // Back shows the same choices and the same enabled Continue.
        QVERIFY(m_wizard.navigator()->requestBack());
        QCOMPARE(screen()->fileManager, job);
        QVERIFY(continueButton()->isEnabled());
        QCOMPARE(lineText(u"originPath"_s), u"Origin path: "_s + m_withFiles);
    }

    // Qt's folder dialog (where the desktop has no chooser service) is modal: the window behind it is inactive,
    // and its buttons keep their look, the labels readable on them.
    void theButtonsKeepTheirLookBehindAModalDialog() {
        choose(u"origin"_s, m_withFiles);
        choose(u"destination"_s, m_destination);
        QWidget* root = m_wizard.root.get();
        QVERIFY(root->isActiveWindow());
        const QImage active = root->grab().toImage();

        DialogFolderPicker picker;
        picker.pickFolder(screen(), u"Select origin folder"_s, [](std::optional<QString>) {});
        QFileDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QFileDialog*>(window); shown && shown->isVisible())
                dialog = shown;
        }
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(!root->isActiveWindow());
        const QImage inactive = root->grab().toImage();
        dialog->reject();

        for (const QString& name : {u"originButton"_s, u"destinationButton"_s, u"nextStepButton"_s}) {
            QWidget* button = screen()->findChild<QPushButton*>(name);
            const QRect area(button->mapTo(root, QPoint(0, 0)), button->size());
            const DrawnColours shown = drawnColours(inactive, area);
            QVERIFY2(shown.contrast() >= leastTextContrast, qPrintable(name + u": "_s + shown.describe()));
            // Only the focus ring, on the border, may go with the window's focus.
            const QRect inside = area.adjusted(roundedCorner, roundedCorner, -roundedCorner, -roundedCorner);
            QVERIFY2(inactive.copy(inside) == active.copy(inside), qPrintable(name + u" changed its look"_s));
        }
    }

    // A desktop's platform theme hands Qt palettes of its own, for the application and for buttons and
    // labels, whose inactive colours differ from the active ones: here the inactive text is as blue as the
    // buttons. Behind another window, the buttons keep the theme's look and their labels stay readable,
    // whatever palette the desktop puts under them.
    void theButtonsKeepTheirLookInAnInactiveWindowWhateverTheDesktopsPalette() {
        choose(u"origin"_s, m_withFiles);
        choose(u"destination"_s, m_destination);
        QWidget* root = m_wizard.root.get();
        QVERIFY(root->isActiveWindow());
        const QImage active = root->grab().toImage();

        QPalette desktop = QApplication::palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                               QPalette::BrightText, QPalette::HighlightedText, QPalette::Button,
                                               QPalette::Window, QPalette::Base, QPalette::Light, QPalette::Dark})
            desktop.setColor(QPalette::Inactive, role, AppTheme::primary());
        const auto restore = qScopeGuard([] { applyTestTheme(); });
        // The application's first: setting it drops the palettes of widget classes.
        QApplication::setPalette(desktop);
        for (const char* widgetClass : {"QAbstractButton", "QPushButton", "QLabel", "QWidget"})
            QApplication::setPalette(desktop, widgetClass);

        QWidget front;
        front.resize(200, 100);
        front.show();
        front.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&front));
        QTRY_VERIFY(!root->isActiveWindow());
        const QImage inactive = root->grab().toImage();

        for (const QString& name : {u"originButton"_s, u"destinationButton"_s, u"nextStepButton"_s}) {
            QWidget* button = screen()->findChild<QPushButton*>(name);
            const QRect area(button->mapTo(root, QPoint(0, 0)), button->size());
            const DrawnColours shown = drawnColours(inactive, area);
            QVERIFY2(shown.contrast() >= leastTextContrast, qPrintable(name + u": "_s + shown.describe()));
            const QRect inside = area.adjusted(roundedCorner, roundedCorner, -roundedCorner, -roundedCorner);
            QVERIFY2(inactive.copy(inside) == active.copy(inside), qPrintable(name + u" changed its look"_s));
        }
    }

    // The focused Continue shows the theme's ring around it and nothing else: no second frame inside.
    void aFocusedContinueShowsOnlyTheRing() {
        choose(u"origin"_s, m_withFiles);
        choose(u"destination"_s, m_destination);
        QPushButton* next = continueButton();
        button(u"originButton"_s)->setFocus(Qt::TabFocusReason);
        QVERIFY(!next->hasFocus());
        const QImage unfocused = next->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        const QImage focused = next->grab().toImage();

        // The ring lies on the border; inside the rounded corners the button is drawn as without the focus.
        const QRect inside = next->rect().adjusted(roundedCorner, roundedCorner, -roundedCorner, -roundedCorner);
        QVERIFY(focused.copy(inside) == unfocused.copy(inside));
        const QRect leftEdge(0, inside.top(), 3, inside.height());
        QVERIFY2(focused.copy(leftEdge) != unfocused.copy(leftEdge), "the ring is not shown");
        const DrawnColours label = drawnColours(focused, inside);
        QVERIFY2(label.contrast() >= leastTextContrast, qPrintable(label.describe()));
    }

    void aNewerOriginOvertakesTheScanOfAnOlderOne() {
        choose(u"destination"_s, m_destination);
        // Two origin choices in a row, with no pause before the scans: the second choice comes while the
        // first one's scan is still waiting its turn, and the first scan's answer counts for nothing.
        MySelectFolders::setPauseBeforeScan(0);
        m_wizard.picker->setNextAnswer(m_onlyEmptyFolders);
        m_wizard.picker->setNextAnswer(m_withFiles);
        const int picks = m_wizard.picker->pickCount();
        QTest::mouseClick(button(u"originButton"_s), Qt::LeftButton);
        QTest::mouseClick(button(u"originButton"_s), Qt::LeftButton);
        QCOMPARE(m_wizard.picker->pickCount(), picks + 2);
        QTRY_COMPARE(screen()->chosenOrigin(), std::optional<QString>(m_withFiles));
        QTRY_VERIFY(screen()->canContinue());
        QTRY_VERIFY(!m_wizard.host()->isShowingBar());
        QCOMPARE(screen()->fileManager->filesByExtension.keys(), (QStringList{u"jpg"_s, u"png"_s}));
        QVERIFY(!m_wizard.bars->shown().contains(noFiles));
        QCoreApplication::processEvents(); // nothing of the first choice arrives later
        QVERIFY(screen()->canContinue());
        QVERIFY(!m_wizard.host()->isShowingBar());
        QVERIFY(!m_wizard.bars->shown().contains(noFiles));
    }

    void aFailedScanIsReportedAndKeepsContinueDisabled() {
        if (qEnvironmentVariableIsSet(unprivilegedRun) || geteuid() != 0) {
            failedScanAsThisUser();
            return;
        }
        // Root reads any folder: run this test again in a copy of the program as an unprivileged user.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, u"/tmp"_s);
        environment.insert(u"LANG"_s, u"en_US.UTF-8"_s);
        environment.insert(u"LANGUAGE"_s, u"en_US"_s);
        environment.remove(u"XDG_RUNTIME_DIR"_s);
        const TestRerun rerun =
            rerunThroughSetpriv({u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s},
                                u"aFailedScanIsReportedAndKeepsContinueDisabled"_s, unprivilegedRun, environment);
        if (!rerun.started)
            QSKIP("setpriv is not available to drop to an unprivileged user");
        QVERIFY2(rerun.passed, rerun.output.constData());
    }

    void theChooserIsTitledWithTheButtonsText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("language");
        for (const QString& language : {u"en"_s, u"es"_s, u"ca"_s}) {
            QTest::addRow("origin, %s", qPrintable(language)) << u"origin"_s << language;
            QTest::addRow("destination, %s", qPrintable(language)) << u"destination"_s << language;
        }
    }

    void theChooserIsTitledWithTheButtonsText() {
        QFETCH(QString, kind);
        QFETCH(QString, language);
        m_wizard.setLanguage(language);
        const AppLocalizations& texts = textsIn(language);
        choose(kind, std::nullopt);
        QCOMPARE(m_wizard.picker->lastTitle(), kind == u"origin"_s ? texts.pageSelectFoldersSelectOriginFolder()
                                                                   : texts.pageSelectFoldersSelectDestinationFolder());
    }

    void aScanFailureSaysWhyInTheInterfacesLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cause");
        for (const QString& language : {u"en"_s, u"es"_s, u"ca"_s}) {
            for (const QString& cause : {u"missing folder"_s, u"a file, not a folder"_s, u"link loop"_s})
                QTest::addRow("%s, %s", qPrintable(language), qPrintable(cause)) << language << cause;
        }
    }

    void aScanFailureSaysWhyInTheInterfacesLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, cause);
        QString origin;
        using Reason = QString (AppLocalizations::*)() const;
        Reason reason = nullptr;
        if (cause == u"missing folder"_s) {
            origin = m_folders.filePath(u"gone-"_s + language);
            reason = &AppLocalizations::pageSelectFoldersScanReasonNotFound;
        } else if (cause == u"a file, not a folder"_s) {
            origin = m_folders.filePath(u"photo-"_s + language + u".jpg"_s);
            QVERIFY(writeFile(origin, "x"));
            reason = &AppLocalizations::pageSelectFoldersScanReasonNotAFolder;
        } else {
            origin = m_folders.filePath(u"loop-"_s + language);
            QVERIFY(QFile::link(origin, origin));
            reason = &AppLocalizations::pageSelectFoldersScanReasonTooManyLinks;
        }
        m_wizard.setLanguage(language);
        const AppLocalizations& texts = textsIn(language);

        choose(u"origin"_s, origin);
        QVERIFY(!screen()->canContinue());
        QCOMPARE(m_wizard.bars->shown().last(),
                 u"Error: "_s + texts.pageSelectFoldersErrorScanFailed() + (texts.*reason)() + u" ("_s + origin + u')');
    }

    void onAndroidARefusedDestinationNamesTheValidFolders() {
        m_wizard.tearDown();
        m_wizard.setUp(OperatingSystem::Android);
        m_wizard.permissions->setStatuses({PermissionStatus::Granted});
        openScreen();
        QVERIFY(!screen()->permissionReady());
        choose(u"origin"_s, m_withFiles);
        choose(u"destination"_s, u"/storage/emulated/0/Download"_s);
        QVERIFY(!screen()->fileManager->destinationPath);
        QVERIFY(!screen()->fileManager->validDestination);
        QCOMPARE(lineText(u"destinationPath"_s), u"Destination path: -"_s);
        QCOMPARE(m_wizard.bars->shown(), (QStringList{analyzing, invalidDestination}));
        QVERIFY(!continueButton()->isEnabled());

        choose(u"destination"_s, u"/storage/emulated/0/DCIM"_s);
        QVERIFY(continueButton()->isEnabled());
        QCOMPARE(lineText(u"destinationPath"_s), u"Destination path: /storage/emulated/0/DCIM"_s);
    }

    void androidPermissionStep_data() {
        QTest::addColumn<QList<PermissionStatus>>("statuses");
        QTest::addColumn<QList<std::optional<PermissionStatus>>>("requests");
        QTest::addColumn<int>("statusCalls");
        QTest::addColumn<int>("requestCalls");
        QTest::addColumn<int>("settingsCalls");
        QTest::addColumn<bool>("ready");
        using S = PermissionStatus;
        using Answers = QList<std::optional<PermissionStatus>>;

        QTest::newRow("granted already") << QList<S>{S::Granted} << Answers{} << 1 << 0 << 0 << true;
        QTest::newRow("denied, the request grants")
            << QList<S>{S::Denied} << Answers{S::Granted} << 1 << 1 << 0 << true;
        QTest::newRow("denied, refused, granted in the settings")
            << QList<S>{S::Denied, S::Granted} << Answers{S::Denied} << 2 << 1 << 1 << true;
        QTest::newRow("permanently denied, still denied after the settings")
            << QList<S>{S::PermanentlyDenied} << Answers{S::PermanentlyDenied} << 2 << 1 << 1 << false;
        QTest::newRow("the request answers without a status")
            << QList<S>{S::Denied} << Answers{std::nullopt} << 2 << 1 << 1 << false;
        QTest::newRow("restricted") << QList<S>{S::Restricted} << Answers{S::Restricted} << 1 << 1 << 0 << false;
        QTest::newRow("limited") << QList<S>{S::Denied} << Answers{S::Limited} << 1 << 1 << 0 << false;
    }

    void androidPermissionStep() {
        QFETCH(QList<PermissionStatus>, statuses);
        QFETCH(QList<std::optional<PermissionStatus>>, requests);
        QFETCH(int, statusCalls);
        QFETCH(int, requestCalls);
        QFETCH(int, settingsCalls);
        QFETCH(bool, ready);

        m_wizard.tearDown();
        m_wizard.setUp(OperatingSystem::Android);
        m_wizard.permissions->setStatuses(statuses);
        m_wizard.permissions->setRequestAnswers(requests);
        openScreen();
        QVERIFY(!screen()->permissionReady());

        // The picker opens whatever the answer was.
        choose(u"destination"_s, u"/storage/emulated/0/Pictures"_s);
        QCOMPARE(m_wizard.picker->pickCount(), 1);
        QCOMPARE(m_wizard.permissions->statusCalls(), statusCalls);
        QCOMPARE(m_wizard.permissions->requestCalls(), requestCalls);
        QCOMPARE(m_wizard.permissions->settingsCalls(), settingsCalls);
        QCOMPARE(screen()->permissionReady(), ready);
        QCOMPARE(screen()->chosenDestination(), std::optional<QString>(u"/storage/emulated/0/Pictures"_s));

        // A granted permission is not asked for again; otherwise every press runs the step anew.
        choose(u"origin"_s, m_withFiles);
        QCOMPARE(m_wizard.picker->pickCount(), 2);
        QCOMPARE(m_wizard.permissions->settingsCalls(), ready ? settingsCalls : 2 * settingsCalls);
        QCOMPARE(m_wizard.permissions->statusCalls(), ready ? statusCalls : 2 * statusCalls);
    }

    void desktopNeverAsksForThePermission() {
        choose(u"origin"_s, m_withFiles);
        choose(u"destination"_s, m_destination);
        QCOMPARE(m_wizard.permissions->statusCalls(), 0);
        QCOMPARE(m_wizard.permissions->requestCalls(), 0);
    }

    void followsTheLanguageAtOnce() {
        choose(u"origin"_s, m_withFiles);
        m_wizard.setLanguage(u"es"_s);
        QCOMPARE(screen()->title(), textsIn(u"es"_s).pageSelectFoldersTitle());
        QVERIFY(lineText(u"originPath"_s).endsWith(u": "_s + m_withFiles));
        QVERIFY(lineText(u"destinationPath"_s).endsWith(u": -"_s));
        QCOMPARE(continueButton()->text(), textsIn(u"es"_s).globalContinue());
        m_wizard.setLanguage(u"ca"_s);
        QCOMPARE(screen()->title(), textsIn(u"ca"_s).pageSelectFoldersTitle());
        QVERIFY(button(u"originButton"_s)->label() != u"Select the folder to organize"_s);
        QCOMPARE(button(u"originButton"_s)->accessibleName(), button(u"originButton"_s)->label());
    }

    void worksFromTheKeyboard() {
        // Tab from the back arrow reaches the origin button, then the destination button; Enter presses.
        screen()->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(u"originButton"_s));
        m_wizard.picker->setNextAnswer(m_withFiles);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(screen()->chosenOrigin(), std::optional<QString>(m_withFiles));
        QTRY_VERIFY(!m_wizard.host()->isShowingBar());

        button(u"originButton"_s)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(u"destinationButton"_s));
        m_wizard.picker->setNextAnswer(m_destination);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(screen()->canContinue());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), continueButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QTRY_VERIFY(m_wizard.top<MySelectFiles>());
    }

private:
    void openScreen() {
        auto* start = m_wizard.navigator()->topScreen()->findChild<QPushButton*>(u"nextStepButton"_s);
        QVERIFY(start);
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(screen());
    }

    // Scans a folder with a file and one that can't be listed, as a user that can't read it.
    void failedScanAsThisUser() {
        QTemporaryDir own;
        QVERIFY(own.isValid());
        const QString origin = own.filePath(u"origin"_s);
        QVERIFY(writeFile(origin + u"/a.jpg"_s, "x"));
        const QString locked = origin + u"/locked"_s;
        QVERIFY(writeFile(locked + u"/hidden.jpg"_s, "x"));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        QVERIFY(QDir().mkpath(own.filePath(u"sorted"_s)));

        choose(u"destination"_s, own.filePath(u"sorted"_s));
        choose(u"origin"_s, origin);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QVERIFY(!screen()->canContinue());
        QVERIFY(!continueButton()->isEnabled());
        const QStringList shown = m_wizard.bars->shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0), analyzing);
        // The reason in the interface's language, and the folder that could not be listed.
        const AppLocalizations& english = textsIn(u"en"_s);
        QCOMPARE(shown.at(1), u"Error: "_s + english.pageSelectFoldersErrorScanFailed() +
                                  english.pageSelectFoldersScanReasonPermissionDenied() + u" ("_s + locked + u')');
        QCOMPARE(m_wizard.host()->currentKind(), MessageBarHost::Kind::Error);
        // The origin is shown, the job keeps its old (empty) catalogue.
        QCOMPARE(lineText(u"originPath"_s), u"Origin path: "_s + origin);
        QVERIFY(screen()->fileManager->filesByExtension.isEmpty());

        // A later destination choice does not enable Continue on a catalogue that is not the origin's.
        choose(u"destination"_s, own.filePath(u"sorted"_s));
        QVERIFY(!continueButton()->isEnabled());
        // A good scan of the same origin does.
        choose(u"origin"_s, origin);
        QVERIFY(continueButton()->isEnabled());
    }

    // Answers the next folder choice with `folder` and presses the button of `kind`; returns when the choice
    // and a scan it started are over.
    void choose(const QString& kind, const std::optional<QString>& folder) {
        QSignalSpy settled(screen(), &MySelectFolders::choiceSettled);
        m_wizard.picker->setNextAnswer(folder);
        QTest::mouseClick(button(kind == u"origin"_s ? u"originButton"_s : u"destinationButton"_s), Qt::LeftButton);
        QTRY_COMPARE(settled.count(), 1);
    }

    QString folderPath(const QString& name) const {
        if (name == u"files"_s)
            return m_withFiles;
        if (name == u"empty"_s)
            return m_onlyEmptyFolders;
        return m_destination;
    }

    MySelectFolders* screen() const { return m_wizard.top<MySelectFolders>(); }
    BigButton* button(const QString& name) const { return screen()->findChild<BigButton*>(name); }
    WrappedText* line(const QString& name) const { return screen()->findChild<WrappedText*>(name); }
    QString lineText(const QString& name) const { return line(name)->toPlainText(); }
    QPushButton* continueButton() const { return screen()->findChild<QPushButton*>(u"nextStepButton"_s); }

    WizardFixture m_wizard;
    QTemporaryDir m_folders;
    QString m_withFiles;
    QString m_onlyEmptyFolders;
    QString m_destination;
};

QTEST_MAIN(TestSelectFolders)
#include "test_select_folders.moc"
