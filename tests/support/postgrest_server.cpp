#include "postgrest_server.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype _maxHeaderBytes = 64 * 1024;
constexpr qsizetype _maxBodyBytes = 1024 * 1024;
constexpr qint64 _streamChunkBytes = 64 * 1024;

const QByteArray _jsonType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray _objectType = QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8");
const QByteArray _versionPrefix = QByteArrayLiteral("{\"version\":\"");
const QByteArray _versionSuffix = QByteArrayLiteral("\"}");

bool _isPlatformKey(const QString& key) {
    return key == "linux"_L1 || key == "windows"_L1 || key == "android"_L1;
}

QByteArray _reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 406:
        return "Not Acceptable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// PostgREST's error body: the fields of a PostgreSQL error, absent ones as null.
QByteArray _errorBody(const QString& code, const QJsonValue& details, const QJsonValue& hint, const QString& message) {
    return QJsonDocument(
               QJsonObject{{u"code"_s, code}, {u"details"_s, details}, {u"hint"_s, hint}, {u"message"_s, message}})
        .toJson(QJsonDocument::Compact);
}

// Query strings are decoded as the server's web stack does it: "+" stands for a space.
QString _decodeQueryPart(QByteArray part) {
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

QString _describeQuery(const QList<std::pair<QString, QString>>& query) {
    QStringList items;
    for (const auto& [name, value] : query)
        items.append(name + u'=' + value);
    return u'"' + items.join(u'&') + u'"';
}

// The head of one request, before its body.
struct _ParsedHead {
    PostgrestServer::Request request;
    qsizetype bodyLength = 0;
    bool keepAlive = true;
    QString protocolProblem;
    // Why the request cannot even be framed; empty when it can.
    QString fatal;
};

_ParsedHead _parseHead(const QByteArray& head) {
    _ParsedHead parsed;
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QList<QByteArray> requestLine = lines.value(0).split(' ');
    if (requestLine.size() != 3 || !requestLine.at(1).startsWith('/')) {
        parsed.fatal = u"malformed request line \"%1\""_s.arg(QString::fromLatin1(lines.value(0)));
        return parsed;
    }

    PostgrestServer::Request& request = parsed.request;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const qsizetype questionMark = target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(target.left(questionMark < 0 ? target.size() : questionMark));
    if (questionMark >= 0) {
        for (const QByteArray& item : target.mid(questionMark + 1).split('&')) {
            const qsizetype equals = item.indexOf('=');
            request.query.append({_decodeQueryPart(equals < 0 ? item : item.left(equals)),
                                  equals < 0 ? QString() : _decodeQueryPart(item.mid(equals + 1))});
        }
    }

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon <= 0) {
            parsed.fatal = u"malformed header line \"%1\""_s.arg(QString::fromLatin1(lines.at(i)));
            return parsed;
        }
        request.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }
    if (request.hasHeader("transfer-encoding")) {
        parsed.fatal = u"the client sends a chunked body"_s;
        return parsed;
    }
    bool lengthValid = true;
    if (request.hasHeader("content-length"))
        parsed.bodyLength = request.header("content-length").toLongLong(&lengthValid);
    if (!lengthValid || parsed.bodyLength < 0 || parsed.bodyLength > _maxBodyBytes) {
        parsed.fatal = u"unusable Content-Length \"%1\""_s.arg(QString::fromLatin1(request.header("content-length")));
        return parsed;
    }

    const bool http11 = requestLine.at(2) == "HTTP/1.1";
    if (!http11)
        parsed.protocolProblem = u"the protocol is %1, not HTTP/1.1"_s.arg(QString::fromLatin1(requestLine.at(2)));
    parsed.keepAlive = http11 && !request.header("connection").toLower().contains("close");
    return parsed;
}

// Byte at position of the huge answer body: {"version":"xxxx…"}, a valid object however long.
char _hugeBodyByte(qint64 position, qint64 size) {
    if (position < _versionPrefix.size())
        return _versionPrefix.at(position);
    if (position >= size - _versionSuffix.size())
        return _versionSuffix.at(position - (size - _versionSuffix.size()));
    return 'x';
}

} // namespace

struct PostgrestServer::Connection {
    QByteArray buffer;
    // An answer is under way or withheld; later bytes wait in the buffer.
    bool answering = false;
};

