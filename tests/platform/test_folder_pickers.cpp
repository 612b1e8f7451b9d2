#include "dialog_folder_picker.h"
#include "portal_folder_picker.h"
#include "scripted_folder_picker.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The request object of one call: records the caller's Close.
class FakeRequest final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    FakeRequest(QString path, QStringList& closed, QObject* parent)
        : QObject(parent)
        , m_path(std::move(path))
        , m_closed(closed) {}

public slots:
    void Close() { m_closed.append(m_path); }

private:
    QString m_path;
    QStringList& m_closed;
};

// Plays the desktop portal's FileChooser on a private session bus: remembers each call and answers
// it with the next scripted response on the request object the caller asked for. A held response is
// never sent, so the chooser stays open until the caller closes its request; an error fails the call itself,
// as a portal does when its chooser cannot be shown.
class FakeFileChooser final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FakeFileChooser(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    struct Response {
        uint code = 0;
        QStringList uris;
        bool held = false;
        QString error = {}; // when set, the call fails with this message and no request is made
    };
    QList<Response> responses;
    QList<QVariantMap> options;
    QStringList titles;
    QStringList parentWindows;
    QStringList requestPaths;
    QStringList closedRequests;

public slots:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title, const QVariantMap& callOptions,
                             const QDBusMessage& message) {
        parentWindows.append(parentWindow);
        titles.append(title);
        options.append(callOptions);
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' +
                             callOptions.value(u"handle_token"_s).toString();
        const Response response = responses.isEmpty() ? Response{1, {}} : responses.takeFirst();
        if (!response.error.isEmpty()) {
            message.setDelayedReply(true);
            m_bus.send(message.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, response.error));
            return {};
        }
        requestPaths.append(path);
        m_bus.registerObject(path, new FakeRequest(path, closedRequests, this), QDBusConnection::ExportAllSlots);
        if (!response.held) {
            QTimer::singleShot(10, this, [this, path, response] {
                QDBusMessage signal =
                    QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
                signal << response.code << QVariantMap{{u"uris"_s, response.uris}};
                m_bus.send(signal);
            });
        }
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
};

// What a portal without a file-chooser backend offers at its path: some other interface.
class FakeSettingsOnly final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public slots:
    uint version() { return 1; }
};

// Counts the portal's Response signals that arrive on a connection.
class ResponseListener final : public QObject {
    Q_OBJECT

public:
    int responses = 0;

public slots:
    void onResponse() { ++responses; }
};

