#pragma once

#include <QtGlobal>

#include <optional>

// The rate of a transfer and the time it has left, from the bytes done as they are reported, each with
// the moment it was seen (milliseconds on any steady clock). The rate is an exponential moving average
// over about five seconds of the whole time observed, pauses included, so that a run that advances
// one large file at a time reads steady; the time left is given only once it means something: after
// a few seconds and a small part of the work.
class TransferRate final {
public:
    // How far back the average mostly looks.
    static constexpr qint64 smoothingMs = 5000;
    // No rate before the transfer was watched this long.
    static constexpr qint64 rateAfterMs = 1000;
    // No time left before the transfer was watched this long and this part of it is done.
    static constexpr qint64 timeLeftAfterMs = 3000;
    static constexpr double timeLeftAfterFraction = 0.02;

    // A report: `bytesDone` of `bytesTotal` at `atMs`. The first one starts the watch. A report from
    // before the last one is ignored; one at the same moment only updates the counts.
    void record(qint64 atMs, qint64 bytesDone, qint64 bytesTotal);

    // Bytes a second, smoothed; none until the transfer was watched for rateAfterMs.
    std::optional<double> bytesPerSecond() const;
    // Whole seconds left at the smoothed rate, rounded; none until that means something, 0 once
    // every byte is done.
    std::optional<qint64> secondsLeft() const;

private:
    bool m_started = false;
    qint64 m_startMs = 0;
    qint64 m_lastMs = 0;
    qint64 m_lastBytes = 0; // the bytes done at m_lastMs, where the next interval starts
    qint64 m_bytesDone = 0;
    qint64 m_bytesTotal = 0;
    // The average as it grows from zero, and the weight the observed time has in it: their quotient is
    // the average of what was observed, without the bias of its zero start.
    double m_average = 0;
    double m_weight = 0;
};
