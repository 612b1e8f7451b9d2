/*
 * Runs SupabaseClient against a loopback PostgrestServer and looks at both ends: what the callback
 * was given and what the server recorded. fetchVersion and sendFeedback start a call and return at
 * once with a shared answer object, which the callback fills while a QTRY macro runs the event
 * loop. Failure tests choose a server fault, a custom answer or a wrong key per data row, and
 * failingSetup turns the row into a client. Server and client are rebuilt for each row, and
 * cleanup also fails a test whose requests the server noted as malformed.
 */
#include "loopback_port.h"
#include "postgrest_server.h"
#include "supabase.h"
#include "supabase_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Fault = PostgrestServer::Fault;
using QueryItems = QList<std::pair<QString, QString>>;

namespace {

// What one call of the client came to.
struct VersionAnswer {
    bool called = false;
    // No value means the read failed; an empty string is a valid answer, as a published version
    // may be empty.
    std::optional<QString> version;
    QString error;
};

struct FeedbackAnswer {
    bool called = false;
    bool sent = false;
    QString error;
};

// Long enough for any answer on a loaded machine; failures that wait on the client's own time-out
// use a short one set by the test.
constexpr int _answerWaitMs = 20000;

// Works on a copy and sorts it, since the order of query items carries no meaning here. For linux
// both sides become limit, linux, select.
QueryItems _sorted(QueryItems items) {
    std::sort(items.begin(), items.end());
    return items;
}

} // namespace

