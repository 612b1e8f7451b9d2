/*
 * Drives the settings screen with real widgets and input events and checks both what the user sees
 * and what the server stored. For each test init() starts a local PostgrestServer, points the
 * Supabase client at it, shows the interface and attaches a log of message bars; cleanup() takes
 * these down in reverse order. Tests go through openSettings(), type() and chooseLanguage(), then
 * poll the server's records, the bar log or the locale model, because answers arrive through the
 * event loop. The client, the platform services and the bar durations are reached through global
 * calls, so a test's changes there must be set again or reset.
 */
#include "app/restartable_root.h"
#include "app_root.h"
#include "bar_log.h"
#include "common/message_bar_host.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/title_bar.h"
#include "language_texts.h"
#include "loopback_port.h"
#include "model/locale_model.h"
#include "platform_services.h"
#include "postgrest_server.h"
#include "screens/home.h"
#include "screens/settings.h"
#include "supabase.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Fault = PostgrestServer::Fault;

namespace {
// The interface speaks English until a test picks another language, so these literals match the
// bars by default. The tests compare them with "Plain: " in front, as BarLog records them.
const QString _success = u"Feedback sent successfully, thank you!"_s;
const QString _error = u"Error sending feedback"_s;
} // namespace

// Qt Test runs init() and cleanup() around each test and around each data row, so every row gets
// its own server and interface. A slot ending in _data only fills the table that the test of the
// same name reads with QFETCH.
class TestSettings final : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the theme is in place when the first widgets are
    // created.
    void initTestCase() { applyTestTheme(); }

    // The order matters: the client needs the server's endpoint, the home screen sends its update
    // check as soon as it is up and so needs the client, and the bar log needs the host of an
    // existing interface.
    void init() {
        // Short bars, so that bars waiting in the queue follow each other quickly.
        MessageBarHost::setDurations({5000ms, 300000ms, 150ms});
        m_server = std::make_unique<PostgrestServer>();
        QVERIFY(m_server->isListening());
        initializeSupabase(m_server->endpoint(), PostgrestServer::defaultKey());
        // Without metadata the home screen has no version to read, so the version stays empty
        // unless a test hands one in with setAppVersion() or supplies metadata.
        platformServices().appMetadata.reset();
        // An active window is asked for because Qt gives keyboard focus only to widgets of the
        // active window; the hasFocus() checks depend on it.
        m_root = makeShownRoot(RootWindow::Active);
        QVERIFY(m_root);
        m_bars = std::make_unique<BarLog>(app()->messageBarHost());
        // The home screen's update check (no version published here) is over before the test begins.
        QTRY_COMPARE(supabase()->pendingRequests(), 0);
        // Drops the requests of the start-up. After this, an empty requests() list proves that the
        // settings screen itself sent nothing.
        m_server->clearRecords();
    }

    // The log goes before the interface it watches, and the interface before the server, so no
    // screen is left to send requests to a server that is gone.
    void cleanup() {
        m_bars.reset();
        m_root.reset();
        // Checked while the server still exists and after the interface is gone, so a problem
        // noted at any point of the test makes it fail with the collected texts.
        QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join(u'\n')));
        m_server.reset();
        platformServices().appMetadata.reset();
        // Replaces the test's durations with the default-constructed set, since the setting is
        // static and would otherwise outlive this test.
        MessageBarHost::setDurations({});
    }

    void showsItsSections() {
        MySettings* settings = openSettings();
        QCOMPARE(settings->title(), u"Settings"_s);
        QVERIFY(settings->showsBackArrow());
        const QList<std::pair<QString, QString>> headings{{u"languageHeading"_s, u"Change language"_s},
                                                          {u"versionHeading"_s, u"Version"_s},
                                                          {u"feedbackHeading"_s, u"Contact, bugs, suggestions..."_s}};
        // Starts at -1 so that a first heading at y = 0 still passes. Each heading must then lie
        // strictly lower than the one before, which fixes their order on the page and not just
        // their presence.
        int previousY = -1;
        for (const auto& [name, text] : headings) {
            auto* heading = settings->findChild<QLabel*>(name);
            QVERIFY2(heading, qPrintable(name));
            QCOMPARE(heading->text(), text);
            QCOMPARE(QFontInfo(heading->font()).pixelSize(), 20);
            QVERIFY(heading->font().bold());
            const int y = heading->mapTo(settings, QPoint(0, 0)).y();
            QVERIFY(y > previousY);
            previousY = y;
        }
        QCOMPARE(QFontInfo(versionText()->font()).pixelSize(), 20);

        QComboBox* list = languageList();
        QCOMPARE(list->count(), 3);
        QCOMPARE(itemTexts(list), languageNames(textsIn(u"en"_s)));
        // chooseLanguage() picks by position, so the other tests rely on this order: 0 is English,
        // 1 Spanish, 2 Catalan.
        QCOMPARE(list->itemData(0).toString(), u"en"_s);
        QCOMPARE(list->itemData(1).toString(), u"es"_s);
        QCOMPARE(list->itemData(2).toString(), u"ca"_s);
        QCOMPARE(list->currentData().toString(), u"en"_s);

        QCOMPARE(field()->placeholderText(), u"Enter your feedback here"_s);
        QCOMPARE(sendButton()->text(), u"Send"_s);
        QVERIFY(sendButton()->isFlat());
        QVERIFY(settings->findChild<QWidget*>(u"feedbackPanel"_s)->isAncestorOf(sendButton()));
        QVERIFY(!validation()->isVisible());

        // At least 80 % of the window tall; a small window scrolls.
        QTRY_VERIFY(settings->findChild<QWidget*>(u"settingsPage"_s)->height() >= 576);
        auto* scroll = settings->findChild<QScrollArea*>(u"settingsScroll"_s);
        // The 576 above is 80 % of a window 720 high. At a height of 400 the page no longer fits,
        // which gives the scroll bar a range greater than zero.
        m_root->resize(640, 400);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    void showsTheVersionItWasGiven_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("read version") << u"1.4.0"_s;
        QTest::newRow("not read") << u""_s;
    }

    void showsTheVersionItWasGiven() {
        QFETCH(QString, version);
        // Must come before openSettings(): the settings screen keeps the version it received on
        // opening and does not follow later changes, as the next test shows.
        home()->setAppVersion(version);
        openSettings();
        QCOMPARE(versionText()->text(), version);
        // The name says what the number is without hiding it.
        QCOMPARE(QAccessible::queryAccessibleInterface(versionText())->text(QAccessible::Name),
                 version.isEmpty() ? u"Version"_s : u"Version "_s + version);
    }

    // Fixes that the version is handed over once, at opening. A read that finishes later reaches
    // the home screen but not a settings screen that is already open.
    void openedBeforeTheVersionWasReadStaysEmpty() {
        // The interface from init() was built without metadata, so it is replaced by one that has
        // a version to read. app() and home() look through m_root on each call and therefore find
        // the new one.
        m_root.reset();
        platformServices().appMetadata = std::make_shared<FixedAppMetadata>(u"2.0.0"_s);
        m_root = std::make_unique<RestartableRoot>();
        m_root->show();
        // Before the event loop turns, the home screen has not read its version yet.
        auto* gear = home()->findChild<QToolButton*>(u"settingsButton"_s);
        // Calls click() directly instead of openSettings(), whose wait for visibility may run the
        // event loop and let the version arrive before the screen opens.
        gear->click();
        MySettings* settings = qobject_cast<MySettings*>(app()->navigator()->topScreen());
        QVERIFY(settings);
        QCOMPARE(versionText()->text(), u""_s);
        // Waiting here lets the read finish, so the two checks below compare against a moment when
        // the home screen does know 2.0.0.
        QTRY_COMPARE(home()->appVersion(), u"2.0.0"_s);
        QCOMPARE(versionText()->text(), u""_s);
        QCOMPARE(settings->appVersion(), u""_s);
    }

    // Both columns are equal in every row: nothing is trimmed or normalised on the way. Three
    // spaces are stored as three spaces and do not count as an empty field, and "last " keeps its
    // trailing space.
    void sendsTheTextExactlyAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << u"The app is great"_s << u"The app is great"_s;
        QTest::newRow("accents and symbols")
            << u"¿Qué tal? Això és genial — ñ € 😀"_s << u"¿Qué tal? Això és genial — ñ € 😀"_s;
        QTest::newRow("line breaks") << u"first line\nsecond\n\nlast "_s << u"first line\nsecond\n\nlast "_s;
        QTest::newRow("spaces only") << u"   "_s << u"   "_s;
        QTest::newRow("non-breaking space and tab kept") << u"a\u00a0b\tc"_s << u"a\u00a0b\tc"_s;
    }

    void sendsTheTextExactlyAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MySettings* settings = openSettings();
        type(typed);
        // Checked before sending, so a character lost while typing is told apart from one lost on
        // the way to the server.
        QCOMPARE(settings->feedbackText(), stored);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server->feedbackMessages(), QStringList{stored});
        QTRY_COMPARE(m_bars->shown(), QStringList{u"Plain: "_s + _success});
        // A successful send leaves the text in the field and the screen open; the user can press
        // again and send the same text once more.
        QCOMPARE(settings->feedbackText(), stored);
        QVERIFY(!validation()->isVisible());
        QCOMPARE(app()->navigator()->topScreen(), settings);
    }

    void anEmptyFieldIsRefusedWithoutARequest() {
        openSettings();
        QVERIFY(!validation()->isVisible());
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QVERIFY(validation()->isVisible());
        QCOMPARE(validation()->text(), u"Please enter a value"_s);
        // An alert to a screen reader, and the field it belongs to says it too.
        QAccessibleInterface* alert = QAccessible::queryAccessibleInterface(validation());
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), u"Please enter a value"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(field())->text(QAccessible::Description),
                 u"Please enter a value"_s);
        // Gives a request that was queued by mistake a turn of the event loop to start before the
        // checks for none.
        QCoreApplication::processEvents();
        QCOMPARE(supabase()->pendingRequests(), 0);
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(m_bars->shown().isEmpty());

        // Typing does not validate; the next valid press clears the message and sends.
        type(u"x"_s);
        QVERIFY(validation()->isVisible());
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QVERIFY(!validation()->isVisible());
        QTRY_COMPARE(m_server->feedbackMessages(), QStringList{u"x"_s});
    }

    void aFailedSendShowsTheErrorBar_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("server error") << u"serverError"_s;
        QTest::newRow("connection closed without an answer") << u"closed"_s;
        QTest::newRow("closed port") << u"closedPort"_s;
        QTest::newRow("refused key") << u"refusedKey"_s;
    }

    void aFailedSendShowsTheErrorBar() {
        // The faults are set after init() has waited for the start-up check, so they only affect
        // the feedback request.
        QFETCH(QString, failure);
        if (failure == u"serverError"_s) {
            m_server->setFault(Fault::ServerError);
        } else if (failure == u"closed"_s) {
            m_server->setFault(Fault::CloseWithoutAnswer);
        } else if (failure == u"refusedKey"_s) {
            // The client goes on sending the default key while the server now expects that key
            // with an "x" added, so the two no longer match.
            m_server->setExpectedKey(PostgrestServer::defaultKey() + u"x"_s);
        } else {
            // Points the client at a port where nobody listens. The server from init() keeps
            // running but is not asked, so its list of messages must stay empty as in the other
            // rows.
            const QUrl endpoint = closedLoopbackEndpoint();
            QVERIFY(endpoint.isValid());
            initializeSupabase(endpoint, PostgrestServer::defaultKey());
        }
        MySettings* settings = openSettings();
        type(u"hello"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        // Waits up to 20 seconds instead of the usual 5, because a failure may take longer to
        // surface than an answer. Comparing the whole list also rules out a second bar for the
        // same failure.
        QTRY_COMPARE_WITH_TIMEOUT(m_bars->shown(), QStringList{u"Plain: "_s + _error}, 20000);
        QVERIFY(m_server->feedbackMessages().isEmpty());
        // The text survives the failure and the button stays usable, so the user can try again
        // without typing anything twice.
        QCOMPARE(settings->feedbackText(), u"hello"_s);
        QVERIFY(sendButton()->isEnabled());
    }

    void noBarAfterTheScreenWasLeft() {
        // The trickled answer is slow enough for the test to act between the press and the result,
        // here to leave the screen while the request is still open.
        m_server->setFault(Fault::Trickle);
        m_server->setTrickleInterval(2);
        openSettings();
        type(u"bye"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QVERIFY(app()->navigator()->requestBack());
        // Leaving does not have to end the request. Only when none is pending has the result had
        // its chance to show a bar, which makes the checks for no bar meaningful.
        QTRY_COMPARE_WITH_TIMEOUT(supabase()->pendingRequests(), 0, 20000);
        QCoreApplication::processEvents();
        // The row may still be stored; nothing is shown.
        QCOMPARE(m_server->feedbackMessages(), QStringList{u"bye"_s});
        QVERIFY(m_bars->shown().isEmpty());
        QVERIFY(!app()->messageBarHost()->isShowingBar());
    }

    void twoQuickPressesSendTwoRowsAndShowTwoBars() {
        m_server->setFault(Fault::Trickle);
        m_server->setTrickleInterval(2);
        openSettings();
        type(u"twice"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        // The first send is still open at this point, and the button must not be locked meanwhile.
        QVERIFY(sendButton()->isEnabled());
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        // The extra parentheses keep the comma between the two list entries from being read as a
        // separator of macro arguments.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->feedbackMessages(), (QStringList{u"twice"_s, u"twice"_s}), 20000);
        // The bars are shown one after the other, so the second is logged only after the first has
        // made way. The short durations from init() keep this within the default wait.
        QTRY_COMPARE(m_bars->shown(), (QStringList{u"Plain: "_s + _success, u"Plain: "_s + _success}));
    }

    void ctrlEnterSends() {
        openSettings();
        type(u"by keyboard"_s);
        // The key goes to the text field and not to the button, since the shortcut has to work
        // where the user is typing.
        QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(m_server->feedbackMessages(), QStringList{u"by keyboard"_s});
        // The shortcut added no line break.
        QCOMPARE(field()->toPlainText(), u"by keyboard"_s);
    }

    void everyControlIsReachedByTab() {
        openSettings();
        languageList()->setFocus(Qt::TabFocusReason);
        QVERIFY(languageList()->hasFocus());
        // Each Tab is sent to whichever widget holds the focus at that moment, so the test follows
        // the real chain instead of assuming it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(field()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(sendButton()->hasFocus());
        // A plain text edit takes Tab as a character by default; the empty field shows that it
        // moved the focus and typed nothing.
        QCOMPARE(field()->toPlainText(), u""_s);

        QCOMPARE(languageList()->accessibleName(), u"Change language"_s);
        QCOMPARE(field()->accessibleName(), u"Contact, bugs, suggestions..."_s);
        QVERIFY(!sendButton()->text().isEmpty());
        QVERIFY(languageList()->focusPolicy() & Qt::TabFocus);
        QVERIFY(field()->focusPolicy() & Qt::TabFocus);
        QVERIFY(sendButton()->focusPolicy() & Qt::TabFocus);
    }

    void choosingALanguageSwitchesTheWholeInterfaceAtOnce() {
        MySettings* settings = openSettings();
        type(u"kept text"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        QTRY_COMPARE(m_server->feedbackMessages(), QStringList{u"kept text"_s});
        // An empty field and a press bring up the validation message, so that there is a visible
        // text to check for translation. Typing again does not remove it.
        field()->clear();
        QTest::mouseClick(sendButton(), Qt::LeftButton); // shows the validation message
        type(u"kept text"_s);

        chooseLanguage(1);
        QCOMPARE(app()->localeModel().locale(), std::optional<QLocale>(QLocale(u"es"_s)));
        // The same screen object is still on top: the texts change in place, which is why the
        // typed feedback survives the switch.
        QCOMPARE(app()->navigator()->topScreen(), settings);
        const AppLocalizations& spanish = textsIn(u"es"_s);
        QCOMPARE(settings->title(), spanish.pageSettingsTitle());
        QCOMPARE(settings->findChild<QLabel*>(u"languageHeading"_s)->text(), spanish.pageSettingsChangeLanguage());
        QCOMPARE(settings->findChild<QLabel*>(u"versionHeading"_s)->text(), spanish.pageSettingsVersion());
        QCOMPARE(settings->findChild<QLabel*>(u"feedbackHeading"_s)->text(), spanish.pageSettingsFeedback());
        QCOMPARE(field()->placeholderText(), spanish.pageSettingsFeedbackPlaceholder());
        QCOMPARE(sendButton()->text(), spanish.pageSettingsFeedbackSubmit());
        QCOMPARE(validation()->text(), spanish.pageSettingsFeedbackValidator());
        QCOMPARE(itemTexts(languageList()), languageNames(spanish));
        QCOMPARE(languageList()->currentData().toString(), u"es"_s);
        QCOMPARE(settings->feedbackText(), u"kept text"_s);

        // Going back shows the home screen in the new language, its title unchanged.
        QVERIFY(app()->navigator()->requestBack());
        QCOMPARE(home()->title(), u"Plivra"_s);
        QCOMPARE(home()->findChild<QLabel*>(u"stepsHeading"_s)->text(), spanish.pageHomeSteps());
    }

    void choosingTheLanguageInUseStillAnnouncesIt() {
        openSettings();
        QSignalSpy announced(&app()->localeModel(), &LocaleModel::changed);
        // English is already the current entry. QComboBox emits activated but not
        // currentIndexChanged when it is confirmed again, so a screen that listened only to the
        // latter would fail here.
        chooseLanguage(0);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(app()->localeModel().locale(), std::optional<QLocale>(QLocale(u"en"_s)));
        QCOMPARE(languageList()->currentData().toString(), u"en"_s);
        chooseLanguage(2);
        QCOMPARE(announced.count(), 2);
        QCOMPARE(field()->placeholderText(), textsIn(u"ca"_s).pageSettingsFeedbackPlaceholder());
        QCOMPARE(languageList()->currentData().toString(), u"ca"_s);
    }

    void theResultSpeaksTheLanguageInEffectWhenItArrives() {
        m_server->setFault(Fault::Trickle);
        m_server->setTrickleInterval(2);
        openSettings();
        type(u"hola"_s);
        QTest::mouseClick(sendButton(), Qt::LeftButton);
        // The language changes between the press and the slow answer. The bar must be in Spanish,
        // so its text has to be looked up when the result arrives and not when the button is
        // pressed.
        chooseLanguage(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_bars->shown(),
                                  QStringList{u"Plain: "_s + textsIn(u"es"_s).pageSettingsFeedbackSuccess()}, 20000);
    }

    void theChoiceIsGoneAfterARestart() {
        openSettings();
        chooseLanguage(1);
        // Any widget inside the interface can be passed here. The restart builds a new app under
        // the same m_root, so the choice, which lives in the app's locale model, starts out empty
        // again.
        restartFromRoot(app()->navigator()->topScreen());
        QVERIFY(!app()->localeModel().locale().has_value());
        QCOMPARE(home()->findChild<QLabel*>(u"stepsHeading"_s)->text(), u"Steps"_s);
    }

private:
    MyApp* app() const { return m_root->app(); }
    // The home screen is the first entry of the navigator's stack, so it is found even while
    // another screen covers it.
    MyHome* home() const { return qobject_cast<MyHome*>(app()->navigator()->screens().first()); }
    Screen* top() const { return app()->navigator()->topScreen(); }

    MySettings* openSettings() {
        auto* gear = home()->findChild<QToolButton*>(u"settingsButton"_s);
        // QTRY_VERIFY returns without a value on failure, which does not compile in a function
        // that returns a pointer; the lambda gives it a void function to return from.
        [&] { QTRY_VERIFY(gear->isVisible()); }();
        QTest::mouseClick(gear, Qt::LeftButton);
        return qobject_cast<MySettings*>(top());
    }

    // These accessors search the screen on top at the time of the call. They find the widgets only
    // while the settings screen is on top, and return null after going back to the home screen.
    QComboBox* languageList() const { return top()->findChild<QComboBox*>(u"languageDropdown"_s); }
    QLabel* versionText() const { return top()->findChild<QLabel*>(u"versionText"_s); }
    QPlainTextEdit* field() const { return top()->findChild<QPlainTextEdit*>(u"feedbackField"_s); }
    QLabel* validation() const { return top()->findChild<QLabel*>(u"feedbackValidation"_s); }
    QPushButton* sendButton() const { return top()->findChild<QPushButton*>(u"sendFeedbackButton"_s); }

    // The language list as `texts` names it, in the list's order (English, Spanish, Catalan).
    static QStringList languageNames(const AppLocalizations& texts) {
        return {texts.pageSettingsInputLanguage(u"en"_s), texts.pageSettingsInputLanguage(u"es"_s),
                texts.pageSettingsInputLanguage(u"ca"_s)};
    }

    static QStringList itemTexts(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->itemText(i));
        return texts;
    }

    // Types into the feedback field as a user does: a key event per character, Return for a line break.
    void type(const QString& text) {
        QPlainTextEdit* edit = field();
        edit->setFocus(Qt::OtherFocusReason);
        // "first line\nsecond\n\nlast " gives four pieces, the third one empty. With a Return
        // before each piece except the first, that makes three line breaks, the same as in the
        // text.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            // One event per code point, so that characters outside the basic plane arrive whole.
            const QList<uint> points = lines[i].toUcs4();
            for (uint point : points) {
                // An emoji such as 😀 is one code point but two UTF-16 units, so this string can
                // have length 2. The cast only bridges the two 32-bit types that toUcs4() and
                // fromUcs4() use.
                const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1);
                if (character == u"\t"_s) {
                    // Tab moves the focus on; a tab character arrives only by pasting.
                    edit->insertPlainText(character);
                    continue;
                }
                // The event carries its text with key code 0, so characters without a key of their
                // own, such as "¿" or "ñ", can be typed in the same way.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
                QCoreApplication::sendEvent(edit, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
                QCoreApplication::sendEvent(edit, &release);
            }
        }
    }

    // Picks entry `index` of the language list as a user does: opens the list and confirms the entry.
    void chooseLanguage(int index) {
        // The tests use this rather than setCurrentIndex() on the list because only a choice by
        // the user makes QComboBox emit activated.
        QComboBox* list = languageList();
        list->setFocus(Qt::OtherFocusReason);
        list->showPopup();
        QAbstractItemView* entries = list->view();
        QTRY_VERIFY(entries->isVisible());
        // Marks the entry in the open list without confirming it; the Return sent next makes it
        // the choice and closes the list.
        entries->setCurrentIndex(list->model()->index(index, 0));
        QTest::keyClick(entries, Qt::Key_Return);
        QTRY_VERIFY(!entries->isVisible());
    }

    // Declared in the order of creation. Members are destroyed in reverse, so even without
    // cleanup() the log would go first and the server last.
    std::unique_ptr<PostgrestServer> m_server;
    std::unique_ptr<RestartableRoot> m_root;
    std::unique_ptr<BarLog> m_bars;
};

// Creates the QApplication and runs the slots. The class is declared in a .cpp file, so the output
// of moc has to be included below it.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
