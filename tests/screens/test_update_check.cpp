/*
 * Checks the update check that the home screen runs at start: it reads the running version, asks
 * the server for the version published for the platform and opens a dialog if the two texts
 * differ. init() only prepares the server and the replaced platform services. A test then sets
 * what the server answers, calls startInterface() and, in most cases, waitForTheCheck(), before it
 * looks at dialog(), at the recorded requests or at the addresses passed to the opener. This order
 * is needed because the check starts by itself once the interface is up.
 */
#include "app/restartable_root.h"
#include "app_root.h"
#include "build_settings.h"
#include "common/message_bar_host.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "language_texts.h"
#include "loopback_port.h"
#include "model/locale_model.h"
#include "platform_services.h"
#include "postgrest_server.h"
#include "screens/home.h"
#include "screens/select_folders.h"
#include "screens/update_dialog.h"
#include "supabase.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using Fault = PostgrestServer::Fault;

namespace {
// The version that the home screen reads from the fixed metadata; the published versions in the
// tests are chosen relative to it.
const QString _runningVersion = u"1.2.3"_s;

QString websiteAddress() {
    return QString::fromUtf8(BuildSettings::websiteUrl);
}

QString storeAddress() {
    return QString::fromUtf8(BuildSettings::storeUrl);
}
} // namespace