QByteArray PostgrestServer::Request::header(QByteArrayView name) const {
    for (const auto& [headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

bool PostgrestServer::Request::hasHeader(QByteArrayView name) const {
    for (const auto& entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QString> PostgrestServer::Request::queryValue(const QString& name) const {
    for (const auto& [itemName, value] : query) {
        if (itemName == name)
            return value;
    }
    return std::nullopt;
}

PostgrestServer::PostgrestServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_expectedKey(defaultKey()) {
    connect(m_server, &QTcpServer::newConnection, this, &PostgrestServer::acceptConnections);
    m_server->listen(QHostAddress::LocalHost, 0);
}

PostgrestServer::~PostgrestServer() {
    // The sockets are children of the listening server and go with it; their last signals must not
    // reach this half-destroyed object.
    for (QTcpSocket* socket : m_connections.keys())
        disconnect(socket, nullptr, this, nullptr);
    qDeleteAll(m_connections);
}

bool PostgrestServer::isListening() const {
    return m_server->isListening();
}

QUrl PostgrestServer::endpoint() const {
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_server->serverPort());
    return url;
}

QString PostgrestServer::defaultKey() {
    const auto encode = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray header = encode(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload =
        encode(R"({"iss":"supabase","ref":"plivraloopbacktest00","role":"anon","iat":1700000000,"exp":2015000000})");
    const QByteArray signature =
        encode(QCryptographicHash::hash(QByteArray(header + '.' + payload), QCryptographicHash::Sha256));
    return QString::fromLatin1(header + '.' + payload + '.' + signature);
}

void PostgrestServer::setExpectedKey(const QString& key) {
    m_expectedKey = key;
}

void PostgrestServer::publishVersion(const QString& platformKey, const QString& version) {
    m_publishedVersions.insert(platformKey, version);
}

void PostgrestServer::withdrawVersion(const QString& platformKey) {
    m_publishedVersions.remove(platformKey);
}

void PostgrestServer::setCustomAnswer(int status, const QByteArray& contentType, const QByteArray& body) {
    m_customAnswer = Answer{status, contentType, body, {}};
}

void PostgrestServer::clearCustomAnswer() {
    m_customAnswer.reset();
}

void PostgrestServer::clearRecords() {
    m_requests.clear();
    m_feedbackMessages.clear();
    m_problems.clear();
}

void PostgrestServer::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, new Connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        // The state goes with the socket itself, not at the disconnection, which may be signalled
        // while an answer to it is still being written.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { delete m_connections.take(socket); });
    }
}

void PostgrestServer::readRequests(QTcpSocket* socket) {
    Connection* connection = m_connections.value(socket);
    if (connection == nullptr)
        return;
    connection->buffer += socket->readAll();

    while (!connection->answering) {
        const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0 && connection->buffer.size() <= _maxHeaderBytes)
            return;
        _ParsedHead head = headEnd < 0 ? _ParsedHead{{}, 0, false, {}, u"the request head is too long"_s}
                                       : _parseHead(connection->buffer.left(headEnd));
        Request& request = head.request;
        if (!head.protocolProblem.isEmpty())
            addProblem(request, head.protocolProblem);

        if (!head.fatal.isEmpty()) {
            // What cannot even be framed ends the connection.
            addProblem(request, head.fatal);
            m_requests.append(request);
            emit requestRecorded();
            connection->buffer.clear();
            respond(socket,
                    Answer{400,
                           _jsonType,
                           _errorBody(u"PGRST100"_s, head.fatal, QJsonValue::Null, u"Malformed request"_s),
                           {}},
                    true);
            return;
        }

        const qsizetype requestEnd = headEnd + 4 + head.bodyLength;
        if (connection->buffer.size() < requestEnd)
            return;
        request.body = connection->buffer.mid(headEnd + 4, head.bodyLength);
        connection->buffer.remove(0, requestEnd);

        const bool closeAfter = !head.keepAlive;
        const Answer answer = answerFor(request);
        m_requests.append(request);
        emit requestRecorded();
        play(socket, *connection, answer, closeAfter);
        if (closeAfter || connection->answering)
            return;
    }
}

void PostgrestServer::play(QTcpSocket* socket, Connection& connection, const Answer& answer, bool closeAfter) {
    connection.answering = m_fault != Fault::None && m_fault != Fault::ServerError;
    switch (m_fault) {
    case Fault::None:
        respond(socket, answer, closeAfter);
        break;
    case Fault::ServerError:
        respond(
            socket,
            Answer{500, _jsonType, _errorBody(u"XX000"_s, QJsonValue::Null, QJsonValue::Null, u"internal error"_s), {}},
            closeAfter);
        break;
    case Fault::NeverAnswer:
        break;
    case Fault::CloseWithoutAnswer:
    case Fault::StoreThenClose:
        socket->disconnectFromHost();
        break;
    case Fault::CloseMidAnswer: {
        const QByteArray body = QByteArrayLiteral("{\"version\":\"1.2.3\"}");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + _objectType + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body.left(body.size() / 2));
        socket->disconnectFromHost();
        break;
    }
    case Fault::Garbage:
        socket->write(QByteArrayLiteral("\x16\x03\x01 this is not an answer of any protocol\r\n\r\n\xff\xfe"));
        socket->disconnectFromHost();
        break;
    case Fault::HugeBody:
    case Fault::HugeChunkedBody:
        streamHugeBody(socket, m_fault == Fault::HugeChunkedBody);
        break;
    case Fault::Trickle:
        trickle(socket, serialized(answer, closeAfter), closeAfter);
        break;
    }
}

PostgrestServer::Answer PostgrestServer::answerFor(Request& request) {
    const bool storesRows = m_fault == Fault::None || m_fault == Fault::Trickle || m_fault == Fault::StoreThenClose;
    const Answer unauthorized{401,
                              _jsonType,
                              _errorBody(u"PGRST301"_s, u"None of the keys was able to decode the JWT"_s,
                                         QJsonValue::Null, u"No suitable key or wrong key type"_s),
                              {{"WWW-Authenticate", R"(Bearer error="invalid_token")"}}};

    if (!request.hasHeader("apikey") || !request.hasHeader("authorization")) {
        addProblem(request, u"the key must travel as both the apikey and the Authorization header"_s);
        return unauthorized;
    }
    const QByteArray key = request.header("apikey");
    if (request.header("authorization") != "Bearer " + key) {
        addProblem(request, u"Authorization is not \"Bearer \" followed by the apikey"_s);
        return unauthorized;
    }
    if (key != m_expectedKey.toUtf8())
        return unauthorized;

    const QString prefix = u"/rest/v1/"_s;
    const QString table = request.path.startsWith(prefix) ? request.path.mid(prefix.size()) : request.path;
    Answer answer;
    if (table == "version"_L1) {
        answer = answerForVersion(request);
    } else if (table == "feedback"_L1) {
        answer = answerForFeedback(request);
    } else {
        addProblem(request, u"no such table"_s);
        return Answer{404,
                      _jsonType,
                      _errorBody(u"PGRST205"_s, QJsonValue::Null, QJsonValue::Null,
                                 u"Could not find the table 'public.%1' in the schema cache"_s.arg(table)),
                      {}};
    }
    if (!request.problem.isEmpty())
        return Answer{
            400, _jsonType, _errorBody(u"PGRST100"_s, request.problem, QJsonValue::Null, u"Malformed request"_s), {}};
    if (m_customAnswer)
        return *m_customAnswer;
    if (table == "feedback"_L1 && storesRows)
        m_feedbackMessages.append(QJsonDocument::fromJson(request.body).object().value(u"message"_s).toString());
    return answer;
}

PostgrestServer::Answer PostgrestServer::answerForVersion(Request& request) {
    if (request.method != "GET")
        addProblem(request, u"the version table is only read, with GET"_s);
    if (!request.body.isEmpty())
        addProblem(request, u"a read carries no body"_s);
    if (request.header("accept") != "application/vnd.pgrst.object+json")
        addProblem(request, u"Accept must ask for one object (application/vnd.pgrst.object+json)"_s);

    QString platform;
    for (const auto& [name, value] : request.query) {
        if (_isPlatformKey(name) && value == "eq.true"_L1 && platform.isEmpty())
            platform = name;
    }
    if (request.query.size() != 3 || request.queryValue(u"select"_s) != u"version"_s ||
        request.queryValue(u"limit"_s) != u"1"_s || platform.isEmpty())
        addProblem(request, u"the query must be exactly select=version, limit=1 and <platform>=eq.true, not %1"_s.arg(
                                _describeQuery(request.query)));

    if (!m_publishedVersions.contains(platform)) {
        return Answer{406,
                      _objectType,
                      _errorBody(u"PGRST116"_s, u"The result contains 0 rows"_s, QJsonValue::Null,
                                 u"JSON object requested, multiple (or no) rows returned"_s),
                      {}};
    }
    return Answer{
        200,
        _objectType,
        QJsonDocument(QJsonObject{{u"version"_s, m_publishedVersions.value(platform)}}).toJson(QJsonDocument::Compact),
        {{"Content-Range", "0-0/*"}}};
}

PostgrestServer::Answer PostgrestServer::answerForFeedback(Request& request) {
    if (request.method != "POST")
        addProblem(request, u"feedback is only inserted, with POST"_s);
    if (!request.query.isEmpty())
        addProblem(request, u"an insert carries no query, not %1"_s.arg(_describeQuery(request.query)));
    const QByteArray contentType = request.header("content-type").toLower();
    if (contentType != "application/json" && contentType != "application/json; charset=utf-8")
        addProblem(request, u"Content-Type must be application/json"_s);
    if (request.hasHeader("prefer") && request.header("prefer") != "return=minimal")
        addProblem(request, u"the only preference expected is return=minimal"_s);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    const QJsonObject row = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        row.keys() != QStringList{u"message"_s} || !row.value(u"message"_s).isString())
        addProblem(request, u"the body must be a JSON object with the single text member \"message\""_s);

    // PostgREST's answer to an insert that asks for no representation.
    return Answer{201, QByteArray(), QByteArray(), {{"Content-Range", "*/*"}}};
}

