/*
 * Checks the loopback PostgREST server at the level of raw bytes, through a plain TCP socket
 * instead of an HTTP client. A test composes requests with _request, passes them to exchange and
 * gets HttpAnswer values parsed by _parseAnswers, then checks these and the server's own records.
 * A well-formed request may be refused without becoming a problem, while a malformed one must be
 * listed with its reason. Qt Test calls init and cleanup around each test function and each data
 * row, so no record carries over to the next.
 */
#include "postgrest_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int _waitMs = 20000;

struct HttpAnswer {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Names are matched without regard to case, as HTTP requires, and the first match wins. An
    // absent header and an empty one look the same here; hasHeader tells them apart.
    QByteArray header(QByteArrayView name) const {
        for (const auto& [headerName, value] : headers) {
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return QByteArray();
    }
    bool hasHeader(QByteArrayView name) const {
        return std::any_of(headers.cbegin(), headers.cend(),
                           [name](const auto& entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
    }
};

// Splits the answers found in bytes, framed by their Content-Length.
QList<HttpAnswer> _parseAnswers(QByteArray bytes) {
    QList<HttpAnswer> answers;
    // Each pass cuts one answer off the front of bytes. An unfinished head ends the loop and is
    // left out, so exchange can call this repeatedly on a growing buffer.
    while (true) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return answers;
        const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
        HttpAnswer answer;
        // value() yields an empty array where at() would assert, so a garbled status line gives
        // status 0. From "HTTP/1.1 201 Created" the second word gives 201.
        answer.status = lines.value(0).split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            answer.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // Without a Content-Length this is 0: the body stays empty and the next answer is taken to
        // begin right after the blank line.
        const qsizetype length = answer.header("content-length").toLongLong();
        answer.body = bytes.mid(headEnd + 4, length);
        bytes.remove(0, headEnd + 4 + length);
        answers.append(answer);
    }
}

QByteArray _request(const QByteArray& method, const QByteArray& target, const QList<QByteArray>& headers,
                    const QByteArray& body = QByteArray()) {
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray& header : headers)
        request += header + "\r\n";
    // A POST states its length even when the body is empty; a GET without a body has no such
    // header. The size is in bytes, not characters.
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

QList<QByteArray> _keyHeaders(const QString& key = PostgrestServer::defaultKey()) {
    return {"apikey: " + key.toLatin1(), "Authorization: Bearer " + key.toLatin1()};
}

const QByteArray _versionTarget = "/rest/v1/version?select=version&limit=1&linux=eq.true";
const QByteArray _objectAccept = "Accept: application/vnd.pgrst.object+json";
const QByteArray _jsonContent = "Content-Type: application/json";

} // namespace

// The loopback server must answer as the real REST interface does, or tests built on it prove nothing.
class TestPostgrestServer final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PostgrestServer> m_server;

    // Sends raw requests on one connection and collects what comes back until the server closes
    // it or the expected number of answers arrived.
    QList<HttpAnswer> exchange(const QByteArray& requests, int expectedAnswers = 1, bool* stillOpen = nullptr) {
        // The socket is local, so each call is a new connection that ends with the call, even if
        // the server would keep it open.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->endpoint().port());
        if (!socket.waitForConnected(_waitMs))
            return {};
        socket.write(requests);
        QByteArray received;
        (void)QTest::qWaitFor(
            [&] {
                // qWaitFor runs the event loop between calls of this condition. An answer may
                // arrive in pieces, so everything received so far is kept and parsed again from
                // the start.
                received += socket.readAll();
                // A closed connection ends the wait too, since nothing more can come. A test may
                // ask for more answers than are due just to see the close.
                return socket.state() == QAbstractSocket::UnconnectedState ||
                       _parseAnswers(received).size() >= expectedAnswers;
            },
            _waitMs);
        // Takes in bytes that came after the last check. The result of the wait is dropped, since
        // a time-out shows to the caller as too few answers.
        received += socket.readAll();
        if (stillOpen != nullptr)
            *stillOpen = socket.state() == QAbstractSocket::ConnectedState;
        return _parseAnswers(received);
    }

private slots:
    void init() {
        m_server = std::make_unique<PostgrestServer>();
        QVERIFY(m_server->isListening());
        QCOMPARE(m_server->endpoint().host(), u"127.0.0.1"_s);
    }

    void cleanup() { m_server.reset(); }

