#include "app_root.h"
#include "common/bottom_sheet.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"
#include "common/theme.h"
#include "common/window_size.h"
#include "language_texts.h"
#include "localization/app_localizations.h"
#include "model/locale_model.h"
#include "screens/home.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// A screen whose button restarts the interface, and which counts its retranslations.
class RestartScreen final : public Screen {
public:
    RestartScreen() {
        setObjectName(u"restartScreen"_s);
        button = new QPushButton;
        button->setObjectName(u"restart"_s);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(button);
        setContent(page);
        connect(button, &QPushButton::clicked, this, [this] { restartFromRoot(button); });
    }
    QPushButton* button;
    int retranslations = 0;

protected:
    void retranslate() override {
        ++retranslations;
        button->setText(AppLocalizations::of(this).pageCompleteReturnHome());
    }
};

// A label that takes its text on each language change, as any widget of a screen may.
class SelfTranslatingLabel final : public QLabel {
protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange)
            setText(AppLocalizations::of(this).globalCancel());
        QLabel::changeEvent(event);
    }
};
} // namespace

class TestAppRoot final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        applyTestTheme();
        BottomSheet::setAnimationDuration(0);
    }

    void init() {
        m_root = makeShownRoot(RootWindow::Exposed);
        QVERIFY(m_root);
    }

    void cleanup() { m_root.reset(); }

    // The first size never exceeds the screen's free area, whatever the scale factor made of the screen.
    void firstSizeFitsTheScreen_data() {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1920×1080: the whole preferred size") << QSize(1920, 1032) << QSize(1280, 720);
        QTest::newRow("1600×1000 at scale 2: 800×500") << QSize(800, 476) << QSize(776, 428);
        QTest::newRow("800×600") << QSize(800, 600) << QSize(776, 552);
        QTest::newRow("a screen wider than high") << QSize(2560, 600) << QSize(1280, 552);
    }

    void firstSizeFitsTheScreen() {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(firstWindowSize(QSize(1280, 720), available), expected);
    }

    void aNewWindowOpensInsideTheScreen() {
        RestartableRoot root;
        const QSize available = root.screen()->availableGeometry().size();
        QVERIFY(root.width() <= available.width() && root.height() <= available.height());
        QVERIFY(root.minimumWidth() <= root.width() && root.minimumHeight() <= root.height());
    }

    void windowLooksLikeTheApplication() {
        QCOMPARE(m_root->windowTitle(), u"Plivra"_s);
        QVERIFY(!m_root->windowIcon().isNull());
        const QImage icon = m_root->windowIcon().pixmap(64, 64).toImage();
        QCOMPARE(icon.pixelColor(32, 4), AppTheme::primary());
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(m_root->size(), QSize(1280, 720));
        QVERIFY(m_root->minimumWidth() > 0 && m_root->minimumHeight() > 0);

        // Indigo title bar, light page.
        const QImage window = m_root->grab().toImage();
        QCOMPARE(window.pixelColor(m_root->width() / 2, 4), AppTheme::primary());
        QCOMPARE(window.pixelColor(m_root->width() / 2, m_root->height() - 4), AppTheme::background());
    }

    void startsOnTheHomeScreenWithAnEmptyChoice() {
        MyApp* app = m_root->app();
        QCOMPARE(app->navigator()->depth(), 1);
        QVERIFY(qobject_cast<MyHome*>(app->navigator()->topScreen()));
        QVERIFY(!app->localeModel().locale().has_value());
        // The test environment's system language is English.
        QCOMPARE(app->languageCode(), u"en"_s);
        QCOMPARE(&MyApp::localeModelOf(app->navigator()->topScreen()), &app->localeModel());
    }

    void languageChangeReachesEveryWidgetAtOnce() {
        MyApp* app = m_root->app();
        auto* screen = new RestartScreen;
        auto* label = new SelfTranslatingLabel;
        screen->content()->layout()->addWidget(label);
        app->navigator()->push(screen);
        QCOMPARE(screen->button->text(), u"Return to home"_s);
        QCOMPARE(label->text(), u"Cancel"_s);

        app->localeModel().set(QLocale(u"ca"_s));
        QCOMPARE(app->languageCode(), u"ca"_s);
        const AppLocalizations& catalan = textsIn(u"ca"_s);
        QCOMPARE(screen->button->text(), catalan.pageCompleteReturnHome());
        QCOMPARE(label->text(), catalan.globalCancel());

        // The same language again: announced, nothing visible changes.
        const int before = screen->retranslations;
        app->localeModel().set(QLocale(u"ca"_s));
        QVERIFY(screen->retranslations > before);
        QCOMPARE(screen->button->text(), catalan.pageCompleteReturnHome());
        QCOMPARE(app->navigator()->depth(), 2);
    }

    void dialogsOfTheAppFollowTheLanguage() {
        MyApp* app = m_root->app();
        auto* dialog = new QDialog(app->navigator()->topScreen());
        auto* label = new SelfTranslatingLabel;
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(label);
        dialog->show();
        app->localeModel().set(QLocale(u"es"_s));
        QCOMPARE(label->text(), textsIn(u"es"_s).globalCancel());
    }

    void restartFromAButtonInsideDropsEverything() {
        MyApp* oldApp = m_root->app();
        QPointer<MyApp> oldGuard = oldApp;
        oldApp->localeModel().set(QLocale(u"es"_s));
        auto* screen = new RestartScreen;
        oldApp->navigator()->push(screen);
        BottomSheet::open(screen, new QLabel(u"sheet"_s), 0.3);
        auto* dialog = new QDialog(screen);
        dialog->show();
        QPointer<QDialog> dialogGuard = dialog;
        QSignalSpy restarted(m_root.get(), &RestartableRoot::restarted);

        QTRY_VERIFY(screen->button->isVisible());
        QTest::mouseClick(screen->button, Qt::LeftButton);

        QCOMPARE(restarted.size(), 1);
        MyApp* newApp = m_root->app();
        QVERIFY(newApp != oldApp);
        QVERIFY(!screen->isInInterface());
        QVERIFY(dialogGuard.isNull() || !dialogGuard->isVisible());
        QCOMPARE(newApp->navigator()->depth(), 1);
        QVERIFY(qobject_cast<MyHome*>(newApp->navigator()->topScreen()));
        QVERIFY(!newApp->localeModel().locale().has_value());
        QCOMPARE(newApp->languageCode(), u"en"_s);
        QTRY_VERIFY(oldGuard.isNull());
        QTRY_VERIFY(newApp->navigator()->topScreen()->isVisible());
    }

    void restartFromAThrownAwayAppDoesNothing() {
        auto* screen = new RestartScreen;
        m_root->app()->navigator()->push(screen);
        QPointer<RestartScreen> old = screen;
        m_root->restart();
        MyApp* current = m_root->app();
        QVERIFY(old);
        QTest::ignoreMessage(QtWarningMsg,
                             "restartFromRoot: the widget is not inside a live interface; nothing restarted");
        restartFromRoot(old->button);
        QCOMPARE(m_root->app(), current);
    }

private:
    std::unique_ptr<RestartableRoot> m_root;
};

QTEST_MAIN(TestAppRoot)
#include "test_app_root.moc"