class TestSupabaseClient final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PostgrestServer> m_server;
    std::unique_ptr<SupabaseClient> m_client;
    // Receiver passed along with the calls. It lives as long as the test object, so it does not
    // cut off a callback.
    QObject m_context;

    // The callback holds its own share of the answer, so a late call still writes to live memory
    // if the test function has already returned from a failed check.
    std::shared_ptr<VersionAnswer> fetchVersion(SupabaseClient& client, const QString& platform) {
        auto answer = std::make_shared<VersionAnswer>();
        client.fetchLatestVersion(platform, &m_context, [answer](std::optional<QString> version, QString error) {
            // Catches a second call of the same callback. QVERIFY returns from the lambda only,
            // but the failure still counts against the running test.
            QVERIFY(!answer->called);
            answer->called = true;
            answer->version = std::move(version);
            answer->error = std::move(error);
        });
        return answer;
    }

    std::shared_ptr<FeedbackAnswer> sendFeedback(SupabaseClient& client, const QString& message) {
        auto answer = std::make_shared<FeedbackAnswer>();
        client.insertFeedback(message, &m_context, [answer](bool sent, QString error) {
            QVERIFY(!answer->called);
            answer->called = true;
            answer->sent = sent;
            answer->error = std::move(error);
        });
        return answer;
    }

    // The rows every operation must report as a failure, whatever it asked for.
    static void addCommonFailureRows() {
        QTest::addColumn<Fault>("fault");
        // 0 leaves the custom answer off, and failingSetup then ignores customBody; any other
        // value replaces the server's own answer.
        QTest::addColumn<int>("customStatus");
        QTest::addColumn<QByteArray>("customBody");
        QTest::addColumn<bool>("wrongKey");
        // A part of the error text that tells the failure was seen for what it is.
        QTest::addColumn<QString>("expectedError");

        QTest::newRow("server error (500)") << Fault::ServerError << 0 << QByteArray() << false << u"status 500"_s;
        QTest::newRow("wrong key (401)") << Fault::None << 0 << QByteArray() << true << u"status 401"_s;
        QTest::newRow("never answers") << Fault::NeverAnswer << 0 << QByteArray() << false << u"did not answer"_s;
        QTest::newRow("closes without answering")
            << Fault::CloseWithoutAnswer << 0 << QByteArray() << false << u"failed"_s;
        QTest::newRow("closes mid-answer") << Fault::CloseMidAnswer << 0 << QByteArray() << false << u"failed"_s;
        QTest::newRow("answers garbage") << Fault::Garbage << 0 << QByteArray() << false << u"failed"_s;
        // The size limit has two rows because a declared length can be refused from the headers,
        // while a chunked body gives no total and must be counted as it arrives.
        QTest::newRow("huge body, length declared")
            << Fault::HugeBody << 0 << QByteArray() << false << u"larger than"_s;
        QTest::newRow("huge body, sent chunked")
            << Fault::HugeChunkedBody << 0 << QByteArray() << false << u"larger than"_s;
        // Bytes keep coming here, so a time-out that starts again with each of them would not
        // fire; the limit has to cover the whole transfer.
        QTest::newRow("trickles past the deadline")
            << Fault::Trickle << 0 << QByteArray() << false << u"did not answer"_s;
        QTest::newRow("redirect (301)") << Fault::None << 301 << QByteArray() << false << u"status 301"_s;
        // The error body contains the client's key. The failure tests check that the key is gone
        // from the error text, while the status must still be there.
        QTest::newRow("error that quotes the key")
            << Fault::None << 400
            << QByteArray("{\"code\":\"P0001\",\"details\":null,\"hint\":null,\"message\":\"bad key " +
                          PostgrestServer::defaultKey().toLatin1() + "\"}")
            << false << u"status 400"_s;
    }

    // Sets the server up for a row of addCommonFailureRows, and returns the client to use.
    std::unique_ptr<SupabaseClient> failingSetup() {
        // QFETCH reads the current data row, so this works only in test functions whose data has
        // the columns of addCommonFailureRows.
        QFETCH(Fault, fault);
        QFETCH(int, customStatus);
        QFETCH(QByteArray, customBody);
        QFETCH(bool, wrongKey);

        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);
        m_server->setFault(fault);
        // Goes with the 1500 ms time-out below: the answer must still be unfinished when that runs
        // out. trickledAnswerStillArrives uses an interval of 1 and the default time-out to get
        // the opposite result.
        m_server->setTrickleInterval(100);
        if (customStatus != 0)
            m_server->setCustomAnswer(customStatus, "application/json; charset=utf-8", customBody);
        // The caller owns this client; m_client stays idle in the tests that use failingSetup.
        auto client = std::make_unique<SupabaseClient>(m_server->endpoint(),
                                                       wrongKey ? u"eyJ.wrong.key"_s : PostgrestServer::defaultKey());
        // Short where the server stays silent or trickles, so the request fails soon; elsewhere the
        // failure must show for what it is, however slow the machine.
        if (fault == Fault::NeverAnswer || fault == Fault::Trickle)
            client->setTransferTimeout(1500ms);
        return client;
    }