    // Two platforms are published, so an answer that ignored the linux filter would show as a
    // second row or as the wrong version.
    void publishedVersionIsOneObject() {
        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);
        m_server->publishVersion(u"windows"_s, u"7.7.7"_s);
        const QList<HttpAnswer> answers = exchange(_request("GET", _versionTarget, _keyHeaders() << _objectAccept));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).status, 200);
        QCOMPARE(answers.at(0).header("content-type"), "application/vnd.pgrst.object+json; charset=utf-8");
        QCOMPARE(answers.at(0).body, "{\"version\":\"1.2.3\"}");
        QCOMPARE(m_server->problems(), QStringList());
    }

    // Only windows has a row, so the linux filter finds none. The object Accept asks for exactly
    // one row, hence 406 and not an empty list; the request itself is well formed, so no problem
    // is noted.
    void noFlaggedRowIsNotAcceptable() {
        m_server->publishVersion(u"windows"_s, u"7.7.7"_s);
        const QList<HttpAnswer> answers = exchange(_request("GET", _versionTarget, _keyHeaders() << _objectAccept));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).status, 406);
        QCOMPARE(answers.at(0).body, "{\"code\":\"PGRST116\",\"details\":\"The result contains 0 rows\",\"hint\":null,"
                                     "\"message\":\"JSON object requested, multiple (or no) rows returned\"}");
        QCOMPARE(m_server->problems(), QStringList());
    }

    void insertAnswersCreatedWithoutBody() {
        // Quotes, a line feed and characters outside ASCII must survive the escaping and the byte
        // count. toJson() indents by default, so the server has to parse the body, not match its
        // text.
        const QByteArray body = QJsonDocument(QJsonObject{{u"message"_s, u"¡hola! \"x\"\n"_s}}).toJson();
        const QList<HttpAnswer> answers =
            exchange(_request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent, body));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).status, 201);
        QVERIFY(answers.at(0).body.isEmpty());
        QCOMPARE(answers.at(0).header("content-length"), "0");
        QVERIFY(!answers.at(0).hasHeader("content-type"));
        QCOMPARE(m_server->feedbackMessages(), QStringList{u"¡hola! \"x\"\n"_s});
        QCOMPARE(m_server->problems(), QStringList());
    }

    // The key is wrong but both headers have the right form, so the request is refused and
    // recorded without being listed as a problem.
    void wrongKeyIsUnauthorizedButNoProblem() {
        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);
        const QList<HttpAnswer> answers =
            exchange(_request("GET", _versionTarget, _keyHeaders(u"a.b.c"_s) << _objectAccept));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).status, 401);
        const QJsonObject error = QJsonDocument::fromJson(answers.at(0).body).object();
        // keys() comes back sorted, so the expected names have to be in alphabetical order.
        QCOMPARE(error.keys(), (QStringList{u"code"_s, u"details"_s, u"hint"_s, u"message"_s}));
        QCOMPARE(error.value(u"code"_s).toString(), u"PGRST301"_s);
        QCOMPARE(m_server->problems(), QStringList());
        QCOMPARE(m_server->requests().size(), 1);
    }

    // The third column is a piece of the problem text. Many rows share status 400, so this text is
    // what shows that the request was refused for the intended reason.
    void malformedRequestsAreFlagged_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("problem");

        const QByteArray row = QJsonDocument(QJsonObject{{u"message"_s, u"x"_s}}).toJson();
        QTest::newRow("read without the object Accept")
            << _request("GET", _versionTarget, _keyHeaders()) << 400 << u"Accept"_s;
        QTest::newRow("read with a list Accept")
            << _request("GET", _versionTarget, _keyHeaders() << "Accept: application/json") << 400 << u"Accept"_s;
        QTest::newRow("read with a further query item")
            << _request("GET", _versionTarget + "&order=version.desc", _keyHeaders() << _objectAccept) << 400
            << u"query"_s;
        QTest::newRow("read of every column")
            << _request("GET", "/rest/v1/version?select=*&limit=1&linux=eq.true", _keyHeaders() << _objectAccept) << 400
            << u"query"_s;
        QTest::newRow("read with an unknown platform")
            << _request("GET", "/rest/v1/version?select=version&limit=1&macos=eq.true", _keyHeaders() << _objectAccept)
            << 400 << u"query"_s;
        QTest::newRow("read with POST") << _request("POST", _versionTarget,
                                                    _keyHeaders() << _objectAccept << _jsonContent, row)
                                        << 400 << u"GET"_s;
        QTest::newRow("insert of plain text")
            << _request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent, "hello") << 400 << u"body"_s;
        QTest::newRow("insert with a further member")
            << _request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent,
                        "{\"message\":\"x\",\"user\":\"me\"}")
            << 400 << u"body"_s;
        QTest::newRow("insert of a list")
            << _request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent, "[{\"message\":\"x\"}]") << 400
            << u"body"_s;
        QTest::newRow("insert without Content-Type")
            << _request("POST", "/rest/v1/feedback", _keyHeaders(), row) << 400 << u"Content-Type"_s;
        QTest::newRow("insert with a query")
            << _request("POST", "/rest/v1/feedback?columns=message", _keyHeaders() << _jsonContent, row) << 400
            << u"query"_s;
        QTest::newRow("insert asking for the row back")
            << _request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent << "Prefer: return=representation",
                        row)
            << 400 << u"preference"_s;
        // Lacks the object Accept too, yet must give 404, so the table name has to be judged
        // first.
        QTest::newRow("unknown table") << _request("GET", "/rest/v1/versions?select=version", _keyHeaders()) << 404
                                       << u"no such table"_s;
        QTest::newRow("path outside the REST interface")
            << _request("GET", "/version?select=version&limit=1&linux=eq.true", _keyHeaders() << _objectAccept) << 404
            << u"no such table"_s;
        // The bearer header is right, so the 401 comes from the missing apikey alone. Unlike a
        // wrong key, a missing or misshapen header counts as a problem.
        QTest::newRow("apikey missing")
            << _request("GET", _versionTarget,
                        {"Authorization: Bearer " + PostgrestServer::defaultKey().toLatin1(), _objectAccept})
            << 401 << u"apikey"_s;
        QTest::newRow("Authorization without Bearer")
            << _request("GET", _versionTarget,
                        {"apikey: " + PostgrestServer::defaultKey().toLatin1(),
                         "Authorization: " + PostgrestServer::defaultKey().toLatin1(), _objectAccept})
            << 401 << u"Bearer"_s;
        // Written out by hand, since _request would form a proper request line. The blank line
        // completes the head, so the server has no reason to wait for more.
        QTest::newRow("garbled request line") << QByteArray("HELLO\r\n\r\n") << 400 << u"request line"_s;
        QTest::newRow("chunked request body")
            << _request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent << "Transfer-Encoding: chunked")
            << 400 << u"chunked"_s;
    }

    void malformedRequestsAreFlagged() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, problem);
        // With a linux version in place, a bad read that was let through would come back as 200,
        // not as a 406 for want of a row.
        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);

        const QList<HttpAnswer> answers = exchange(request);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).status, status);
        const QJsonObject error = QJsonDocument::fromJson(answers.at(0).body).object();
        QVERIFY(error.contains(u"code"_s) && error.contains(u"message"_s));
        const QString problems = m_server->problems().join(u'\n');
        QVERIFY2(problems.contains(problem), qPrintable(problems));
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(!m_server->requests().at(0).problem.isEmpty());
        QVERIFY(m_server->feedbackMessages().isEmpty());
    }

    void keepsTheConnectionAliveUntilAskedToClose() {
        m_server->publishVersion(u"android"_s, u"4.0"_s);
        const QByteArray read =
            _request("GET", "/rest/v1/version?select=version&limit=1&android=eq.true", _keyHeaders() << _objectAccept);
        bool stillOpen = false;
        // Both requests go out in one write, before the first answer, so the server must split
        // them itself and answer each.
        QList<HttpAnswer> answers = exchange(read + read, 2, &stillOpen);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.at(1).body, "{\"version\":\"4.0\"}");
        QVERIFY(stillOpen);

        const QByteArray closing = _request("GET", "/rest/v1/version?select=version&limit=1&android=eq.true",
                                            _keyHeaders() << _objectAccept << "Connection: close");
        // Asks for three answers where two are due, so only the server's close can end the wait
        // early. The first request must leave the connection open, or the second would get no
        // answer. Two exchanges of two requests make the four counted below.
        answers = exchange(read + closing, 3, &stillOpen);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.at(1).header("connection"), "close");
        QVERIFY(!stillOpen);
        QCOMPARE(m_server->requests().size(), 4);
        QCOMPARE(m_server->problems(), QStringList());
    }

    void customAnswerReplacesWellFormedAnswers() {
        m_server->setCustomAnswer(503, "application/json; charset=utf-8", "{\"message\":\"busy\"}");
        const QByteArray body = QJsonDocument(QJsonObject{{u"message"_s, u"x"_s}}).toJson();
        const QList<HttpAnswer> answers =
            exchange(_request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent, body));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).status, 503);
        QVERIFY(m_server->feedbackMessages().isEmpty());

        m_server->clearCustomAnswer();
        QCOMPARE(exchange(_request("POST", "/rest/v1/feedback", _keyHeaders() << _jsonContent, body)).at(0).status,
                 201);
        // By now there are two requests and one stored message to clear.
        m_server->clearRecords();
        QVERIFY(m_server->requests().isEmpty() && m_server->feedbackMessages().isEmpty());
    }

    void defaultKeyLooksLikeAProjectKey() {
        const QStringList parts = PostgrestServer::defaultKey().split(u'.');
        QCOMPARE(parts.size(), 3);
        for (const QString& part : parts)
            QVERIFY(!part.isEmpty());
        QCOMPARE(m_server->expectedKey(), PostgrestServer::defaultKey());
    }
};

// Sets up a QCoreApplication, whose event loop the sockets need. The moc output is included below
// because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPostgrestServer)
#include "test_postgrest_server.moc"
