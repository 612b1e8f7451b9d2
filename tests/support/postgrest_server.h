#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP/1.1 server that answers as the hosted backend's REST interface (PostgREST) does for
// the two tables the application uses, so tests run the real client against a real socket.
//
//   PostgrestServer server;                        // listens on 127.0.0.1, any free port
//   server.publishVersion(u"linux"_s, u"1.2.3"_s);
//   SupabaseClient client(server.endpoint(), PostgrestServer::defaultKey());
//   ... or initializeSupabase(server.endpoint(), PostgrestServer::defaultKey());
//   QTRY_COMPARE(server.feedbackMessages(), QStringList{u"hello"_s});
//   QVERIFY2(server.problems().isEmpty(), qPrintable(server.problems().join(u'\n')));
//
// Answers:
//   GET  /rest/v1/version?select=version&limit=1&<platform>=eq.true
//        with "Accept: application/vnd.pgrst.object+json"
//        → 200 {"version":"<published>"} (Content-Type application/vnd.pgrst.object+json; charset=utf-8)
//          when a version is published for the platform, else 406 with error code PGRST116.
//   POST /rest/v1/feedback  with "Content-Type: application/json" and the body {"message": <text>}
//        ("Prefer: return=minimal" allowed) → 201 with an empty body; the text is kept in order.
//   Missing or inconsistent key headers, or a key other than the expected one → 401 (PGRST301).
//   Any other table → 404 (PGRST205).
// Every answer carries PostgREST's error shape {"code","details","hint","message"} when it is an error.
//
// Strictness: anything the application's client would never send (another method, path or query
// item, a missing or different Accept or Content-Type, a body of another shape, missing or mismatched
// key headers, broken HTTP) is a problem: it is answered with 400 (or as said above for keys and
// tables) and listed by problems(), so a test that checks problems() fails on a malformed request
// even when it expected an error answer. A wrong but consistent key is not a problem: it is the
// scenario of a bad key.
//
// Faults replace the answer to every request (the request is still recorded and checked). Under a
// fault other than Trickle and StoreThenClose no feedback row is stored. The huge bodies are made as they are sent and
// cost no memory. Everything runs on the thread that made the server, normally the test's own.
class PostgrestServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PostgrestServer)

public:
    enum class Fault {
        None,
        ServerError,        // 500 with a PostgREST error body
        NeverAnswer,        // read the request, hold the connection open, say nothing
        CloseWithoutAnswer, // read the request, then close the connection
        StoreThenClose,     // read and store the request as usual, then close the connection without answering:
                            // the worst moment for a client that sends a request again on its own
        CloseMidAnswer,     // send the head of a 200 answer {"version":"1.2.3"} and half its body, then close
        Garbage,            // send bytes that are not HTTP, then close
        HugeBody,           // 200 with a valid JSON object of hugeBodySize() bytes, Content-Length declared
        HugeChunkedBody,    // the same object sent chunked, its size declared nowhere
        Trickle,            // the normal answer, one byte every trickleInterval() ms
    };
    Q_ENUM(Fault)

    struct Request {
        QByteArray method;
        QString path;                                     // percent-decoded, without the query
        QList<std::pair<QString, QString>> query;         // percent-decoded items, in the order sent
        QList<std::pair<QByteArray, QByteArray>> headers; // names as sent, values trimmed
        QByteArray body;
        QString problem; // why the request was refused; empty when it is what the client should send

        // The first value of a header, names compared case-insensitively; empty when absent.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
        // The decoded value of the first query item of that name; nullopt when absent.
        std::optional<QString> queryValue(const QString& name) const;
    };

    explicit PostgrestServer(QObject* parent = nullptr);
    ~PostgrestServer() override;

    // False only when no loopback port could be opened.
    bool isListening() const;
    // http://127.0.0.1:<port>, the value to give the client as its endpoint.
    QUrl endpoint() const;

    // A key shaped as the project's anonymous key (three base64url parts); the default expected key.
    static QString defaultKey();
    void setExpectedKey(const QString& key);
    QString expectedKey() const { return m_expectedKey; }

    // The version row flagged for a platform ("linux", "windows", "android"). None by default.
    void publishVersion(const QString& platformKey, const QString& version);
    void withdrawVersion(const QString& platformKey);

    // Replaces the answer every well-formed request with the right key would get.
    void setCustomAnswer(int status, const QByteArray& contentType, const QByteArray& body);
    void clearCustomAnswer();

    void setFault(Fault fault) { m_fault = fault; }
    Fault fault() const { return m_fault; }
    void setTrickleInterval(int milliseconds) { m_trickleIntervalMs = milliseconds; }
    int trickleInterval() const { return m_trickleIntervalMs; }
    void setHugeBodySize(qint64 bytes) { m_hugeBodySize = bytes; }
    qint64 hugeBodySize() const { return m_hugeBodySize; }

    // Every request received, in order of arrival.
    QList<Request> requests() const { return m_requests; }
    // The texts stored in table `feedback`, in order.
    QStringList feedbackMessages() const { return m_feedbackMessages; }
    // One line per malformed request: "<method> <path>: <why>".
    QStringList problems() const { return m_problems; }
    // Forgets the recorded requests, messages and problems.
    void clearRecords();

signals:
    // A request was read completely and recorded (before it is answered).
    void requestRecorded();

private:
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> extraHeaders;
    };
    struct Connection;

    void acceptConnections();
    void readRequests(QTcpSocket* socket);
    void play(QTcpSocket* socket, Connection& connection, const Answer& answer, bool closeAfter);
    Answer answerFor(Request& request);
    Answer answerForVersion(Request& request);
    Answer answerForFeedback(Request& request);
    static QByteArray serialized(const Answer& answer, bool closeAfter);
    void respond(QTcpSocket* socket, const Answer& answer, bool closeAfter);
    void streamHugeBody(QTcpSocket* socket, bool chunked);
    void trickle(QTcpSocket* socket, QByteArray bytes, bool closeAfter);
    void finishAnswer(QTcpSocket* socket, bool closeAfter);
    void addProblem(Request& request, const QString& problem);

    QTcpServer* m_server;
    QHash<QTcpSocket*, Connection*> m_connections;
    QString m_expectedKey;
    QHash<QString, QString> m_publishedVersions;
    std::optional<Answer> m_customAnswer;
    Fault m_fault = Fault::None;
    int m_trickleIntervalMs = 20;
    qint64 m_hugeBodySize = 50 * 1024 * 1024;
    QList<Request> m_requests;
    QStringList m_feedbackMessages;
    QStringList m_problems;
};
