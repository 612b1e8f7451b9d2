#include "portal_folder_picker.h"

#include "context_window.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString fileChooserInterface = u"org.freedesktop.portal.FileChooser"_s;
const QString requestInterface = u"org.freedesktop.portal.Request"_s;

// The portal's answers in the Response signal. Only 0 carries a choice: 1 is the user's cancel, and 2 ("ended
// some other way") is what the desktop's chooser answers to Escape or to its window being closed, so both are
// the user's "no". A chooser that cannot be shown at all fails the call instead, which falls back.
enum PortalResponse : uint { chosen = 0 };

QString requestPathFor(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return portalPath + u"/request/"_s + sender + u'/' + token;
}
} // namespace

// One OpenFile call and its request object on the portal's side. Answers the asker once: with the choice,
// with a cancel, or by handing the choice to the fallback picker when the service fails. When the asker
// goes away first, the request is closed on the portal's side, so that no chooser stays open for nobody.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    PortalRequest(QObject* context, const QString& title, FolderPicker::Answer answer,
                  std::shared_ptr<FolderPicker> fallback)
        : m_context(context)
        , m_title(title)
        , m_answer(std::move(answer))
        , m_fallback(std::move(fallback)) {
        connect(context, &QObject::destroyed, this, &PortalRequest::abandon);
    }

    bool isPending() const { return !m_done; }

    void start(const QString& parentWindow) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Listen on the request's predictable path before calling, so a fast answer is not missed.
        const QString token = u"plivra%1"_s.arg(QRandomGenerator::global()->generate());
        const QString expectedPath = requestPathFor(bus, token);
        listenOn(expectedPath);

        QDBusMessage call =
            QDBusMessage::createMethodCall(portalService, portalPath, fileChooserInterface, u"OpenFile"_s);
        const QVariantMap options{{u"handle_token"_s, token}, {u"directory"_s, true}, {u"modal"_s, true}};
        call << parentWindow << m_title << options;
        // The choice comes in the Response signal; the call itself is given all the time a user may take, as
        // a portal may answer it only once its chooser is done.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 24 * 60 * 60 * 1000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, expectedPath](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            onCallAnswered(QDBusPendingReply<QDBusObjectPath>(*w), expectedPath);
        });
    }

public slots:
    void onResponse(uint response, const QVariantMap& results) {
        if (m_done)
            return;
        if (response == PortalResponse::chosen) {
            const QStringList uris = results.value(u"uris"_s).toStringList();
            finish(uris.isEmpty() ? std::nullopt : PortalFolderPicker::localPathFromUri(uris.first()));
        } else {
            finish(std::nullopt);
        }
    }

private:
    void listenOn(const QString& path) {
        QDBusConnection::sessionBus().connect(portalService, path, requestInterface, u"Response"_s, this,
                                              SLOT(onResponse(uint, QVariantMap)));
    }

    void onCallAnswered(const QDBusPendingReply<QDBusObjectPath>& reply, const QString& expectedPath) {
        if (reply.isError()) {
            if (m_abandoned)
                deleteLater();
            else
                fallBack(reply.error().message());
            return;
        }
        m_requestPath = reply.value().path();
        // Older portals choose their own path; follow it when it differs.
        if (m_requestPath != expectedPath)
            listenOn(m_requestPath);
        if (m_abandoned) {
            sendClose();
            deleteLater();
        }
    }

    // The asker went away: nothing is answered, and the chooser on screen is closed. Before the service has
    // named the request, closing waits for that name.
    void abandon() {
        if (m_done)
            return;
        m_done = true;
        m_abandoned = true;
        if (m_requestPath.isEmpty())
            return;
        sendClose();
        deleteLater();
    }

    void sendClose() {
        QDBusConnection::sessionBus().send(
            QDBusMessage::createMethodCall(portalService, m_requestPath, requestInterface, u"Close"_s));
    }

    void finish(std::optional<QString> path) {
        m_done = true;
        if (m_context)
            m_answer(std::move(path));
        deleteLater();
    }

    void fallBack(const QString& why) {
        m_done = true;
        qWarning("Folder chooser service failed (%s); Qt's folder dialog is used instead", qUtf8Printable(why));
        if (m_context && m_fallback)
            m_fallback->pickFolder(m_context, m_title, std::move(m_answer));
        deleteLater();
    }

    QPointer<QObject> m_context;
    QString m_title;
    FolderPicker::Answer m_answer;
    std::shared_ptr<FolderPicker> m_fallback;
    QString m_requestPath; // known once the service has answered the call
    bool m_done = false;
    bool m_abandoned = false;
};

PortalFolderPicker::PortalFolderPicker(std::shared_ptr<FolderPicker> fallback)
    : m_fallback(std::move(fallback)) {}

PortalFolderPicker::~PortalFolderPicker() = default;

bool PortalFolderPicker::isAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(portalService).value())
        return true;
    return bus.interface()->activatableServiceNames().value().contains(portalService);
}

std::optional<QString> PortalFolderPicker::localPathFromUri(const QString& uri) {
    const QUrl url(uri);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    QString path = url.toLocalFile();
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString PortalFolderPicker::parentWindowHandle(const QString& platformName, WId window) {
    if (platformName == u"xcb"_s && window != 0)
        return u"x11:"_s + QString::number(quint64(window), 16);
    // Wayland needs a handle exported through xdg-foreign, which Qt 6.4 keeps private: the chooser opens
    // unattached there, and ignoring a second pick keeps it to one at a time.
    return {};
}

void PortalFolderPicker::pickFolder(QObject* context, const QString& title, Answer answer) {
    // The window cannot stop a second press where the chooser is not attached to it; a second chooser would
    // slide behind the window and its later cancel would clear the first choice.
    if (m_pending && m_pending->isPending())
        return;
    QString parentWindow;
    if (QWidget* window = windowOfContext(context); window && window->windowHandle())
        parentWindow = parentWindowHandle(QGuiApplication::platformName(), window->windowHandle()->winId());
    m_pending = new PortalRequest(context, title, std::move(answer), m_fallback);
    m_pending->start(parentWindow);
}

#include "portal_folder_picker.moc"
