#include "files/read_ahead.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// An item that counts the ones alive, so that a test sees every item made is destroyed once.
struct Counted {
    explicit Counted(qsizetype index, std::atomic_int& alive)
        : index(index)
        , alive(&alive) {
        alive.fetch_add(1);
    }
    Counted(Counted&& other) noexcept
        : index(other.index)
        , alive(std::exchange(other.alive, nullptr)) {}
    Counted& operator=(Counted&&) = delete;
    ~Counted() {
        if (alive)
            alive->fetch_sub(1);
    }
    qsizetype index;
    std::atomic_int* alive;
};

// What the making thread has made, for the test's thread to look at.
struct MadeLog {
    std::mutex mutex;
    std::set<qsizetype> made;
    std::atomic<qsizetype> count = 0;

    void add(qsizetype index) {
        const std::lock_guard lock(mutex);
        made.insert(index);
        count.fetch_add(1);
    }
    bool madeAnyOf(qsizetype from, qsizetype to) {
        const std::lock_guard lock(mutex);
        const auto first = made.lower_bound(from);
        return first != made.end() && *first < to;
    }
};

// Waits until the making thread has made nothing new for a while: whatever it may make ahead, it has.
void letItRunAhead(const MadeLog& log) {
    qsizetype seen = -1;
    while (seen != log.count.load()) {
        seen = log.count.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}

} // namespace

class TestReadAhead final : public QObject {
    Q_OBJECT

private slots:
    void takesEveryItemInOrderThenTheEnd_data();
    void takesEveryItemInOrderThenTheEnd();
    void neverRunsFurtherAheadThanItsBounds_data();
    void neverRunsFurtherAheadThanItsBounds();
    void aTakerThatCaughtUpWaitsForABatchNoLongerThanCanCome_data();
    void aTakerThatCaughtUpWaitsForABatchNoLongerThanCanCome();
    void skippedItemsAreDroppedAndThoseNotYetMadeNeverMade();
    void stopsInsideAMakeAndWhileFullAndDestroysWhatWasNotTaken();
};

void TestReadAhead::takesEveryItemInOrderThenTheEnd_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("length");
    QTest::newRow("one at a time") << 1 << 1 << 50;
    QTest::newRow("batches of a quarter") << 32 << 8 << 1000;
    QTest::newRow("shorter than a batch") << 32 << 8 << 3;
    QTest::newRow("empty stream") << 4 << 2 << 0;
}

void TestReadAhead::takesEveryItemInOrderThenTheEnd() {
    QFETCH(int, items);
    QFETCH(int, batch);
    QFETCH(int, length);
    ReadAhead<qsizetype> stream(
        [length](qsizetype index, const std::stop_token&) -> std::optional<qsizetype> {
            if (index >= length)
                return std::nullopt;
            return index * 10;
        },
        ReadAheadBounds{.items = std::size_t(items), .batch = std::size_t(batch)});
    for (qsizetype index = 0; index < length; ++index) {
        const std::optional<qsizetype> item = stream.take(index);
        QVERIFY2(item, qPrintable(QString::number(index)));
        QCOMPARE(*item, index * 10);
    }
    QCOMPARE(stream.take(length), std::nullopt);
    QCOMPARE(stream.take(length + 5), std::nullopt);
}

void TestReadAhead::neverRunsFurtherAheadThanItsBounds_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("weightBound");
    QTest::addColumn<int>("itemWeight");
    QTest::addColumn<int>("mostAhead"); // items made and not taken, at most
    QTest::newRow("by count") << 4 << 0 << 1 << 4;
    QTest::newRow("by weight") << 100 << 10 << 4 << 3;               // 0, 4, 8: below 10, so a third comes
    QTest::newRow("heavier than the bound") << 100 << 10 << 25 << 1; // alone, but still made
}

void TestReadAhead::neverRunsFurtherAheadThanItsBounds() {
    QFETCH(int, items);
    QFETCH(int, weightBound);
    QFETCH(int, itemWeight);
    QFETCH(int, mostAhead);
    MadeLog log;
    ReadAheadBounds bounds{.items = std::size_t(items), .batch = 1};
    if (weightBound > 0)
        bounds.weight = std::size_t(weightBound);
    ReadAhead<qsizetype> stream(
        [&log](qsizetype index, const std::stop_token&) -> std::optional<qsizetype> {
            if (index >= 40)
                return std::nullopt;
            log.add(index);
            return index;
        },
        bounds, [itemWeight](const qsizetype&) { return std::size_t(itemWeight); });
    for (qsizetype index = 0; index < 40; index += 7) {
        letItRunAhead(log);
        // Taken so far: the items before `index`; made ahead of them: at most `mostAhead`.
        QVERIFY2(log.count.load() <= index + mostAhead,
                 qPrintable(QStringLiteral("%1 made before taking %2").arg(log.count.load()).arg(index)));
        QCOMPARE(stream.take(index), index);
    }
}

