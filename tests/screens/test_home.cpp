#include "app/restartable_root.h"
#include "app_root.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/title_bar.h"
#include "components/my_step.h"
#include "language_texts.h"
#include "model/locale_model.h"
#include "screens/home.h"
#include "screens/select_folders.h"
#include "screens/settings.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
class RefusingScreen final : public Screen {
public:
    RefusingScreen() { setObjectName(u"refusing"_s); }
    bool acceptsBackRequest() const override { return false; }
};
} // namespace

class TestHome final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    void init() {
        m_root = makeShownRoot(RootWindow::Active);
        QVERIFY(m_root);
        // The environment of the tests has English as the system language.
        QCOMPARE(app()->languageCode(), u"en"_s);
    }

    void cleanup() { m_root.reset(); }

    void showsTheStepsInEachLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("settings");
        QTest::newRow("English")
            << u"en"_s << u"Steps"_s
            << QStringList{u"Select folders"_s,      u"Select files"_s,      u"Select type of organization"_s,
                           u"Select copy or move"_s, u"Start the process"_s, u"Process summary"_s}
            << u"Start"_s << u"Settings"_s;
        for (const QString& language : {u"es"_s, u"ca"_s}) {
            const AppLocalizations& texts = textsIn(language);
            QTest::newRow(qPrintable(QLocale::languageToString(QLocale(language).language())))
                << language << texts.pageHomeSteps()
                << QStringList{texts.pageHomeStepSelectFolders(),      texts.pageHomeStepSelectFiles(),
                               texts.pageHomeStepSelectOrganization(), texts.pageHomeStepMoveOption(),
                               texts.pageHomeStepStartProcess(),       texts.pageHomeStepProcessSummary()}
                << texts.pageHomeStart() << texts.pageSettingsTitle();
        }
    }

    void showsTheStepsInEachLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        QFETCH(QStringList, steps);
        QFETCH(QString, start);
        QFETCH(QString, settings);

        app()->localeModel().set(QLocale(language));
        MyHome* home = this->home();
        QCOMPARE(home->title(), u"Plivra"_s);
        QVERIFY(!home->showsBackArrow());
        QCOMPARE(home->findChild<QLabel*>(u"stepsHeading"_s)->text(), heading);

        const QList<MyStep*> shown = home->findChildren<MyStep*>();
        QCOMPARE(shown.size(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(shown[i]->number(), i + 1);
            QCOMPARE(shown[i]->label(), steps[i]);
        }
        QCOMPARE(startButton()->text(), start);
        QVERIFY(startButton()->isEnabled());
        auto* gear = home->findChild<QToolButton*>(u"settingsButton"_s);
        QCOMPARE(gear->accessibleName(), settings);
        QCOMPARE(gear->toolTip(), settings);
    }

    void pageLook() {
        MyHome* home = this->home();
        auto* heading = home->findChild<QLabel*>(u"stepsHeading"_s);
        QCOMPARE(QFontInfo(heading->font()).pixelSize(), 34);
        QVERIFY(heading->font().bold());
        QCOMPARE(home->findChild<QWidget*>(u"stepsDivider"_s)->height(), 2);
        QTRY_VERIFY(home->findChild<QWidget*>(u"homePage"_s)->height() >= 576);

        // Everything fits a 1280 × 720 window; a small window scrolls.
        auto* scroll = home->findChild<QScrollArea*>(u"homeScroll"_s);
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QVERIFY(startButton()->isVisible());
        m_root->resize(640, 480);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    void startPushesANewSelectFoldersScreenEachTime() {
        Navigator* navigator = app()->navigator();
        QTest::mouseClick(startButton(), Qt::LeftButton);
        QCOMPARE(navigator->depth(), 2);
        QPointer<MySelectFolders> first = qobject_cast<MySelectFolders*>(navigator->topScreen());
        QVERIFY(first);
        QCOMPARE(first->title(), u"Select folders"_s);
        QVERIFY(first->showsBackArrow());

        QTest::mouseClick(first->titleBar()->backButton(), Qt::LeftButton);
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->topScreen(), home());
        QTRY_VERIFY(first.isNull());

        QTRY_VERIFY(startButton()->isVisible());
        QTest::mouseClick(startButton(), Qt::LeftButton);
        QCOMPARE(navigator->depth(), 2);
        QVERIFY(qobject_cast<MySelectFolders*>(navigator->topScreen()));
    }

    void gearOpensTheSettingsWithTheVersionHeldNow() {
        Navigator* navigator = app()->navigator();
        QCOMPARE(home()->appVersion(), u""_s);
        auto* gear = home()->findChild<QToolButton*>(u"settingsButton"_s);
        QTest::mouseClick(gear, Qt::LeftButton);
        auto* settings = qobject_cast<MySettings*>(navigator->topScreen());
        QVERIFY(settings);
        QCOMPARE(settings->appVersion(), u""_s);
        QCOMPARE(settings->title(), u"Settings"_s);

        QVERIFY(navigator->requestBack());
        home()->setAppVersion(u"1.4.0"_s);
        QTRY_VERIFY(gear->isVisible());
        QTest::mouseClick(gear, Qt::LeftButton);
        settings = qobject_cast<MySettings*>(navigator->topScreen());
        QVERIFY(settings);
        QCOMPARE(settings->appVersion(), u"1.4.0"_s);
    }

    void languageChangeRedrawsHomeAndThePushedScreenAtOnce() {
        Navigator* navigator = app()->navigator();
        QTest::mouseClick(home()->findChild<QToolButton*>(u"settingsButton"_s), Qt::LeftButton);
        Screen* settings = navigator->topScreen();
        QCOMPARE(settings->title(), u"Settings"_s);

        app()->localeModel().set(QLocale(u"es"_s));
        const AppLocalizations& spanish = textsIn(u"es"_s);
        QCOMPARE(settings->title(), spanish.pageSettingsTitle());
        QCOMPARE(home()->findChild<QLabel*>(u"stepsHeading"_s)->text(), spanish.pageHomeSteps());
        QCOMPARE(startButton()->text(), spanish.pageHomeStart());
        QCOMPARE(navigator->depth(), 2);

        QVERIFY(navigator->requestBack());
        QCOMPARE(home()->title(), u"Plivra"_s);
        QCOMPARE(home()->findChildren<MyStep*>().first()->label(), spanish.pageHomeStepSelectFolders());
    }

    void restartDropsTheStackAndTheChosenLanguage() {
        QPointer<MyHome> oldHome = home();
        app()->localeModel().set(QLocale(u"ca"_s));
        QTest::mouseClick(startButton(), Qt::LeftButton);
        QCOMPARE(app()->navigator()->depth(), 2);

        restartFromRoot(app()->navigator()->topScreen());
        QCOMPARE(app()->navigator()->depth(), 1);
        QVERIFY(home() != oldHome);
        QVERIFY(!app()->localeModel().locale().has_value());
        QCOMPARE(home()->findChild<QLabel*>(u"stepsHeading"_s)->text(), u"Steps"_s);
        QCOMPARE(home()->appVersion(), u""_s);
        QTRY_VERIFY(oldHome.isNull());
    }

    void backKeysDoNothingOnHomeOrOnARefusingScreen() {
        Navigator* navigator = app()->navigator();
        QTest::keyClick(m_root.get(), Qt::Key_Escape);
        QCOMPARE(navigator->depth(), 1);
        QCOMPARE(navigator->topScreen(), home());

        auto* refusing = new RefusingScreen;
        navigator->push(refusing);
        QTest::keyClick(m_root.get(), Qt::Key_Escape);
        QTest::keyClick(m_root.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(navigator->topScreen(), refusing);
    }

    // Return presses the focused button, on the page and in the title bar alike; each new screen puts the
    // focus on its title, a heading named by the title, so that a screen reader announces it.
    void returnPressesAndTheTitleIsAnnounced() {
        Navigator* navigator = app()->navigator();
        startButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* folders = qobject_cast<MySelectFolders*>(navigator->topScreen());
        QVERIFY(folders);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused && folders->titleBar()->isAncestorOf(focused));
        QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(focused);
        QCOMPARE(heading->role(), QAccessible::Heading);
        QCOMPARE(heading->text(QAccessible::Name), u"Select folders"_s);

        folders->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(navigator->topScreen(), home());

        auto* gear = home()->findChild<QToolButton*>(u"settingsButton"_s);
        gear->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(qobject_cast<MySettings*>(navigator->topScreen()));
    }

    // Icon-font glyphs are pictures to a screen reader, never named by their private-use characters.
    void noGlyphIsExposedAsAName() {
        startButton()->click();
        for (Screen* screen : app()->navigator()->screens()) {
            for (QLabel* label : screen->findChildren<QLabel*>()) {
                const QString name = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
                for (const QChar c : name)
                    QVERIFY2(c.category() != QChar::Other_PrivateUse, qPrintable(label->objectName()));
            }
        }
    }

private:
    MyApp* app() const { return m_root->app(); }
    MyHome* home() const { return qobject_cast<MyHome*>(app()->navigator()->screens().first()); }
    QPushButton* startButton() const { return home()->findChild<QPushButton*>(u"nextStepButton"_s); }

    std::unique_ptr<RestartableRoot> m_root;
};

QTEST_MAIN(TestHome)
#include "test_home.moc"
