#include "portal_folder_picker.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString fileChooserInterface = u"org.freedesktop.portal.FileChooser"_s;
const QString requestInterface = u"org.freedesktop.portal.Request"_s;

// Receives the Response signal of one portal request and answers once.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    PortalRequest(QObject* context, FolderPicker::Answer answer)
        : m_context(context)
        , m_answer(std::move(answer)) {}

    void finish(std::optional<QString> path) {
        if (m_done)
            return;
        m_done = true;
        if (m_context)
            m_answer(std::move(path));
        deleteLater();
    }

public slots:
    void onResponse(uint response, const QVariantMap& results) {
        // 0: the user chose; 1: cancelled; 2: the dialog ended another way.
        if (response != 0) {
            finish(std::nullopt);
            return;
        }
        const QStringList uris = results.value(u"uris"_s).toStringList();
        finish(uris.isEmpty() ? std::nullopt : PortalFolderPicker::localPathFromUri(uris.first()));
    }

private:
    QPointer<QObject> m_context;
    FolderPicker::Answer m_answer;
    bool m_done = false;
};

QString requestPathFor(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return portalPath + u"/request/"_s + sender + u'/' + token;
}
} // namespace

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

void PortalFolderPicker::pickFolder(QObject* context, Answer answer) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* request = new PortalRequest(context, std::move(answer));
    QObject::connect(context, &QObject::destroyed, request, &QObject::deleteLater);

    // Listen on the request's predictable path before calling, so a fast answer is not missed.
    const QString token = u"plivra%1"_s.arg(QRandomGenerator::global()->generate());
    const QString expectedPath = requestPathFor(bus, token);
    bus.connect(portalService, expectedPath, requestInterface, u"Response"_s, request,
                SLOT(onResponse(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, fileChooserInterface, u"OpenFile"_s);
    const QVariantMap options{{u"handle_token"_s, token}, {u"directory"_s, true}, {u"modal"_s, true}};
    call << QString() << QString() << options;

    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 24 * 60 * 60 * 1000), request);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, request, [request, expectedPath](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<QDBusObjectPath> reply = *w;
            if (reply.isError()) {
                qWarning("Folder chooser service failed: %s", qPrintable(reply.error().message()));
                request->finish(std::nullopt);
                return;
            }
            // Older portals choose their own path; follow it when it differs.
            const QString actualPath = reply.value().path();
            if (actualPath != expectedPath) {
                QDBusConnection::sessionBus().connect(portalService, actualPath, requestInterface, u"Response"_s,
                                                      request, SLOT(onResponse(uint, QVariantMap)));
            }
        });
}

#include "portal_folder_picker.moc"