void TestReadAhead::aTakerThatCaughtUpWaitsForABatchNoLongerThanCanCome_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("weightBound");
    QTest::addColumn<int>("readyAtLeast"); // made when the first take returns
    QTest::newRow("a whole batch") << 100 << 0 << 8;
    QTest::newRow("the stream ends first") << 3 << 0 << 3;
    QTest::newRow("full by weight first") << 100 << 2 << 2;
}

// A taker waiting for a batch that can never come would wait for ever: the batch comes, or the end
// of the stream, or as many as the bounds let the making thread hold.
void TestReadAhead::aTakerThatCaughtUpWaitsForABatchNoLongerThanCanCome() {
    QFETCH(int, length);
    QFETCH(int, weightBound);
    QFETCH(int, readyAtLeast);
    MadeLog log;
    ReadAheadBounds bounds{.items = 16, .batch = 8};
    if (weightBound > 0)
        bounds.weight = std::size_t(weightBound);
    ReadAhead<qsizetype> stream(
        [&log, length](qsizetype index, const std::stop_token&) -> std::optional<qsizetype> {
            if (index >= length)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the taker catches up
            log.add(index);
            return index;
        },
        bounds, [](const qsizetype&) { return std::size_t(1); });
    QCOMPARE(stream.take(0), qsizetype(0));
    QVERIFY2(log.count.load() >= readyAtLeast, qPrintable(QString::number(log.count.load())));
    for (qsizetype index = 1; index < length; ++index)
        QCOMPARE(stream.take(index), index);
}

void TestReadAhead::skippedItemsAreDroppedAndThoseNotYetMadeNeverMade() {
    std::atomic_int alive = 0;
    MadeLog log;
    {
        ReadAhead<Counted> stream(
            [&](qsizetype index, const std::stop_token&) -> std::optional<Counted> {
                if (index >= 100)
                    return std::nullopt;
                log.add(index);
                return Counted(index, alive);
            },
            ReadAheadBounds{.items = 2, .batch = 1});
        QCOMPARE(stream.take(0)->index, 0);
        letItRunAhead(log);
        QCOMPARE(log.count.load(), 3); // 0, and 1 and 2 held
        QCOMPARE(stream.take(50)->index, 50);
        letItRunAhead(log);
        QVERIFY(!log.madeAnyOf(3, 50));
        QCOMPARE(alive.load(), 2); // 51 and 52 held; 1 and 2 dropped
        QCOMPARE(stream.take(98)->index, 98);
        QCOMPARE(stream.take(99)->index, 99);
        QCOMPARE(stream.take(100), std::nullopt);
    }
    QCOMPARE(alive.load(), 0);
}

void TestReadAhead::stopsInsideAMakeAndWhileFullAndDestroysWhatWasNotTaken() {
    std::atomic_int alive = 0;
    std::atomic_bool sawStop = false;
    std::atomic_bool inSlowMake = false;
    {
        // Item 3 takes until the stop: the destructor must reach it through the token.
        ReadAhead<Counted> stream(
            [&](qsizetype index, const std::stop_token& stop) -> std::optional<Counted> {
                if (index == 3) {
                    inSlowMake = true;
                    while (!stop.stop_requested())
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    sawStop = true;
                }
                return Counted(index, alive);
            },
            ReadAheadBounds{.items = 8, .batch = 2});
        QCOMPARE(stream.take(0)->index, 0);
        QTRY_VERIFY(inSlowMake.load());
    }
    QVERIFY(sawStop);
    QCOMPARE(alive.load(), 0);

    {
        // A full making thread waits for room; the destructor ends that wait.
        MadeLog log;
        ReadAhead<Counted> stream(
            [&](qsizetype index, const std::stop_token&) -> std::optional<Counted> {
                log.add(index);
                return Counted(index, alive);
            },
            ReadAheadBounds{.items = 4, .batch = 4});
        letItRunAhead(log);
        QCOMPARE(log.count.load(), 4);
    }
    QCOMPARE(alive.load(), 0);
}

QTEST_APPLESS_MAIN(TestReadAhead)

#include "test_read_ahead.moc"
