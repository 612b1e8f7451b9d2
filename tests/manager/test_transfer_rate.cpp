#include "run/transfer_rate.h"

#include <QTest>

#include <functional>

namespace {
constexpr qint64 megabyte = 1000 * 1000;

struct Samples {
    QList<qint64> atMs;
    QList<qint64> bytes;
};

// Reports every `stepMs` from 0 to `untilMs`, of the bytes `bytesAt` gives for each moment.
Samples reported(qint64 stepMs, qint64 untilMs, const std::function<qint64(qint64 ms)>& bytesAt) {
    Samples samples;
    for (qint64 ms = 0; ms <= untilMs; ms += stepMs) {
        samples.atMs.append(ms);
        samples.bytes.append(bytesAt(ms));
    }
    return samples;
}

// A steady `megabytesPerSecond`.
std::function<qint64(qint64)> steady(qint64 megabytesPerSecond) {
    return [megabytesPerSecond](qint64 ms) { return ms * megabytesPerSecond * megabyte / 1000; };
}
} // namespace

class TestTransferRate final : public QObject {
    Q_OBJECT

private slots:
    void rateAndTimeLeft_data() {
        QTest::addColumn<QList<qint64>>("atMs");
        QTest::addColumn<QList<qint64>>("bytes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("rate");        // megabytes a second; negative for none
        QTest::addColumn<qint64>("secondsLeft"); // -1 for none
        QTest::addColumn<double>("tolerance");   // of both, as a part of the expected value

        const auto row = [](const char* name, const Samples& samples, qint64 total, double rate, qint64 left,
                            double tolerance) {
            QTest::newRow(name) << samples.atMs << samples.bytes << total << rate << left << tolerance;
        };
        row("steady 10 MB/s for 10 s, 100 MB of 1 GB", reported(100, 10000, steady(10)), 1000 * megabyte, 10.0, 90,
            0.001);
        row("the same reported once a second", reported(1000, 10000, steady(10)), 1000 * megabyte, 10.0, 90, 0.001);
        row("no rate before a second was watched", reported(100, 900, steady(10)), 1000 * megabyte, -1, -1, 0);
        row("a rate but no time left before three seconds", reported(100, 2900, steady(100)), 1000 * megabyte, 100.0,
            -1, 0.001);
        row("no time left before 2 % is done", reported(100, 10000, steady(1)), 1000 * megabyte, 1.0, -1, 0.001);
        row("time left from 2 % after three seconds", reported(100, 3000, steady(10)), 1000 * megabyte, 10.0, 97,
            0.001);
        // Large files whose bytes come whole, one every two seconds: the average stays near the mean.
        row("one 100 MB file every 2 s", reported(100, 30000, [](qint64 ms) { return (ms / 2000) * 100 * megabyte; }),
            10000 * megabyte, 50.0, 170, 0.25);
        row("a slowdown is followed within seconds",
            reported(
                100, 30000,
                [](qint64 ms) { return ms <= 10000 ? steady(20)(ms) : steady(20)(10000) + steady(5)(ms - 10000); }),
            1000 * megabyte, 5.0, 140, 0.1);
        // 50 MB in five seconds, then nothing for fifteen: what is left of the start weighs e^-3 - e^-4.
        row("a stall drives the rate down",
            reported(100, 20000, [](qint64 ms) { return qMin<qint64>(ms, 5000) * 10 * megabyte / 1000; }),
            1000 * megabyte, 0.32, 2963, 0.02);
        row("everything done: no time left", reported(100, 5000, steady(20)), 100 * megabyte, 20.0, 0, 0.001);
    }

    void rateAndTimeLeft() {
        QFETCH(QList<qint64>, atMs);
        QFETCH(QList<qint64>, bytes);
        QFETCH(qint64, total);
        QFETCH(double, rate);
        QFETCH(qint64, secondsLeft);
        QFETCH(double, tolerance);

        TransferRate transfer;
        for (qsizetype i = 0; i < atMs.size(); ++i)
            transfer.record(atMs.at(i), qMin(bytes.at(i), total), total);

        const std::optional<double> measured = transfer.bytesPerSecond();
        QCOMPARE(measured.has_value(), rate >= 0);
        if (measured) {
            const double megabytes = *measured / double(megabyte);
            QVERIFY2(qAbs(megabytes - rate) <= rate * tolerance + 1e-9,
                     qPrintable(QStringLiteral("%1 MB/s, expected %2").arg(megabytes).arg(rate)));
        }
        const std::optional<qint64> left = transfer.secondsLeft();
        QCOMPARE(left.has_value(), secondsLeft >= 0);
        if (left)
            QVERIFY2(qAbs(double(*left - secondsLeft)) <= qMax(1.0, double(secondsLeft) * tolerance),
                     qPrintable(QStringLiteral("%1 s left, expected %2").arg(*left).arg(secondsLeft)));
    }

    // A report older than the last one (a clock read out of order) changes nothing.
    void aReportFromThePastIsIgnored() {
        TransferRate transfer;
        for (qint64 ms = 0; ms <= 5000; ms += 100)
            transfer.record(ms, steady(10)(ms), 1000 * megabyte);
        const std::optional<double> before = transfer.bytesPerSecond();
        transfer.record(4000, 900 * megabyte, 1000 * megabyte);
        QCOMPARE(transfer.bytesPerSecond(), before);
        QVERIFY(transfer.secondsLeft() > 90);
    }
};

QTEST_GUILESS_MAIN(TestTransferRate)
#include "test_transfer_rate.moc"
