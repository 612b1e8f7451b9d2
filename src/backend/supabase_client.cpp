#include "supabase_client.h"

#include "single_use_body.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString _versionTable = u"version"_s;
const QString _feedbackTable = u"feedback"_s;

// Why this client gave up on a reply on its own, as opposed to a failure the network reported.
struct ReplyVerdict {
    bool tooLarge = false;
    bool timedOut = false;
};

bool _isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

// The readable part of a PostgREST error body: {"code", "details", "hint", "message"}.
QString _postgrestErrorSummary(const QByteArray& body) {
    const QJsonObject error = QJsonDocument::fromJson(body).object();
    const QString code = error.value(u"code"_s).toString();
    const QString message = error.value(u"message"_s).toString();
    if (code.isEmpty() || message.isEmpty())
        return code + message;
    return code + u": "_s + message;
}

// Error texts may quote what the server said; the key must never travel further in them.
QString _withoutKey(QString text, const QString& key) {
    if (!key.isEmpty())
        text.replace(key, u"<key>"_s);
    return text;
}

// Reads a finished reply: the body of a 2xx answer, or the reason the request failed.
QString _readAnswer(QNetworkReply* reply, const ReplyVerdict& verdict, std::chrono::milliseconds timeout,
                    const QString& key, QByteArray& body) {
    if (verdict.tooLarge)
        return u"The backend's answer is larger than %1 bytes"_s.arg(SupabaseClient::maxResponseBytes);
    // Besides the deadline, only the network's own transfer time-out cancels a reply.
    if (verdict.timedOut || reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError)
        return u"The backend did not answer within %1 ms"_s.arg(timeout.count());

    const QByteArray answer = reply->read(SupabaseClient::maxResponseBytes + 1);
    if (answer.size() > SupabaseClient::maxResponseBytes)
        return u"The backend's answer is larger than %1 bytes"_s.arg(SupabaseClient::maxResponseBytes);
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // A network error after a 2xx status is an answer cut short.
    if (reply->error() != QNetworkReply::NoError && (status == 0 || _isSuccessStatus(status)))
        return _withoutKey(u"The request to the backend failed: "_s + reply->errorString(), key);
    if (!_isSuccessStatus(status)) {
        QString error = u"The backend answered with status %1"_s.arg(status);
        if (const QString summary = _postgrestErrorSummary(answer); !summary.isEmpty())
            error += u" ("_s + summary + u')';
        return _withoutKey(error, key);
    }
    body = answer;
    return QString();
}

} // namespace

SupabaseClient::SupabaseClient(const QUrl& endpoint, const QString& anonKey, QObject* parent)
    : QObject(parent)
    , m_endpoint(endpoint)
    , m_anonKey(anonKey)
    , m_network(new QNetworkAccessManager(this)) {}

SupabaseClient::~SupabaseClient() = default;

void SupabaseClient::setTransferTimeout(std::chrono::milliseconds timeout) {
    m_transferTimeout = timeout > std::chrono::milliseconds::zero() ? timeout : defaultTransferTimeout;
}

bool SupabaseClient::isPlatformKey(const QString& platformKey) {
    return platformKey == "linux"_L1 || platformKey == "windows"_L1 || platformKey == "android"_L1;
}

