#include "dialog_folder_picker.h"
#include "portal_folder_picker.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Plays the desktop portal's FileChooser on a private session bus: remembers each call and answers
// it with the next scripted response on the request object the caller asked for.
class FakeFileChooser final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FakeFileChooser(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    struct Response {
        uint code = 0;
        QStringList uris;
    };
    QList<Response> responses;
    QList<QVariantMap> options;
    QStringList titles;

public slots:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title, const QVariantMap& callOptions,
                             const QDBusMessage& message) {
        Q_UNUSED(parentWindow);
        titles.append(title);
        options.append(callOptions);
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' +
                             callOptions.value(u"handle_token"_s).toString();
        const Response response = responses.isEmpty() ? Response{1, {}} : responses.takeFirst();
        QTimer::singleShot(10, this, [this, path, response] {
            QDBusMessage signal = QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
            signal << response.code << QVariantMap{{u"uris"_s, response.uris}};
            m_bus.send(signal);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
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

        QDBusConnection portalBus = QDBusConnection::connectToBus(QString::fromUtf8(address), u"fake-portal"_s);
        QVERIFY(portalBus.isConnected());
        m_chooser = new FakeFileChooser(portalBus);
        QVERIFY(
            portalBus.registerObject(u"/org/freedesktop/portal/desktop"_s, m_chooser, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(u"org.freedesktop.portal.Desktop"_s));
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
        QTest::newRow("folder chosen") << 0u << QStringList{u"file:///home/ana/Fotos"_s}
                                       << std::optional<QString>(u"/home/ana/Fotos"_s);
        QTest::newRow("spaces and accents are decoded")
            << 0u << QStringList{u"file:///home/ana/Fotos%20de%20l%27any%20%C3%A0via/"_s}
            << std::optional<QString>(u"/home/ana/Fotos de l'any àvia"_s);
        QTest::newRow("user cancelled") << 1u << QStringList{} << std::optional<QString>();
        QTest::newRow("dialog ended otherwise") << 2u << QStringList{} << std::optional<QString>();
        QTest::newRow("not a local folder")
            << 0u << QStringList{u"https://example.org/x"_s} << std::optional<QString>();
    }

    void portalAnswers() {
        QFETCH(uint, code);
        QFETCH(QStringList, uris);
        QFETCH(std::optional<QString>, expected);
        m_chooser->responses.append({code, uris});

        PortalFolderPicker picker;
        QObject context;
        bool answered = false;
        std::optional<QString> answer;
        picker.pickFolder(&context, [&](std::optional<QString> path) {
            answered = true;
            answer = std::move(path);
        });
        QTRY_VERIFY(answered);
        QCOMPARE(answer, expected);
        // A folder is asked for, with no title of our own.
        QCOMPARE(m_chooser->options.last().value(u"directory"_s).toBool(), true);
        QCOMPARE(m_chooser->titles.last(), QString());
    }

    void noAnswerOnceTheAskerIsGone() {
        // Listens on the picker's own connection: once the portal's response has reached this listener, it has
        // reached the picker's too, and is delivered by the time posted events have been processed.
        ResponseListener listener;
        QVERIFY(QDBusConnection::sessionBus().connect(QString(), QString(), u"org.freedesktop.portal.Request"_s,
                                                      u"Response"_s, &listener, SLOT(onResponse())));
        m_chooser->responses.append({0, {u"file:///tmp"_s}});
        PortalFolderPicker picker;
        bool answered = false;
        {
            QObject context;
            picker.pickFolder(&context, [&](std::optional<QString>) { answered = true; });
        }
        QTRY_VERIFY_WITH_TIMEOUT(listener.responses > 0, 10000);
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    void dialogPickerGivesTheChosenFolder() {
        QTemporaryDir dir;
        QWidget window;
        DialogFolderPicker picker;
        std::optional<std::optional<QString>> answer;
        picker.pickFolder(&window, [&](std::optional<QString> path) { answer = std::move(path); });
        QFileDialog* dialog = window.findChild<QFileDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->windowTitle().isEmpty() || !dialog->windowTitle().contains(u"Plivra"_s));
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.path());
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->value_or(QString()), dir.path());
    }

    void dialogPickerCancelGivesNothing() {
        QWidget window;
        DialogFolderPicker picker;
        std::optional<std::optional<QString>> answer;
        picker.pickFolder(&window, [&](std::optional<QString> path) { answer = std::move(path); });
        QFileDialog* dialog = window.findChild<QFileDialog*>();
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);
    }

private:
    QProcess m_bus;
    FakeFileChooser* m_chooser = nullptr;
};

QTEST_MAIN(TestFolderPickers)
#include "test_folder_pickers.moc"