class TestUpdateCheck final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyTestTheme(); }

    // Does not create the interface, so that each test can still change the server's answer, the
    // operating system or the services before the check starts.
    void init() {
        m_server = std::make_unique<PostgrestServer>();
        QVERIFY(m_server->isListening());
        initializeSupabase(m_server->endpoint(), PostgrestServer::defaultKey());
        PlatformServices& services = platformServices();
        services.appMetadata = std::make_shared<FixedAppMetadata>(_runningVersion);
        // The test keeps a share of the opener and of the system identity, so it can read what was
        // opened and change their answers while the interface uses the same objects.
        m_opener = std::make_shared<RecordingUrlOpener>();
        services.urlOpener = m_opener;
        m_os = std::make_shared<FixedOsIdentity>(OperatingSystem::Linux);
        services.osIdentity = m_os;
    }

    void cleanup() {
        // The interface goes first, while the server and the services it uses still exist. The
        // services are global and are reset last, so that the next test does not inherit them.
        m_root.reset();
        if (m_server)
            QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join(u'\n')));
        m_server.reset();
        PlatformServices& services = platformServices();
        services.appMetadata.reset();
        services.urlOpener.reset();
        services.osIdentity.reset();
    }

    void readsTheRunningVersionIntoTheHomeScreen() {
        m_root = std::make_unique<RestartableRoot>();
        // The read finishes after the creation, on a later turn of the event loop.
        QCOMPARE(home()->appVersion(), u""_s);
        QTRY_COMPARE(home()->appVersion(), _runningVersion);
    }

    // Versions are compared as text and not by order. With 1.2.3 running, the lower 1.2.2 is
    // offered just like 1.10.0, and so is "v1.2.3"; only the identical text is not.
    void offersTheUpdateOnlyWhenTheVersionsDiffer_data() {
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("offered");
        QTest::newRow("equal") << _runningVersion << false;
        QTest::newRow("lower") << u"1.2.2"_s << true;
        QTest::newRow("higher") << u"1.10.0"_s << true;
        QTest::newRow("same number, other text") << u"v1.2.3"_s << true;
        QTest::newRow("empty text") << u""_s << true;
    }

    void offersTheUpdateOnlyWhenTheVersionsDiffer() {
        QFETCH(QString, published);
        QFETCH(bool, offered);
        m_server->publishVersion(u"linux"_s, published);
        startInterface();
        waitForTheCheck();
        // One start makes one request, whether or not an update is offered.
        QCOMPARE(m_server->requests().size(), 1);
        if (!offered) {
            QVERIFY(!dialog());
            return;
        }
        QVERIFY(dialog());
        QVERIFY(dialog()->isVisible());
        QVERIFY(dialog()->isModal());
        // The label puts " v" in front of the published text as it is, so the row "v1.2.3" is
        // shown as " vv1.2.3" and the empty text as " v".
        QCOMPARE(dialog()->findChild<QLabel*>(u"updateDialogVersion"_s)->text(), u" v"_s + published);
        QCOMPARE(dialog()->findChild<QLabel*>(u"updateDialogTitle"_s)->text(), u"Update available"_s);
    }

    // Two choices are covered: the key sent to the server, where everything but Linux and Android
    // falls back to "windows", and the address, which is the store on Android and the website
    // elsewhere.
    void asksForThePlatformKeyAndOpensItsAddress_data() {
        QTest::addColumn<OperatingSystem>("system");
        QTest::addColumn<QString>("platformKey");
        QTest::addColumn<QString>("address");
        QTest::newRow("Linux") << OperatingSystem::Linux << u"linux"_s << websiteAddress();
        QTest::newRow("Android") << OperatingSystem::Android << u"android"_s << storeAddress();
        QTest::newRow("Windows") << OperatingSystem::Windows << u"windows"_s << websiteAddress();
        QTest::newRow("macOS counts as Windows") << OperatingSystem::MacOS << u"windows"_s << websiteAddress();
        QTest::newRow("another system counts as Windows") << OperatingSystem::Other << u"windows"_s << websiteAddress();
    }

    void asksForThePlatformKeyAndOpensItsAddress() {
        QFETCH(OperatingSystem, system);
        QFETCH(QString, platformKey);
        QFETCH(QString, address);
        // Has to happen before startInterface(), because the system decides which key the check
        // sends.
        m_os->setOperatingSystem(system);
        // Only the asked platform has a different version: a wrong key would find no row.
        m_server->publishVersion(platformKey, u"2.0.0"_s);
        startInterface();
        waitForTheCheck();

        const QList<PostgrestServer::Request> requests = m_server->requests();
        QCOMPARE(requests.size(), 1);
        // In PostgREST's filter syntax a query of the form linux=eq.true selects the rows whose
        // column linux is true, so the platform key is the name of the column.
        QCOMPARE(requests.first().queryValue(platformKey).value_or(u"absent"_s), u"eq.true"_s);
        QVERIFY(dialog());
        QTest::mouseClick(button(u"updateButton"_s), Qt::LeftButton);
        QCOMPARE(m_opener->opened(), QList<QUrl>{QUrl(address)});
    }

    // Whatever goes wrong, the user sees neither a dialog nor a message bar, and the home screen
    // stays the only one.
    void failuresEndTheCheckWithoutATrace_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no row for the platform (406)") << u"noRow"_s;
        QTest::newRow("server error") << u"serverError"_s;
        QTest::newRow("not HTTP") << u"garbage"_s;
        QTest::newRow("connection closed without an answer") << u"closed"_s;
        QTest::newRow("version that is not text") << u"notText"_s;
        QTest::newRow("closed port") << u"closedPort"_s;
    }

    void failuresEndTheCheckWithoutATrace() {
        QFETCH(QString, failure);
        if (failure == u"noRow"_s) {
            m_server->publishVersion(u"windows"_s, u"2.0.0"_s); // another platform's row
        } else if (failure == u"serverError"_s) {
            m_server->setFault(Fault::ServerError);
        } else if (failure == u"garbage"_s) {
            m_server->setFault(Fault::Garbage);
        } else if (failure == u"closed"_s) {
            m_server->setFault(Fault::CloseWithoutAnswer);
        } else if (failure == u"notText"_s) {
            // The answer is well-formed and has status 200, but the version is the number 2
            // instead of a text. It must not be converted and offered as "2".
            m_server->setCustomAnswer(200, "application/vnd.pgrst.object+json", R"({"version":2})");
        } else {
            const QUrl endpoint = closedLoopbackEndpoint();
            QVERIFY(endpoint.isValid());
            // Replaces the client set up in init(). This must precede startInterface(), or the
            // check would already have gone to the running server.
            initializeSupabase(endpoint, PostgrestServer::defaultKey());
        }
        startInterface();
        waitForTheCheck();
        // The network layer may repeat a request whose connection broke; the check itself asks once.
        if (failure == u"closedPort"_s)
            QVERIFY(m_server->requests().isEmpty());
        else
            QVERIFY(!m_server->requests().isEmpty());
        // One more turn of the event loop, so that a dialog or bar queued by the handling of the
        // failure would be there to be found.
        QCoreApplication::processEvents();
        QVERIFY(!dialog());
        MessageBarHost* bars = app()->messageBarHost();
        QVERIFY(!bars->isShowingBar());
        QCOMPARE(bars->waitingCount(), 0);
        QCOMPARE(app()->navigator()->depth(), 1);
    }

    void neverComparesWithoutTheRunningVersion() {
        // Without the application's metadata the running version cannot be read: no dialog, whatever the
        // backend publishes.
        platformServices().appMetadata.reset();
        m_server->publishVersion(u"linux"_s, u"2.0.0"_s);
        startInterface();
        waitForTheCheck();
        QCoreApplication::processEvents();
        QVERIFY(!dialog());
        QCOMPARE(home()->appVersion(), u""_s);
    }

    void opensOverTheScreenInViewWhenStartWasPressedFirst() {
        m_server->publishVersion(u"linux"_s, u"2.0.0"_s);
        // The slow answer leaves time to press the start button and reach the next screen while
        // the check is still open.
        m_server->setFault(Fault::Trickle);
        m_server->setTrickleInterval(2);
        startInterface();
        QTest::mouseClick(home()->findChild<QPushButton*>(u"nextStepButton"_s), Qt::LeftButton);
        Navigator* navigator = app()->navigator();
        QVERIFY(qobject_cast<MySelectFolders*>(navigator->topScreen()));
        // Shows that the answer has not arrived yet; without this the test could pass with a
        // dialog opened before the change of screen.
        QVERIFY(!dialog());

        QTRY_VERIFY_WITH_TIMEOUT(dialog(), 20000);
        QVERIFY(qobject_cast<MySelectFolders*>(navigator->topScreen()));
        QVERIFY(dialog()->isVisible());
        // The dialog lies over the whole window of the interface.
        QCOMPARE(dialog()->geometry(), QRect(m_root->mapToGlobal(QPoint(0, 0)), m_root->size()));
        QCOMPARE(dialog()->findChild<QLabel*>(u"updateDialogVersion"_s)->text(), u" v2.0.0"_s);
    }

    void runsAgainForEachNewHomeScreen() {
        m_server->publishVersion(u"linux"_s, u"2.0.0"_s);
        m_server->setFault(Fault::Trickle);
        m_server->setTrickleInterval(2);
        startInterface();
        // A QPointer becomes null when its object is deleted, so it can tell both that the app was
        // replaced and, further down, that the old one is really gone.
        QPointer<MyApp> firstApp = app();
        // The first home screen goes before its answer: only the new one offers the update.
        restartFromRoot(home());
        QVERIFY(app() != firstApp);
        // Both home screens have asked, the first before the restart and the second after it.
        // Waiting for the second request first keeps the wait for no pending requests from ending
        // too early.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(supabase()->pendingRequests(), 0, 20000);
        QCoreApplication::processEvents();
        QTRY_VERIFY(firstApp.isNull());
        int shown = 0;
        // Counts over all windows of the application, because dialog() searches only the current
        // app and would miss a dialog that belongs to the old one.
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            shown += qobject_cast<UpdateDialog*>(window) && window->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
        QVERIFY(dialog());
    }

    void updateOpensTheAddressEachPressAndCancelCloses() {
        m_server->publishVersion(u"linux"_s, u"2.0.0"_s);
        startInterface();
        waitForTheCheck();
        // The dialog is deleted when it closes, so it is held by a QPointer; the checks for null
        // further down are how the test notices the closing.
        QPointer<UpdateDialog> shown = dialog();
        QVERIFY(shown);

        QPushButton* cancel = button(u"updateCancelButton"_s);
        QPushButton* update = button(u"updateButton"_s);
        QCOMPARE(cancel->text(), u"Cancel"_s);
        QCOMPARE(update->text(), u"Update"_s);
        QCOMPARE(QFontInfo(cancel->font()).pixelSize(), 20);
        QCOMPARE(QFontInfo(update->font()).pixelSize(), 20);
        // Both positions are mapped to the dialog, which makes them comparable even if the widgets
        // have different parents.
        QVERIFY(cancel->mapTo(shown, QPoint(0, 0)).x() < update->mapTo(shown, QPoint(0, 0)).x());
        auto* title = shown->findChild<QLabel*>(u"updateDialogTitle"_s);
        auto* version = shown->findChild<QLabel*>(u"updateDialogVersion"_s);
        QVERIFY(title->mapTo(shown, QPoint(0, 0)).x() < version->mapTo(shown, QPoint(0, 0)).x());
        // Cancel is red.
        const QImage picture = cancel->grab().toImage();
        // Samples the button near its left edge at half height. The bounds accept a range of reds
        // instead of one exact colour.
        const QColor middle = picture.pixelColor(6, picture.height() / 2);
        QVERIFY2(middle.red() > 200 && middle.green() < 120 && middle.blue() < 120, qPrintable(middle.name()));

        QTest::mouseClick(update, Qt::LeftButton);
        // The dialog stays open after the first press, so a second press opens the address again;
        // the list holds it twice.
        QTest::mouseClick(update, Qt::LeftButton);
        QCOMPARE(m_opener->opened(), (QList<QUrl>{QUrl(websiteAddress()), QUrl(websiteAddress())}));
        QVERIFY(shown && shown->isVisible());

        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(shown.isNull());
        // Still the two addresses from the presses on Update: Cancel has opened nothing.
        QCOMPARE(m_opener->opened().size(), 2);
    }

    void dismissedByAClickOutsideOrEscape_data() {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("click on the barrier") << true;
        QTest::newRow("Escape") << false;
    }

    // Both ways out have the same effect as Cancel: the dialog is deleted, no address is opened
    // and the home screen stays in place.
    void dismissedByAClickOutsideOrEscape() {
        QFETCH(bool, byClick);
        m_server->publishVersion(u"linux"_s, u"2.0.0"_s);
        startInterface();
        waitForTheCheck();
        QPointer<UpdateDialog> shown = dialog();
        QVERIFY(shown);
        // A click inside the panel, away from the buttons, keeps it.
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->panel()->geometry().topLeft() + QPoint(40, 10));
        QVERIFY(shown && shown->isVisible());

        // The dialog covers the whole window, so a point near its corner lies on the barrier
        // around the panel and still reaches the dialog itself.
        if (byClick)
            QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(shown, Qt::Key_Escape);
        QTRY_VERIFY(shown.isNull());
        QVERIFY(m_opener->opened().isEmpty());
        QCOMPARE(app()->navigator()->depth(), 1);
    }

    void textsInTheLanguageInUseWhenItOpens() {
        m_server->publishVersion(u"linux"_s, u"2.0.0"_s);
        startInterface();
        // The language changes after the interface was created, so the dialog has to take its
        // texts from the locale model in use and not from the language at start.
        app()->localeModel().set(QLocale(u"es"_s));
        waitForTheCheck();
        QVERIFY(dialog());
        const AppLocalizations& spanish = textsIn(u"es"_s);
        QCOMPARE(dialog()->findChild<QLabel*>(u"updateDialogTitle"_s)->text(), spanish.globalUpdateAvailable());
        QCOMPARE(button(u"updateCancelButton"_s)->text(), spanish.globalCancel());
        QCOMPARE(button(u"updateButton"_s)->text(), spanish.globalUpdate());
    }

    void anAddressThatCannotBeOpenedIsOnlyReported() {
        m_server->publishVersion(u"linux"_s, u"2.0.0"_s);
        startInterface();
        waitForTheCheck();
        QPointer<UpdateDialog> shown = dialog();
        QVERIFY(shown);

        m_opener->setOpenable(false);
        const QByteArray expected = "Could not launch " + websiteAddress().toUtf8();
        // Has to be registered before the press. It covers a single message and makes the test
        // fail if that message does not come, so it also proves the report; the second press needs
        // its own call.
        QTest::ignoreMessage(QtWarningMsg, expected.constData());
        QTest::mouseClick(button(u"updateButton"_s), Qt::LeftButton);
        // The system's opener was asked, and its refusal is what was reported.
        QCOMPARE(m_opener->opened(), QList<QUrl>{QUrl(websiteAddress())});
        QVERIFY(shown && shown->isVisible());

        // No opener at all: the same report.
        platformServices().urlOpener.reset();
        QTest::ignoreMessage(QtWarningMsg, expected.constData());
        QTest::mouseClick(button(u"updateButton"_s), Qt::LeftButton);
        QVERIFY(shown && shown->isVisible());
        QVERIFY(!app()->messageBarHost()->isShowingBar());
    }