void SupabaseClient::fetchLatestVersion(const QString& platformKey, QObject* context, VersionCallback callback) {
    if (context == nullptr)
        context = this;
    // The key becomes a query parameter name, so only the known columns may pass.
    if (!isPlatformKey(platformKey)) {
        const QString error = u"Unknown platform key \"%1\""_s.arg(platformKey);
        deliverLater(context, [callback = std::move(callback), error] { callback(std::nullopt, error); });
        return;
    }
    if (const QString problem = endpointProblem(); !problem.isEmpty()) {
        deliverLater(context, [callback = std::move(callback), problem] { callback(std::nullopt, problem); });
        return;
    }

    QUrlQuery query;
    query.addQueryItem(u"select"_s, u"version"_s);
    query.addQueryItem(u"limit"_s, u"1"_s);
    query.addQueryItem(platformKey, u"eq.true"_s);
    QNetworkRequest request = tableRequest(_versionTable, query);
    // One object instead of a list; zero rows then come back as an error status.
    request.setRawHeader("Accept", "application/vnd.pgrst.object+json");

    send(request, "GET", {}, context, [callback = std::move(callback)](const QByteArray& body, const QString& error) {
        if (!error.isEmpty()) {
            callback(std::nullopt, error);
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        const QJsonValue version = document.object().value(u"version"_s);
        if (parseError.error != QJsonParseError::NoError || !document.isObject() || !version.isString()) {
            callback(std::nullopt, u"The backend's answer is not an object with a version text"_s);
            return;
        }
        callback(version.toString(), QString());
    });
}

void SupabaseClient::insertFeedback(const QString& message, QObject* context, FeedbackCallback callback) {
    if (context == nullptr)
        context = this;
    if (const QString problem = endpointProblem(); !problem.isEmpty()) {
        deliverLater(context, [callback = std::move(callback), problem] { callback(false, problem); });
        return;
    }

    QNetworkRequest request = tableRequest(_feedbackTable, QUrlQuery());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Nothing of the stored row is read back.
    request.setRawHeader("Prefer", "return=minimal");
    const QByteArray body = QJsonDocument(QJsonObject{{u"message"_s, message}}).toJson(QJsonDocument::Compact);

    send(request, "POST", body, context, [callback = std::move(callback)](const QByteArray&, const QString& error) {
        callback(error.isEmpty(), error);
    });
}

QNetworkRequest SupabaseClient::tableRequest(const QString& table, const QUrlQuery& query) const {
    QUrl url = m_endpoint;
    QString prefix = url.path();
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    url.setPath(prefix + u"/rest/v1/"_s + table);
    url.setQuery(query);
    url.setFragment(QString());

    QNetworkRequest request(url);
    const QByteArray key = m_anonKey.toUtf8();
    request.setRawHeader("apikey", key);
    request.setRawHeader("Authorization", "Bearer " + key);
    request.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));
    // A redirect would carry the key to wherever it points; the REST interface never redirects.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkReply* SupabaseClient::startOnce(QNetworkRequest request, const QByteArray& body) {
    // A connection of its own: a kept-alive one that the server has meanwhile closed would fail the request
    // at once, as the body cannot be sent a second time.
    auto* network = new QNetworkAccessManager(this);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply* reply = network->post(request, new SingleUseBody(body, network));
    // The reply is read after it finished and then deleted; its connection goes with it.
    connect(reply, &QObject::destroyed, network, &QObject::deleteLater);
    return reply;
}

void SupabaseClient::send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, QObject* context,
                          Completion completion) {
    // Reads may be sent again by Qt when a connection breaks; a POST stores a row each time it arrives.
    QNetworkReply* reply = verb == "POST" ? startOnce(request, body) : m_network->get(request);
    ++m_pendingRequests;
    auto verdict = std::make_shared<ReplyVerdict>();

    // The network's own transfer time-out only measures silence; a server that trickles a byte now
    // and then would hold the caller forever, so the whole request also has a deadline.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, verdict] {
        verdict->timedOut = true;
        reply->abort();
    });
    deadline->start(m_transferTimeout);

    auto refuseIfTooLarge = [reply, verdict] {
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > maxResponseBytes || reply->bytesAvailable() > maxResponseBytes) {
            verdict->tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, refuseIfTooLarge);
    connect(reply, &QNetworkReply::readyRead, reply, refuseIfTooLarge);

    // Handled on the next turn of the event loop rather than inside the reply's own signal, so a
    // callback may do anything, even destroy this client.
    const QPointer<QObject> guard(context);
    connect(
        reply, &QNetworkReply::finished, this,
        [this, reply, deadline, verdict, guard, completion = std::move(completion)] {
            deadline->stop();
            --m_pendingRequests;
            QByteArray answer;
            const QString error = _readAnswer(reply, *verdict, m_transferTimeout, m_anonKey, answer);
            reply->deleteLater();
            if (guard)
                completion(answer, error);
        },
        Qt::QueuedConnection);
}

QString SupabaseClient::endpointProblem() const {
    const QString scheme = m_endpoint.scheme();
    if (!m_endpoint.isValid() || m_endpoint.host().isEmpty() || (scheme != "https"_L1 && scheme != "http"_L1))
        return u"The backend address is not set up"_s;
    return QString();
}

void SupabaseClient::deliverLater(QObject* context, std::function<void()> call) {
    QTimer::singleShot(0, context, std::move(call));
}
