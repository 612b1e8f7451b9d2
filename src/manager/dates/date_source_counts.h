#pragma once

#include "dates/capture_date.h"

#include <QMap>

// How many files of a run, or of its plan, went by each kind of date: those placed, those found in
// the destination already and those left where they were for want of a date. A failed file counts
// nowhere. The run and its plan count the same files, so a plan's counts are what the run will say.
class DateSourceCounts final {
public:
    void add(DateOrigin origin) { ++m_counts[origin]; }
    qsizetype of(DateOrigin origin) const { return m_counts.value(origin); }
    // Each origin met, in the order of DateOrigin, with its count.
    const QMap<DateOrigin, qsizetype>& counts() const { return m_counts; }
    bool isEmpty() const { return m_counts.isEmpty(); }

    // Files dated by a capture date: their own metadata, or another's (a sidecar's photo, ...), that is
    // every origin but the file times and no date at all.
    qsizetype byCaptureDate() const;

    friend bool operator==(const DateSourceCounts&, const DateSourceCounts&) = default;

private:
    QMap<DateOrigin, qsizetype> m_counts;
};
