#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrlQuery;

// Client of the hosted backend's REST interface, which follows the PostgREST conventions. It never
// signs in: every request carries the project's anonymous key, as the `apikey` header and as a bearer
// token. TLS peer verification always stays on.
//
// Requests run asynchronously. Each answer is handed, on a later turn of the client's event loop, to
// the callback given with the request; the context object (which must live in the client's thread)
// guards it: when the context is destroyed first, the callback is dropped, though the request itself
// still completes. When the client is destroyed first, its callbacks are dropped too. Every failure
// (no connection, an error status, no matching row, an unexpected or oversized body, a time-out)
// reaches the callback as an error text, meant for diagnostics, which never holds the key.
class SupabaseClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupabaseClient)

public:
    // Exactly one of the two is set: the published version, or the reason there is none.
    using VersionCallback = std::function<void(std::optional<QString> version, QString error)>;
    // sent is true when the row was stored; otherwise error says why.
    using FeedbackCallback = std::function<void(bool sent, QString error)>;

    static constexpr std::chrono::milliseconds defaultTransferTimeout{30000};
    // Larger answers are refused: the two tables answer with a few dozen bytes.
    static constexpr qint64 maxResponseBytes = 64 * 1024;

    // endpoint is the project's base address (scheme, host, optional port and path prefix).
    SupabaseClient(const QUrl& endpoint, const QString& anonKey, QObject* parent = nullptr);
    ~SupabaseClient() override;

    QUrl endpoint() const { return m_endpoint; }

    // The longest a request may take from start to end of the answer, stalled or trickling.
    void setTransferTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }

    // Requests sent and not yet finished (their callbacks, if still due, have not run yet).
    int pendingRequests() const { return m_pendingRequests; }

    // The platform columns of the `version` table: "linux", "windows" and "android".
    static bool isPlatformKey(const QString& platformKey);

    // A null context ties the callback to the client's life alone.

    // Reads the version published for the platform: one object from table `version` whose platform
    // column is true. Any other platform key fails without a request.
    void fetchLatestVersion(const QString& platformKey, QObject* context, VersionCallback callback);

    // Stores one row in table `feedback` with the text exactly as given.
    void insertFeedback(const QString& message, QObject* context, FeedbackCallback callback);

private:
    // body is the answer of a 2xx status when error is empty.
    using Completion = std::function<void(const QByteArray& body, const QString& error)>;

    QNetworkRequest tableRequest(const QString& table, const QUrlQuery& query) const;
    // Starts a POST that reaches the server at most once: on a new connection, with a body that cannot be
    // sent again, so that Qt's HTTP layer fails it rather than repeating it when the connection breaks.
    QNetworkReply* startOnce(QNetworkRequest request, const QByteArray& body);
    void send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, QObject* context,
              Completion completion);
    QString endpointProblem() const;
    static void deliverLater(QObject* context, std::function<void()> call);

    QUrl m_endpoint;
    QString m_anonKey;
    std::chrono::milliseconds m_transferTimeout = defaultTransferTimeout;
    QNetworkAccessManager* m_network;
    int m_pendingRequests = 0;
};
