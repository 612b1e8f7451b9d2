#include "wizard_fixture.h"

#include "common/bottom_sheet.h"
#include "common/theme.h"
#include "common/title_bar.h"
#include "language_texts.h"
#include "localization/app_localizations.h"
#include "screens/move.h"
#include "screens/moving.h"
#include "screens/select_organization.h"
#include "screens/wizard_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OperatingSystem)
Q_DECLARE_METATYPE(MoveOption)

class TestMove final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { BottomSheet::setAnimationDuration(0); }

    void init() {
        m_wizard.setUp();
        QVERIFY(m_folders.isValid());
    }

    void cleanup() {
        MyMove::setPauseBeforeRun(MyMove::pauseBeforeRunMs);
        m_wizard.tearDown();
    }

    void desktopShowsCopyMoveTheNoteAndTheBox() {
        MyMove* screen = open();
        QCOMPARE(screen->title(), u"Select the move option"_s);
        BigButton* copy = button(u"copyButton"_s);
        BigButton* move = button(u"moveButton"_s);
        QVERIFY(copy && move);
        QCOMPARE(copy->label(), u"Copy"_s);
        QCOMPARE(copy->accessibleName(), u"Copy"_s);
        QCOMPARE(move->label(), u"Move"_s);
        QCOMPARE(copy->iconWidget()->size(), QSize(50, 50));
        QCOMPARE(copy->layout()->spacing(), 10);
        QCOMPARE(copy->labelWidget()->font(), AppTheme::displayLarge());
        QTRY_COMPARE(copy->layout()->contentsMargins(), QMargins(384, 72, 384, 72));
        QCOMPARE(move->layout()->contentsMargins(), copy->layout()->contentsMargins());
        // The margins and the content make the buttons' width; they do not stretch to the page.
        auto* page = screen->findChild<QWidget*>(u"movePage"_s);
        QTRY_COMPARE(copy->width(), copy->sizeHint().width());
        QVERIFY(copy->width() < page->width());
        QVERIFY(qAbs(copy->geometry().center().x() - page->rect().center().x()) <= 1);
        QCOMPARE(screen->findChild<QWidget*>(u"divider"_s)->height(), 2);

        auto* note = screen->findChild<QLabel*>(u"moveNote"_s);
        QCOMPARE(note->text(), u"When files are moved, we don't move the folders. If you want to delete empty "
                               "folders, check the box below"_s);
        QCOMPARE(QFontInfo(note->font()).pixelSize(), 16);
        auto* label = screen->findChild<QLabel*>(u"deleteEmptyFoldersLabel"_s);
        QCOMPARE(label->text(), u"Delete empty folders"_s);
        QCOMPARE(QFontInfo(label->font()).pixelSize(), 22);
        QCheckBox* box = this->box();
        QVERIFY(!box->isChecked());
        QCOMPARE(box->accessibleName(), u"Delete empty folders"_s);
        QVERIFY(!screen->findChild<QLabel*>(u"notAvailableNotice"_s));
    }

    void androidShowsCopyAndTheNoticeOnly() {
        m_wizard.tearDown();
        m_wizard.setUp(OperatingSystem::Android);
        MyMove* screen = open();
        QVERIFY(button(u"copyButton"_s));
        QVERIFY(!button(u"moveButton"_s));
        QVERIFY(!box());
        QVERIFY(!screen->findChild<QLabel*>(u"moveNote"_s));
        auto* notice = screen->findChild<QLabel*>(u"notAvailableNotice"_s);
        QVERIFY(notice);
        QVERIFY(notice->text().contains(u"The move option is not yet available on Android"_s));
        QVERIFY(notice->text().contains(u"line-height: 150%"_s));
        QCOMPARE(QFontInfo(notice->font()).pixelSize(), 26);
        QTRY_COMPARE(notice->height(), 144); // 20 % of the window's 720
        QVERIFY(notice->alignment() & Qt::AlignHCenter);
    }

    // In a window of 800 × 600 (and one of 640 × 480) nothing is wider than the window and every control is
    // reached by scrolling.
    void aSmallWindowScrollsToEveryControl_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800 × 600") << QSize(800, 600);
        QTest::newRow("640 × 480") << QSize(640, 480);
    }

    void aSmallWindowScrollsToEveryControl() {
        QFETCH(QSize, window);
        MyMove* screen = open();
        m_wizard.root->resize(window);
        auto* scroll = screen->findChild<QScrollArea*>(u"moveScroll"_s);
        QTRY_COMPARE(m_wizard.root->size(), window);
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        for (QWidget* control :
             {static_cast<QWidget*>(button(u"copyButton"_s)), static_cast<QWidget*>(button(u"moveButton"_s)),
              static_cast<QWidget*>(box()), screen->findChild<QWidget*>(u"skipIdenticalBox"_s),
              screen->findChild<QWidget*>(u"verifyCopiesBox"_s)}) {
            scroll->ensureWidgetVisible(control);
            const QRect area(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            QVERIFY2(scroll->viewport()->rect().contains(area), qPrintable(control->objectName()));
        }
    }

    void copyClearsTheBoxAndOpensTheRunOverTheSheet() {
        MyMove* screen = open();
        QTest::mouseClick(box(), Qt::LeftButton);
        QVERIFY(screen->fileManager->deleteEmptyFolders);
        screen->fileManager->moveOption = MoveOption::move;

        QTest::mouseClick(button(u"copyButton"_s), Qt::LeftButton);
        QVERIFY(!box()->isChecked());
        QVERIFY(!screen->fileManager->deleteEmptyFolders);
        QVERIFY(screen->fileManager->moveOption == MoveOption::copy);
        BottomSheet* sheet = BottomSheet::openOn(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->content()->findChild<QLabel*>(u"preparingText"_s)->text(), u"Preparing files"_s);
        QCOMPARE(QFontInfo(sheet->content()->findChild<QLabel*>(u"preparingText"_s)->font()).pixelSize(), 16);
        QTRY_COMPARE(sheet->content()->height(), 216); // 30 % of the window's 720
        QCOMPARE(m_wizard.navigator()->topScreen(), screen);

        QTRY_VERIFY(m_wizard.top<MyMoving>());
        auto* moving = m_wizard.top<MyMoving>();
        QCOMPARE(moving->fileManager, screen->fileManager);
        // The sheet stays beneath the moving screen.
        QCOMPARE(BottomSheet::openOn(screen), sheet);
    }

    // A screen reader's Toggle action calls toggle() on the box, without a click: the job follows all the same.
    void theOptionFollowsTheBoxWithoutAClick() {
        MyMove* screen = open();
        box()->toggle();
        QVERIFY(screen->fileManager->deleteEmptyFolders);
        box()->setChecked(false);
        QVERIFY(!screen->fileManager->deleteEmptyFolders);
        box()->setChecked(true);
        QTest::mouseClick(button(u"moveButton"_s), Qt::LeftButton);
        QVERIFY(screen->fileManager->deleteEmptyFolders);
        QTRY_VERIFY(m_wizard.top<MyMoving>());
    }

    void moveKeepsTheBox_data() {
        QTest::addColumn<bool>("checked");
        QTest::newRow("box checked: a move that deletes empty folders") << true;
        QTest::newRow("box clear: a move that deletes none") << false;
    }

    void moveKeepsTheBox() {
        QFETCH(bool, checked);
        MyMove* screen = open();
        if (checked)
            QTest::mouseClick(box(), Qt::LeftButton);
        QTest::mouseClick(button(u"moveButton"_s), Qt::LeftButton);
        QVERIFY(screen->fileManager->moveOption == MoveOption::move);
        QCOMPARE(screen->fileManager->deleteEmptyFolders, checked);
        QCOMPARE(box()->isChecked(), checked);
        QVERIFY(BottomSheet::openOn(screen));
        QTRY_VERIFY(m_wizard.top<MyMoving>());
    }

    void aSecondPressStartsNoSecondRun() {
        MyMove* screen = open();
        QTest::mouseClick(button(u"copyButton"_s), Qt::LeftButton);
        // The sheet closed within the pause; then Move and Copy again.
        QVERIFY(m_wizard.navigator()->requestBack());
        QCOMPARE(m_wizard.navigator()->topScreen(), screen);
        QTRY_VERIFY(!BottomSheet::openOn(screen));
        // A run that these presses started wrongly would open with no pause, before the pending one.
        MyMove::setPauseBeforeRun(0);
        QTest::mouseClick(button(u"moveButton"_s), Qt::LeftButton);
        QTest::mouseClick(button(u"copyButton"_s), Qt::LeftButton);
        QVERIFY(screen->isRunPending());
        QVERIFY(screen->fileManager->moveOption == MoveOption::copy);

        // The run opens anyway, once.
        QTRY_VERIFY(m_wizard.top<MyMoving>());
        QCoreApplication::processEvents();
        int moving = 0;
        for (Screen* shown : m_wizard.navigator()->screens())
            moving += qobject_cast<MyMoving*>(shown) ? 1 : 0;
        QCOMPARE(moving, 1);
    }

    void theBoxShowsTheJobOnReturn() {
        auto job = makeJob();
        auto* organization = new MySelectOrganization(job);
        m_wizard.navigator()->push(organization);
        QTest::mouseClick(organization->findChild<QPushButton*>(u"nextStepButton"_s), Qt::LeftButton);
        QVERIFY(m_wizard.top<MyMove>());
        QTest::mouseClick(box(), Qt::LeftButton);
        QVERIFY(m_wizard.navigator()->requestBack());
        QTest::mouseClick(organization->findChild<QPushButton*>(u"nextStepButton"_s), Qt::LeftButton);
        QVERIFY(m_wizard.top<MyMove>());
        QVERIFY(box()->isChecked());
        QVERIFY(job->deleteEmptyFolders);
    }

    void followsTheLanguageAtOnce() {
        MyMove* screen = open();
        m_wizard.setLanguage(u"es"_s);
        const AppLocalizations& spanish = textsIn(u"es"_s);
        QCOMPARE(screen->title(), spanish.pageMoveTitle());
        QCOMPARE(button(u"copyButton"_s)->label(), spanish.pageMoveCopy());
        QCOMPARE(button(u"moveButton"_s)->label(), spanish.pageMoveMove());
        QCOMPARE(box()->accessibleName(), spanish.pageMoveDeleteEmptyFolders());
        QTest::mouseClick(button(u"copyButton"_s), Qt::LeftButton);
        QCOMPARE(BottomSheet::openOn(screen)->content()->findChild<QLabel*>(u"preparingText"_s)->text(),
                 spanish.pageMovePreparingFiles());
        m_wizard.setLanguage(u"ca"_s);
        QCOMPARE(BottomSheet::openOn(screen)->content()->findChild<QLabel*>(u"preparingText"_s)->text(),
                 textsIn(u"ca"_s).pageMovePreparingFiles());
    }

    void worksFromTheKeyboard() {
        MyMove* screen = open();
        screen->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(u"copyButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(u"moveButton"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(screen->fileManager->deleteEmptyFolders);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!screen->fileManager->deleteEmptyFolders);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(screen->fileManager->moveOption == MoveOption::move);
        QTRY_VERIFY(m_wizard.top<MyMoving>());
    }

    void runOptionBoxesAreOffByDefaultAndNamedInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        for (const QString& name : {u"skipIdentical"_s, u"verifyCopies"_s}) {
            QTest::addRow("%s, English", qPrintable(name)) << u"en"_s << name;
            QTest::addRow("%s, Spanish", qPrintable(name)) << u"es"_s << name;
            QTest::addRow("%s, Catalan", qPrintable(name)) << u"ca"_s << name;
        }
    }

    void runOptionBoxesAreOffByDefaultAndNamedInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        MyMove* screen = open();
        m_wizard.setLanguage(language);
        const AppLocalizations& texts = textsIn(language);
        const QString text = name == u"skipIdentical"_s ? texts.pageMoveSkipIdentical() : texts.pageMoveVerifyCopies();
        auto* box = screen->findChild<QCheckBox*>(name + u"Box"_s);
        QCOMPARE(screen->findChild<QLabel*>(name + u"Label"_s)->text(), text);
        QCOMPARE(box->accessibleName(), text);
        QVERIFY(!box->isChecked());
        QVERIFY(!screen->fileManager->skipIdentical);
        QVERIFY(!screen->fileManager->verifyCopies);
        QCOMPARE(screen->findChild<QLabel*>(u"runOptionsHeading"_s)->text(), texts.pageMoveRunOptions());
        if (name == u"verifyCopies"_s)
            QCOMPARE(box->accessibleDescription(), texts.pageMoveVerifyCopiesHint());
    }

    // The options of both buttons stand under their own heading after everything of the move, apart from
    // the note about moving and its box; on Android, where only copying is offered, under Copy.
    void runOptionsStandApartFromTheMove_data() {
        QTest::addColumn<OperatingSystem>("system");
        QTest::newRow("desktop") << OperatingSystem::Linux;
        QTest::newRow("Android") << OperatingSystem::Android;
    }

    void runOptionsStandApartFromTheMove() {
        QFETCH(OperatingSystem, system);
        m_wizard.tearDown();
        m_wizard.setUp(system);
        MyMove* screen = open();
        auto* options = screen->findChild<QWidget*>(u"runOptions"_s);
        QVERIFY(options);
        for (const QString& name : {u"skipIdenticalBox"_s, u"verifyCopiesBox"_s, u"runOptionsHeading"_s})
            QVERIFY2(options->isAncestorOf(screen->findChild<QWidget*>(name)), qPrintable(name));
        auto* page = screen->findChild<QWidget*>(u"movePage"_s);
        const auto bottom = [page](const QWidget* widget) {
            return widget->mapTo(page, widget->rect().bottomLeft()).y();
        };
        const auto top = [page](const QWidget* widget) { return widget->mapTo(page, QPoint(0, 0)).y(); };
        QTRY_VERIFY(options->height() > 0);
        QVERIFY(top(options) > bottom(button(u"copyButton"_s)));
        if (system == OperatingSystem::Android) {
            QTRY_VERIFY(top(options) > bottom(screen->findChild<QWidget*>(u"notAvailableNotice"_s)));
            return;
        }
        QVERIFY(top(options) > bottom(button(u"moveButton"_s)));
        QVERIFY(top(options) > bottom(screen->findChild<QWidget*>(u"moveNote"_s)));
        QVERIFY(top(options) > bottom(screen->findChild<QWidget*>(u"deleteEmptyFoldersRow"_s)));
        QVERIFY(!options->isAncestorOf(box()));
    }

    // The verify box, like the skip box, reaches the job for either button.
    void verifyBoxGoesWithEitherButton_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<MoveOption>("option");
        QTest::newRow("copy") << u"copyButton"_s << MoveOption::copy;
        QTest::newRow("move") << u"moveButton"_s << MoveOption::move;
    }

    void verifyBoxGoesWithEitherButton() {
        QFETCH(QString, button);
        QFETCH(MoveOption, option);
        MyMove* screen = open();
        auto* verify = screen->findChild<QCheckBox*>(u"verifyCopiesBox"_s);
        QTest::keyClick(verify, Qt::Key_Space);
        QVERIFY(screen->fileManager->verifyCopies);
        QTest::mouseClick(this->button(button), Qt::LeftButton);
        QVERIFY(screen->fileManager->verifyCopies);
        QVERIFY(screen->fileManager->moveOption == option);
        QTRY_VERIFY(m_wizard.top<MyMoving>());
    }

    // Each run is journalled for its undo, in a file of its own outside the origin.
    void eachRunGetsAJournalOfItsOwnOutsideTheOrigin() {
        QStringList journals;
        for (int run = 0; run < 2; ++run) {
            MyMove* screen = open();
            QTest::mouseClick(button(u"copyButton"_s), Qt::LeftButton);
            QVERIFY(screen->fileManager->runJournalPath.has_value());
            const QString journal = *screen->fileManager->runJournalPath;
            QVERIFY(!journal.startsWith(*screen->fileManager->originPath + u'/'));
            QVERIFY(QFileInfo(journal).isAbsolute());
            journals.append(journal);
            QTRY_VERIFY(m_wizard.top<MyMoving>());
        }
        QVERIFY(journals[0] != journals[1]);
    }

    // Any change of the box reaches the job: a click, the keyboard, or a change made by the program.
    void skipBoxWritesTheJobOnEveryChange_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click") << u"click"_s;
        QTest::newRow("the space key") << u"space"_s;
        QTest::newRow("set by the program") << u"program"_s;
    }

    void skipBoxWritesTheJobOnEveryChange() {
        QFETCH(QString, how);
        MyMove* screen = open();
        const auto change = [&] {
            if (how == u"click"_s)
                QTest::mouseClick(skipBox(), Qt::LeftButton);
            else if (how == u"space"_s)
                QTest::keyClick(skipBox(), Qt::Key_Space);
            else
                skipBox()->setChecked(!skipBox()->isChecked());
        };
        change();
        QVERIFY(screen->fileManager->skipIdentical);
        change();
        QVERIFY(!screen->fileManager->skipIdentical);
        change();
        QTest::mouseClick(button(u"copyButton"_s), Qt::LeftButton);
        QVERIFY(screen->fileManager->skipIdentical);
        QVERIFY(screen->fileManager->moveOption == MoveOption::copy);
    }

    // Beside the box, the place a copy counts in: off with the box, its choice written into the job,
    // each text in each language.
    void skipScopeFollowsTheBoxAndWritesTheJob_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << u"en"_s;
        QTest::newRow("Spanish") << u"es"_s;
        QTest::newRow("Catalan") << u"ca"_s;
    }

    void skipScopeFollowsTheBoxAndWritesTheJob() {
        QFETCH(QString, language);
        MyMove* screen = open();
        m_wizard.setLanguage(language);
        const AppLocalizations& texts = textsIn(language);
        auto* scope = screen->findChild<QComboBox*>(u"skipIdenticalScope"_s);
        QVERIFY(scope);
        QCOMPARE(scope->itemText(0), texts.pageMoveSkipIdenticalInDateFolder());
        QCOMPARE(scope->itemText(1), texts.pageMoveSkipIdenticalAnywhere());
        QCOMPARE(scope->accessibleName(), texts.pageMoveSkipIdenticalWhere());
        QCOMPARE(scope->currentIndex(), 0);
        QVERIFY(!scope->isEnabled());
        QTest::mouseClick(skipBox(), Qt::LeftButton);
        QVERIFY(scope->isEnabled());
        scope->setFocus();
        QTest::keyClick(scope, Qt::Key_Down);
        QCOMPARE(scope->currentIndex(), 1);
        QVERIFY(screen->fileManager->skipIdenticalAnywhere);
        QTest::keyClick(scope, Qt::Key_Up);
        QVERIFY(!screen->fileManager->skipIdenticalAnywhere);
        QTest::mouseClick(skipBox(), Qt::LeftButton);
        QVERIFY(!scope->isEnabled());
    }

private:
    QCheckBox* skipBox() const {
        return m_wizard.navigator()->topScreen()->findChild<QCheckBox*>(u"skipIdenticalBox"_s);
    }

    // A job over empty temporary folders: the run that the moving screen starts has nothing to place.
    std::shared_ptr<FileManager> makeJob() {
        auto job = std::make_shared<FileManager>();
        job->originPath = m_folders.filePath(u"origin"_s);
        job->destinationPath = m_folders.filePath(u"destination"_s);
        job->validDestination = true;
        QDir().mkpath(*job->originPath);
        QDir().mkpath(*job->destinationPath);
        return job;
    }

    MyMove* open() {
        auto* screen = new MyMove(makeJob());
        m_wizard.navigator()->push(screen);
        return screen;
    }

    BigButton* button(const QString& name) const {
        return m_wizard.navigator()->topScreen()->findChild<BigButton*>(name);
    }
    QCheckBox* box() const {
        return m_wizard.navigator()->topScreen()->findChild<QCheckBox*>(u"deleteEmptyFoldersBox"_s);
    }

    WizardFixture m_wizard;
    QTemporaryDir m_folders;
};

QTEST_MAIN(TestMove)
#include "test_move.moc"