QByteArray PostgrestServer::serialized(const Answer& answer, bool closeAfter) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + _reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto& [name, value] : answer.extraHeaders)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (closeAfter)
        head += "Connection: close\r\n";
    return head + "\r\n" + answer.body;
}

void PostgrestServer::respond(QTcpSocket* socket, const Answer& answer, bool closeAfter) {
    socket->write(serialized(answer, closeAfter));
    if (closeAfter)
        socket->disconnectFromHost();
}

void PostgrestServer::streamHugeBody(QTcpSocket* socket, bool chunked) {
    const qint64 size = qMax<qint64>(m_hugeBodySize, _versionPrefix.size() + _versionSuffix.size());
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + _objectType + "\r\n";
    head +=
        chunked ? QByteArray("Transfer-Encoding: chunked\r\n") : "Content-Length: " + QByteArray::number(size) + "\r\n";
    socket->write(head + "\r\n");

    // The body is made a piece at a time as the socket drains, so its size costs no memory. A timer
    // paces the pieces: writing on every drained byte would keep this thread, which the client under
    // test shares, too busy to read what arrives.
    auto* pacer = new QTimer(socket);
    auto position = std::make_shared<qint64>(0);
    connect(pacer, &QTimer::timeout, this, [this, socket, pacer, size, chunked, position] {
        if (socket->bytesToWrite() >= _streamChunkBytes)
            return;
        const qint64 length = qMin(_streamChunkBytes, size - *position);
        QByteArray piece(length, 'x');
        for (qint64 i = 0; i < length; ++i)
            piece[i] = _hugeBodyByte(*position + i, size);
        socket->write(chunked ? QByteArray::number(length, 16) + "\r\n" + piece + "\r\n" : piece);
        *position += length;
        if (*position < size)
            return;
        if (chunked)
            socket->write("0\r\n\r\n");
        pacer->stop();
        pacer->deleteLater();
        finishAnswer(socket, false);
    });
    pacer->start(1);
}

void PostgrestServer::trickle(QTcpSocket* socket, QByteArray bytes, bool closeAfter) {
    auto* timer = new QTimer(socket);
    auto position = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, socket, timer, bytes, closeAfter, position] {
        socket->write(bytes.mid((*position)++, 1));
        if (*position < bytes.size())
            return;
        timer->stop();
        timer->deleteLater();
        finishAnswer(socket, closeAfter);
    });
    timer->start(m_trickleIntervalMs);
}

void PostgrestServer::finishAnswer(QTcpSocket* socket, bool closeAfter) {
    if (closeAfter) {
        socket->disconnectFromHost();
        return;
    }
    Connection* connection = m_connections.value(socket);
    if (connection == nullptr)
        return;
    connection->answering = false;
    // Any request that arrived meanwhile is read on the next turn, outside this writer.
    QTimer::singleShot(0, socket, [this, socket] { readRequests(socket); });
}

void PostgrestServer::addProblem(Request& request, const QString& problem) {
    request.problem = request.problem.isEmpty() ? problem : request.problem + u"; "_s + problem;
    m_problems.append(QString::fromLatin1(request.method) + u' ' + request.path + u": "_s + problem);
}