private:
    // Call this after the server and the services are set up, since the home screen starts its
    // check without further action.
    void startInterface() {
        m_root = makeShownRoot(RootWindow::Exposed);
        QVERIFY(m_root);
    }

    // Until the answer to the home screen's request has been handled.
    void waitForTheCheck() {
        // Call this after startInterface(): with no request sent yet, the count is already 0 and
        // the wait would end at once. The extra turn of the event loop then lets work queued by
        // the answer run.
        QTRY_COMPARE_WITH_TIMEOUT(supabase()->pendingRequests(), 0, 20000);
        QCoreApplication::processEvents();
    }

    MyApp* app() const { return m_root->app(); }
    MyHome* home() const { return qobject_cast<MyHome*>(app()->navigator()->screens().first()); }
    // Returns null while no dialog is open, which is how the tests check for its absence. The
    // dialog is found as a child of the app although it is a separate window.
    UpdateDialog* dialog() const { return app()->findChild<UpdateDialog*>(); }
    // Needs an open dialog, because the result of dialog() is used without a check; the tests
    // verify dialog() first.
    QPushButton* button(const QString& name) const { return dialog()->findChild<QPushButton*>(name); }

    std::unique_ptr<PostgrestServer> m_server;
    std::unique_ptr<RestartableRoot> m_root;
    std::shared_ptr<RecordingUrlOpener> m_opener;
    std::shared_ptr<FixedOsIdentity> m_os;
};

QTEST_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
