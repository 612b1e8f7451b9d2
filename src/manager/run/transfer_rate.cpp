/*
 * Estimates speed and time left from successive byte counts. record turns the interval since the
 * last report into a rate and blends it into m_average, with m_weight growing by the same share.
 * bytesPerSecond divides the two, and secondsLeft builds on that quotient.
 */
#include "run/transfer_rate.h"

#include <algorithm>
#include <cmath>

void TransferRate::record(qint64 atMs, qint64 bytesDone, qint64 bytesTotal) {
    // Bytes already done at the first report become the baseline and do not count as speed.
    if (!m_started) {
        m_started = true;
        m_startMs = m_lastMs = atMs;
        m_lastBytes = bytesDone;
    }
    if (atMs < m_lastMs)
        return;
    m_bytesDone = bytesDone;
    m_bytesTotal = bytesTotal;
    // This also avoids a division by zero; m_lastBytes stays, so the new bytes fall into the next
    // interval.
    if (atMs == m_lastMs)
        return;
    // The rate of this interval weighs as much as the interval is long against the smoothing time,
    // so the average does not depend on how often reports come.
    const double seconds = double(atMs - m_lastMs) / 1000.0;
    const double rate = double(bytesDone - m_lastBytes) / seconds;
    // An interval of 5000 ms gets a share of about 0.63.
    const double share = 1.0 - std::exp(-double(atMs - m_lastMs) / double(smoothingMs));
    m_average += share * (rate - m_average);
    m_weight += share * (1.0 - m_weight);
    m_lastMs = atMs;
    m_lastBytes = bytesDone;
}

std::optional<double> TransferRate::bytesPerSecond() const {
    if (!m_started || m_lastMs - m_startMs < rateAfterMs || m_weight <= 0)
        return std::nullopt;
    return std::max(0.0, m_average / m_weight);
}

std::optional<qint64> TransferRate::secondsLeft() const {
    if (!m_started)
        return std::nullopt;
    // Tested before the waiting time, so a short transfer that is done gives 0 at once.
    if (m_bytesTotal > 0 && m_bytesDone >= m_bytesTotal)
        return 0;
    if (m_lastMs - m_startMs < timeLeftAfterMs || m_bytesTotal <= 0 ||
        double(m_bytesDone) < timeLeftAfterFraction * double(m_bytesTotal))
        return std::nullopt;
    const std::optional<double> rate = bytesPerSecond();
    if (!rate || *rate <= 0)
        return std::nullopt;
    return qRound64(double(m_bytesTotal - m_bytesDone) / *rate);
}