class TestFolderPickers final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_bus.setProgram(u"dbus-daemon"_s);
        m_bus.setArguments({u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        m_bus.start();
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(5000))
            QSKIP("no dbus-daemon on this machine");
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        m_portalBus = QDBusConnection::connectToBus(QString::fromUtf8(address), u"fake-portal"_s);
        QVERIFY(m_portalBus.isConnected());
        m_chooser = new FakeFileChooser(m_portalBus);
        QVERIFY(m_portalBus.registerObject(portalPath, m_chooser, QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));
    }

    void cleanupTestCase() {
        delete m_chooser;
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void portalIsFoundOnTheSessionBus() { QVERIFY(PortalFolderPicker::isAvailable()); }

    void portalAnswers_data() {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QString>("callError");
        QTest::addColumn<bool>("fallsBack");
        QTest::newRow("folder chosen") << 0u << QStringList{u"file:///home/ana/Fotos"_s}
                                       << std::optional<QString>(u"/home/ana/Fotos"_s) << QString() << false;
        QTest::newRow("spaces and accents are decoded")
            << 0u << QStringList{u"file:///home/ana/Fotos%20de%20l%27any%20%C3%A0via/"_s}
            << std::optional<QString>(u"/home/ana/Fotos de l'any àvia"_s) << QString() << false;
        QTest::newRow("user cancelled") << 1u << QStringList{} << std::optional<QString>() << QString() << false;
        // What the desktop's chooser answers to Escape: the user's "no" as well, not a broken portal.
        QTest::newRow("chooser ended otherwise (Escape), no second chooser")
            << 2u << QStringList{} << std::optional<QString>() << QString() << false;
        QTest::newRow("the call fails (no chooser can be shown), the fallback chooses")
            << 0u << QStringList{} << std::optional<QString>(u"/from/fallback"_s)
            << u"The file chooser backend could not start"_s << true;
        QTest::newRow("not a local folder")
            << 0u << QStringList{u"https://example.org/x"_s} << std::optional<QString>() << QString() << false;
    }

    void portalAnswers() {
        QFETCH(uint, code);
        QFETCH(QStringList, uris);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QString, callError);
        QFETCH(bool, fallsBack);
        m_chooser->responses.append({code, uris, false, callError});
        auto fallback = std::make_shared<ScriptedFolderPicker>();
        fallback->setNextAnswer(u"/from/fallback"_s);

        PortalFolderPicker picker(fallback);
        QObject context;
        bool answered = false;
        std::optional<QString> answer;
        if (fallsBack)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Folder chooser service failed"_s));
        picker.pickFolder(&context, u"Select destination folder"_s, [&](std::optional<QString> path) {
            answered = true;
            answer = std::move(path);
        });
        QTRY_VERIFY(answered);
        QCOMPARE(answer, expected);
        // A folder is asked for, titled with the task.
        QCOMPARE(m_chooser->options.last().value(u"directory"_s).toBool(), true);
        QCOMPARE(m_chooser->titles.last(), u"Select destination folder"_s);
        QCOMPARE(fallback->pickCount(), fallsBack ? 1 : 0);
        if (fallsBack)
            QCOMPARE(fallback->lastTitle(), u"Select destination folder"_s);
    }

    void noAnswerOnceTheAskerIsGone() {
        // Listens on the picker's own connection: once the portal's response has reached this listener, it has
        // reached the picker's too, and is delivered by the time posted events have been processed.
        ResponseListener listener;
        QVERIFY(QDBusConnection::sessionBus().connect(QString(), QString(), u"org.freedesktop.portal.Request"_s,
                                                      u"Response"_s, &listener, SLOT(onResponse())));
        m_chooser->responses.append({0, {u"file:///tmp"_s}});
        PortalFolderPicker picker(std::make_shared<ScriptedFolderPicker>());
        bool answered = false;
        {
            QObject context;
            picker.pickFolder(&context, QString(), [&](std::optional<QString>) { answered = true; });
        }
        QTRY_VERIFY_WITH_TIMEOUT(listener.responses > 0, 10000);
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    void portalWithoutFileChooserFallsBackToQtsDialog() {
        // The service's name is on the bus, but its object offers no FileChooser (no backend installed).
        m_portalBus.unregisterObject(portalPath);
        FakeSettingsOnly settingsOnly;
        QVERIFY(m_portalBus.registerObject(portalPath, &settingsOnly, QDBusConnection::ExportAllSlots));
        const auto restore = qScopeGuard([this] {
            m_portalBus.unregisterObject(portalPath);
            m_portalBus.registerObject(portalPath, m_chooser, QDBusConnection::ExportAllSlots);
        });
        QVERIFY(PortalFolderPicker::isAvailable());

        QWidget window;
        PortalFolderPicker picker(std::make_shared<DialogFolderPicker>());
        std::optional<std::optional<QString>> answer;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Folder chooser service failed"_s));
        picker.pickFolder(&window, u"Select origin folder"_s,
                          [&](std::optional<QString> path) { answer = std::move(path); });
        QTRY_VERIFY(openDialog());
        QFileDialog* dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), u"Select origin folder"_s);
        dialog->reject();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);
    }

    void secondPickWhileOneIsPendingIsIgnored() {
        m_chooser->responses.append({0, {}, true});
        m_chooser->responses.append({0, {u"file:///third"_s}});
        PortalFolderPicker picker(std::make_shared<ScriptedFolderPicker>());
        const qsizetype callsBefore = m_chooser->titles.size();
        QStringList answers;
        auto first = std::make_unique<QObject>();
        picker.pickFolder(first.get(), u"first"_s, [&](std::optional<QString>) { answers.append(u"first"_s); });
        QTRY_COMPARE(m_chooser->titles.size(), callsBefore + 1);

        QObject other;
        picker.pickFolder(&other, u"second"_s, [&](std::optional<QString>) { answers.append(u"second"_s); });
        // Once the first asker is gone, a new pick goes through. Calls reach the service in order, so a call of
        // the second pick would have reached it before the third's.
        first.reset();
        picker.pickFolder(&other, u"third"_s,
                          [&](std::optional<QString> path) { answers.append(path.value_or(u"-"_s)); });
        QTRY_COMPARE(answers, QStringList{u"/third"_s});
        QCOMPARE(m_chooser->titles.mid(callsBefore), (QStringList{u"first"_s, u"third"_s}));
    }

    void theRequestIsClosedWhenTheAskerGoesAway_data() {
        QTest::addColumn<bool>("afterTheCallReachedTheService");
        QTest::newRow("chooser on screen") << true;
        QTest::newRow("before the service named the request") << false;
    }

    void theRequestIsClosedWhenTheAskerGoesAway() {
        QFETCH(bool, afterTheCallReachedTheService);
        m_chooser->responses.append({0, {}, true});
        PortalFolderPicker picker(std::make_shared<ScriptedFolderPicker>());
        const qsizetype callsBefore = m_chooser->requestPaths.size();
        bool answered = false;
        auto screen = std::make_unique<QObject>();
        picker.pickFolder(screen.get(), u"Select origin folder"_s, [&](std::optional<QString>) { answered = true; });
        if (afterTheCallReachedTheService)
            QTRY_COMPARE(m_chooser->requestPaths.size(), callsBefore + 1);
        screen.reset();
        QTRY_COMPARE(m_chooser->requestPaths.size(), callsBefore + 1);
        QTRY_VERIFY(m_chooser->closedRequests.contains(m_chooser->requestPaths.last()));
        QVERIFY(!answered);
    }

    void parentWindowHandle_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<quint64>("window");
        QTest::addColumn<QString>("expected");
        QTest::newRow("X11: the window id in hexadecimal") << u"xcb"_s << quint64(0x3a0000f) << u"x11:3a0000f"_s;
        QTest::newRow("Wayland: nothing Qt exports") << u"wayland"_s << quint64(7) << QString();
        QTest::newRow("no windowing system") << u"offscreen"_s << quint64(7) << QString();
    }

    void parentWindowHandle() {
        QFETCH(QString, platform);
        QFETCH(quint64, window);
        QFETCH(QString, expected);
        QCOMPARE(PortalFolderPicker::parentWindowHandle(platform, WId(window)), expected);
    }

    void dialogPickerGivesTheChosenFolder() {
        QTemporaryDir dir;
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogFolderPicker picker;
        std::optional<std::optional<QString>> answer;
        picker.pickFolder(&window, u"Select origin folder"_s,
                          [&](std::optional<QString> path) { answer = std::move(path); });
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        // Attached to the asker's window, though not its child.
        QCOMPARE(dialog->windowHandle()->transientParent(), window.windowHandle());
        QVERIFY(!window.isAncestorOf(dialog));
        QCOMPARE(dialog->windowTitle(), u"Select origin folder"_s);
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.path());
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->value_or(QString()), dir.path());
    }

    void dialogPickerBlocksTheAskersWindowWhileOpen() {
        QWidget window;
        auto* folderButton = new QPushButton(u"Select origin folder"_s, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogFolderPicker picker;
        picker.pickFolder(&window, folderButton->text(), [](std::optional<QString>) {});
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // A second press cannot reach the button while the chooser is open. The click goes through the window
        // system's events, where modality applies.
        QSignalSpy pressed(folderButton, &QPushButton::clicked);
        const QPoint buttonCentre = folderButton->geometry().center();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, buttonCentre);
        QCOMPARE(pressed.count(), 0);
        dialog->reject();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, buttonCentre);
        QCOMPARE(pressed.count(), 1);
    }

    void dialogPickerCancelGivesNothing() {
        QWidget window;
        DialogFolderPicker picker;
        std::optional<std::optional<QString>> answer;
        picker.pickFolder(&window, QString(), [&](std::optional<QString> path) { answer = std::move(path); });
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);
    }

private:
    // The folder dialog on screen, a top-level window of its own.
    static QFileDialog* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
    QProcess m_bus;
    QDBusConnection m_portalBus{QString()};
    FakeFileChooser* m_chooser = nullptr;
};

QTEST_MAIN(TestFolderPickers)
#include "test_folder_pickers.moc"