private slots:
    // Runs first: nothing has set the shared handle up yet.
    void sharedHandleIsEmptyUntilInitialized() {
        QCOMPARE(supabase(), nullptr);

        m_server->publishVersion(u"windows"_s, u"2.0.0"_s);
        initializeSupabase(m_server->endpoint(), PostgrestServer::defaultKey());
        QVERIFY(supabase() != nullptr);
        QCOMPARE(supabase()->endpoint(), m_server->endpoint());
        auto first = fetchVersion(*supabase(), u"windows"_s);
        QTRY_VERIFY_WITH_TIMEOUT(first->called, _answerWaitMs);
        QCOMPARE(first->version, u"2.0.0"_s);

        // Set up again, the handle points at the new endpoint.
        PostgrestServer other;
        // cleanup does not know this second server, so its problems are checked by hand at the
        // end.
        other.publishVersion(u"windows"_s, u"3.0.0"_s);
        initializeSupabase(other.endpoint(), PostgrestServer::defaultKey());
        QCOMPARE(supabase()->endpoint(), other.endpoint());
        auto second = fetchVersion(*supabase(), u"windows"_s);
        QTRY_VERIFY_WITH_TIMEOUT(second->called, _answerWaitMs);
        QCOMPARE(second->version, u"3.0.0"_s);
        // One request on each server shows that the second read went to the new endpoint alone.
        // The handle still points at other when this function ends, so later tests must use a
        // client of their own or set it up again.
        QCOMPARE(other.requests().size(), 1);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY2(other.problems().isEmpty(), qPrintable(other.problems().join(u'\n')));
    }

    void init() {
        m_server = std::make_unique<PostgrestServer>();
        QVERIFY(m_server->isListening());
        m_client = std::make_unique<SupabaseClient>(m_server->endpoint(), PostgrestServer::defaultKey());
    }

    void cleanup() {
        // A request the application's client should never send fails the test, whatever it expected.
        QVERIFY2(m_server->problems().isEmpty(), qPrintable(m_server->problems().join(u'\n')));
        // The client goes before the server it talks to. Some tests have destroyed it already, and
        // reset() on an empty pointer does nothing.
        m_client.reset();
        m_server.reset();
    }

    void readsThePublishedVersion_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("published");

        QTest::newRow("linux") << u"linux"_s << u"1.2.3"_s;
        QTest::newRow("windows") << u"windows"_s << u"1.4.0"_s;
        QTest::newRow("android") << u"android"_s << u"2.0.0-beta"_s;
        QTest::newRow("empty version text") << u"linux"_s << QString();
    }

    void readsThePublishedVersion() {
        QFETCH(QString, platform);
        QFETCH(QString, published);
        // The other platforms publish something else, so the wrong filter column shows.
        for (const QString& key : {u"linux"_s, u"windows"_s, u"android"_s})
            m_server->publishVersion(key, u"9.9.9-"_s + key);
        // Must follow the loop, which would overwrite it. For the linux row the server ends up
        // with linux 1.2.3, windows 9.9.9-windows and android 9.9.9-android, so a wrong column
        // gives a wrong version.
        m_server->publishVersion(platform, published);

        auto answer = fetchVersion(*m_client, platform);
        QTRY_VERIFY_WITH_TIMEOUT(answer->called, _answerWaitMs);
        QCOMPARE(answer->error, QString());
        QCOMPARE(answer->version, published);

        QCOMPARE(m_server->requests().size(), 1);
        const PostgrestServer::Request request = m_server->requests().constFirst();
        QCOMPARE(request.method, "GET");
        QCOMPARE(request.path, u"/rest/v1/version"_s);
        QCOMPARE(_sorted(request.query),
                 _sorted({{u"select"_s, u"version"_s}, {u"limit"_s, u"1"_s}, {platform, u"eq.true"_s}}));
        QCOMPARE(request.header("apikey"), PostgrestServer::defaultKey().toLatin1());
        QCOMPARE(request.header("authorization"), "Bearer " + PostgrestServer::defaultKey().toLatin1());
        // Asks for one bare object instead of a list. Reading the answer depends on it, as a list
        // counts as a failure in versionReadFailures.
        QCOMPARE(request.header("accept"), "application/vnd.pgrst.object+json");
        QVERIFY(request.body.isEmpty());
    }

    void versionReadFailures_data() {
        addCommonFailureRows();
        // The columns describe an ordinary request: versionReadFailures finds this row by the
        // start of its tag, so renaming it means changing the check there.
        QTest::newRow("no row flagged for the platform (406)")
            << Fault::None << 0 << QByteArray() << false << u"PGRST116"_s;
        // From here on the status is 200 and the body is at fault: success needs a JSON object
        // whose version is a string, and a number or null is not converted.
        QTest::newRow("a list instead of an object")
            << Fault::None << 200 << QByteArray("[{\"version\":\"1.2.3\"}]") << false << u"not an object"_s;
        QTest::newRow("version as a number")
            << Fault::None << 200 << QByteArray("{\"version\":123}") << false << u"not an object"_s;
        QTest::newRow("version as null") << Fault::None << 200 << QByteArray("{\"version\":null}") << false
                                         << u"not an object"_s;
        QTest::newRow("an object without version")
            << Fault::None << 200 << QByteArray("{\"name\":\"1.2.3\"}") << false << u"not an object"_s;
        QTest::newRow("a body that is not JSON")
            << Fault::None << 200 << QByteArray("version 1.2.3") << false << u"not an object"_s;
        QTest::newRow("a truncated JSON object")
            << Fault::None << 200 << QByteArray("{\"version\":\"1.2") << false << u"not an object"_s;
        QTest::newRow("an empty body") << Fault::None << 200 << QByteArray() << false << u"not an object"_s;
    }

    void versionReadFailures() {
        std::unique_ptr<SupabaseClient> client = failingSetup();
        // Has to come after failingSetup, which publishes the linux version. Without a row the
        // server answers 406 with code PGRST116, which the error text must carry.
        if (QByteArrayView(QTest::currentDataTag()).startsWith("no row"))
            m_server->withdrawVersion(u"linux"_s);

        auto answer = fetchVersion(*client, u"linux"_s);
        QTRY_VERIFY_WITH_TIMEOUT(answer->called, _answerWaitMs);
        QCOMPARE(answer->version, std::nullopt);
        QVERIFY(!answer->error.isEmpty());
        QFETCH(QString, expectedError);
        QVERIFY2(answer->error.contains(expectedError), qPrintable(answer->error));
        QVERIFY2(!answer->error.contains(PostgrestServer::defaultKey()), qPrintable(answer->error));
        QVERIFY(!m_server->requests().isEmpty());
    }

    void feedbackFailures_data() {
        addCommonFailureRows();
        QTest::newRow("conflict (409)")
            << Fault::None << 409
            << QByteArray("{\"code\":\"23505\",\"details\":null,\"hint\":null,\"message\":\"dup\"}") << false
            << u"status 409"_s;
    }

    void feedbackFailures() {
        std::unique_ptr<SupabaseClient> client = failingSetup();

        auto answer = sendFeedback(*client, u"hello"_s);
        QTRY_VERIFY_WITH_TIMEOUT(answer->called, _answerWaitMs);
        QVERIFY(!answer->sent);
        QVERIFY(!answer->error.isEmpty());
        QFETCH(QString, expectedError);
        QVERIFY2(answer->error.contains(expectedError), qPrintable(answer->error));
        QVERIFY2(!answer->error.contains(PostgrestServer::defaultKey()), qPrintable(answer->error));
        QVERIFY(!m_server->requests().isEmpty());
    }

    // An HTTP stack may send a request again when a reused connection drops, which would store the
    // feedback twice. One row allows for a reused connection and the other starts with a new one,
    // because the two may be handled differently.
    void feedbackIsSentOnceWhenTheConnectionBreaksBeforeTheAnswer_data() {
        QTest::addColumn<bool>("afterAnotherRequest");
        QTest::newRow("on a connection kept alive after a version read") << true;
        QTest::newRow("as the client's first request") << false;
    }

    void feedbackIsSentOnceWhenTheConnectionBreaksBeforeTheAnswer() {
        QFETCH(bool, afterAnotherRequest);
        if (afterAnotherRequest) {
            // The version read leaves a kept-alive connection behind, which the POST could reuse.
            m_server->publishVersion(u"linux"_s, u"1.2.3"_s);
            auto version = fetchVersion(*m_client, u"linux"_s);
            QTRY_VERIFY_WITH_TIMEOUT(version->called, _answerWaitMs);
            QCOMPARE(version->version, u"1.2.3"_s);
        }
        // Is 1 after the version read and 0 without it, so the total must come to 2 or 1.
        const qsizetype before = m_server->requests().size();
        // The server stores the row and then drops the connection without a word.
        m_server->setFault(Fault::StoreThenClose);

        auto answer = sendFeedback(*m_client, u"only once"_s);
        QTRY_VERIFY_WITH_TIMEOUT(answer->called, _answerWaitMs);
        // The row is stored although sent is false: false means that no confirmation arrived, not
        // that the server holds nothing.
        QVERIFY(!answer->sent);
        QVERIFY(!answer->error.isEmpty());
        // A request sent again would have arrived before the answer that its failure gives.
        QCoreApplication::processEvents();
        QCOMPARE(m_server->requests().size(), before + 1);
        QCOMPARE(m_server->feedbackMessages(), QStringList{u"only once"_s});
    }

    void closedPortFailsBothOperations() {
        const QUrl endpoint = closedLoopbackEndpoint();
        QVERIFY(endpoint.isValid());

        SupabaseClient client(endpoint, PostgrestServer::defaultKey());
        auto version = fetchVersion(client, u"linux"_s);
        auto feedback = sendFeedback(client, u"hello"_s);
        // The default time-out of 30 seconds is longer than the 20 seconds waited here, so the
        // failures must come from the connection attempt and not from the time-out.
        QTRY_VERIFY_WITH_TIMEOUT(version->called && feedback->called, _answerWaitMs);
        QCOMPARE(version->version, std::nullopt);
        QVERIFY(!version->error.isEmpty());
        QVERIFY(!feedback->sent);
        QVERIFY(!feedback->error.isEmpty());
    }

    void unusableEndpointFailsWithoutRequest_data() {
        QTest::addColumn<QUrl>("endpoint");
        QTest::newRow("empty") << QUrl();
        QTest::newRow("no host") << QUrl(u"https://"_s);
        QTest::newRow("another scheme") << QUrl(u"ftp://127.0.0.1/"_s);
    }

    void unusableEndpointFailsWithoutRequest() {
        QFETCH(QUrl, endpoint);
        SupabaseClient client(endpoint, PostgrestServer::defaultKey());
        auto version = fetchVersion(client, u"linux"_s);
        auto feedback = sendFeedback(client, u"hello"_s);
        // The event loop has not run yet, so a callback made inside the call itself would show
        // here. Callers can count on being answered later, even when the endpoint is refused at
        // once.
        QVERIFY(!version->called && !feedback->called);
        QTRY_VERIFY_WITH_TIMEOUT(version->called && feedback->called, _answerWaitMs);
        QVERIFY(!version->error.isEmpty());
        QVERIFY(!feedback->sent && !feedback->error.isEmpty());
        QCOMPARE(client.pendingRequests(), 0);
    }

    void sendsFeedbackTextExactly_data() {
        QTest::addColumn<QString>("message");

        QTest::newRow("plain text") << u"Nice app"_s;
        QTest::newRow("quotes, backslash, newline, accents, symbol") << u"¡gracias! ✓ \"q\" \n línea \\ fin"_s;
        QTest::newRow("only spaces") << u"   "_s;
        // In memory these are plain backslashes followed by other characters, so the client has to
        // escape each backslash; sent as it stands, the text would come back changed.
        QTest::newRow("text that looks like escapes") << u"\\n \\u0000 \\\" \\\\"_s;
        QTest::newRow("tab, carriage return, control character") << u"a\tb\r\nc\u0001d"_s;
        // Both symbols take two UTF-16 units each, which must not be split or replaced on the way
        // to UTF-8.
        QTest::newRow("outside the basic plane") << u"emoji 😀 and 𝄞"_s;
        QTest::newRow("text that looks like JSON") << u"{\"message\":\"other\",\"x\":1}"_s;
        QTest::newRow("query-like text") << u"a=b&c=d?e#f +%20"_s;
        // Each ñ takes two bytes in UTF-8, so the text alone comes to 40000 bytes; a length
        // counted in characters would cut it short.
        QTest::newRow("long text") << QString(20000, u'ñ');
    }

    void sendsFeedbackTextExactly() {
        QFETCH(QString, message);

        auto answer = sendFeedback(*m_client, message);
        QTRY_VERIFY_WITH_TIMEOUT(answer->called, _answerWaitMs);
        QCOMPARE(answer->error, QString());
        QVERIFY(answer->sent);
        QCOMPARE(m_server->feedbackMessages(), QStringList{message});

        QCOMPARE(m_server->requests().size(), 1);
        const PostgrestServer::Request request = m_server->requests().constFirst();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.path, u"/rest/v1/feedback"_s);
        QVERIFY(request.query.isEmpty());
        QCOMPARE(request.header("content-type"), "application/json");
        QCOMPARE(request.header("apikey"), PostgrestServer::defaultKey().toLatin1());
        QCOMPARE(request.header("authorization"), "Bearer " + PostgrestServer::defaultKey().toLatin1());
        // The body is parsed rather than compared as bytes, since JSON allows several spellings of
        // one text. The single key shows that nothing else is sent along.
        const QJsonObject row = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(row.keys(), QStringList{u"message"_s});
        QCOMPARE(row.value(u"message"_s).toString(), message);
    }

    void severalRequestsAtOnceAllArrive() {
        m_server->publishVersion(u"android"_s, u"5.0"_s);
        QList<std::shared_ptr<FeedbackAnswer>> sends;
        // All eight inserts and the read are started before the event loop runs again, so they
        // overlap in the client.
        for (int i = 0; i < 8; ++i)
            sends.append(sendFeedback(*m_client, u"message %1"_s.arg(i)));
        auto version = fetchVersion(*m_client, u"android"_s);

        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sends.cbegin(), sends.cend(), [](const auto& s) { return s->called; }),
                                 _answerWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(version->called, _answerWaitMs);
        QCOMPARE(version->version, u"5.0"_s);
        for (const auto& send : sends)
            QVERIFY2(send->sent, qPrintable(send->error));
        QStringList stored = m_server->feedbackMessages();
        stored.sort();
        QStringList expected;
        // This order matches the sorted list only while the numbers have one digit: with eleven
        // messages, "message 10" would sort before "message 2".
        for (int i = 0; i < 8; ++i)
            expected.append(u"message %1"_s.arg(i));
        QCOMPARE(stored, expected);

        // Kept-alive connections serve the next requests too.
        auto again = fetchVersion(*m_client, u"android"_s);
        QTRY_VERIFY_WITH_TIMEOUT(again->called, _answerWaitMs);
        QCOMPARE(again->version, u"5.0"_s);
        // Eight inserts, the first read and the second one.
        QCOMPARE(m_server->requests().size(), 10);
    }

    void trickledAnswerStillArrives() {
        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);
        m_server->setFault(Fault::Trickle);
        m_server->setTrickleInterval(1);

        auto version = fetchVersion(*m_client, u"linux"_s);
        auto feedback = sendFeedback(*m_client, u"slow"_s);
        QTRY_VERIFY_WITH_TIMEOUT(version->called && feedback->called, _answerWaitMs);
        QCOMPARE(version->version, u"1.2.3"_s);
        QVERIFY2(feedback->sent, qPrintable(feedback->error));
    }

    void destroyedContextIsNeverCalled_data() {
        QTest::addColumn<bool>("feedback");
        QTest::newRow("version read") << false;
        QTest::newRow("feedback insert") << true;
    }

    void destroyedContextIsNeverCalled() {
        QFETCH(bool, feedback);
        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);

        bool called = false;
        auto context = std::make_unique<QObject>();
        if (feedback)
            m_client->insertFeedback(u"bye"_s, context.get(), [&called](bool, QString) { called = true; });
        else
            m_client->fetchLatestVersion(u"linux"_s, context.get(),
                                         [&called](std::optional<QString>, QString) { called = true; });
        QCOMPARE(m_client->pendingRequests(), 1);
        // Destroyed before the event loop runs, so the answer can only come after the context is
        // gone.
        context.reset();

        // The count must drop to 0 even though no callback runs; a request whose receiver is gone
        // is still finished and counted off.
        QTRY_COMPARE_WITH_TIMEOUT(m_client->pendingRequests(), 0, _answerWaitMs);
        QVERIFY(!called);
        QCOMPARE(m_server->requests().size(), 1);
        // The request itself completes: the row is stored all the same.
        QCOMPARE(m_server->feedbackMessages().size(), feedback ? 1 : 0);
    }

    void destroyedClientDropsItsRequests() {
        m_server->setFault(Fault::NeverAnswer);
        bool called = false;
        m_client->insertFeedback(u"held"_s, &m_context, [&called](bool, QString) { called = true; });
        // Waits until the server has the request, so that the client is destroyed with a request
        // truly under way and not before it was sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, _answerWaitMs);
        m_client.reset();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void callbackMayDestroyTheClient_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("normal answer") << Fault::None;
        QTest::newRow("answer refused for its size") << Fault::HugeBody;
    }

    void callbackMayDestroyTheClient() {
        QFETCH(Fault, fault);
        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);
        m_server->setFault(fault);

        bool called = false;
        m_client->fetchLatestVersion(u"linux"_s, &m_context, [this, &called](std::optional<QString>, QString) {
            called = true;
            // Destroys the client from within its own callback, so the client must not touch its
            // members after the callback returns.
            m_client.reset();
        });
        QTRY_VERIFY_WITH_TIMEOUT(called, _answerWaitMs);
        QCOMPARE(m_client, nullptr);
        // Lets events left over from the request run with the client gone, where a late use of it
        // would show.
        QCoreApplication::processEvents();
    }

    void nullContextStillGetsTheAnswer() {
        m_server->publishVersion(u"linux"_s, u"1.2.3"_s);
        std::optional<QString> version;
        bool sent = false;
        // With no context the callback is tied to no object's life, so it has to run anyway.
        m_client->fetchLatestVersion(u"linux"_s, nullptr,
                                     [&version](std::optional<QString> v, QString) { version = v; });
        m_client->insertFeedback(u"x"_s, nullptr, [&sent](bool s, QString) { sent = s; });
        QTRY_VERIFY_WITH_TIMEOUT(version.has_value() && sent, _answerWaitMs);
        QCOMPARE(*version, u"1.2.3"_s);
    }

    void refusesUnknownPlatformKeys_data() {
        QTest::addColumn<QString>("platform");
        QTest::newRow("another system") << u"macos"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("capitalized") << u"Linux"_s;
        // Put into the query unchecked, this text would ask for every column.
        QTest::newRow("query text") << u"linux=eq.true&select=*"_s;
        QTest::newRow("another column") << u"version"_s;
        QTest::newRow("padded") << u" linux"_s;
    }

    void refusesUnknownPlatformKeys() {
        QFETCH(QString, platform);
        auto answer = fetchVersion(*m_client, platform);
        // Still answered asynchronously, as every other failure.
        QVERIFY(!answer->called);
        QTRY_VERIFY_WITH_TIMEOUT(answer->called, _answerWaitMs);
        QCOMPARE(answer->version, std::nullopt);
        QVERIFY(!answer->error.isEmpty());
        QCOMPARE(m_client->pendingRequests(), 0);
        QVERIFY(m_server->requests().isEmpty());
    }

    void transferTimeoutIsThirtySecondsUnlessSet() {
        QCOMPARE(m_client->transferTimeout(), 30000ms);
        m_client->setTransferTimeout(250ms);
        QCOMPARE(m_client->transferTimeout(), 250ms);
    }
};

// Qt Test runs the slots in the order they are declared, on which
// sharedHandleIsEmptyUntilInitialized depends.
QTEST_GUILESS_MAIN(TestSupabaseClient)
#include "test_supabase_client.moc"
