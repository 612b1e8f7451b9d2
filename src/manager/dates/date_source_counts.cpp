/*
 * Sums the counts by exclusion: an origin added to DateOrigin counts as a capture date unless
 * excluded here.
 */
#include "dates/date_source_counts.h"

qsizetype DateSourceCounts::byCaptureDate() const {
    qsizetype total = 0;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
        if (it.key() != DateOrigin::file && it.key() != DateOrigin::none)
            total += it.value();
    }
    return total;
}
