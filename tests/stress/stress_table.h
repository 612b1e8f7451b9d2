#pragma once

// One row of the stress table per case: what scripts/stress prints. The rows go, tab-separated, to the
// file named by PLIVRA_STRESS_TABLE; without it they are only shown in the test's log.

#include <QHash>
#include <QString>

struct StressRow {
    QString name;
    int trials = 1;
    int files = 0;
    int lost = 0;
    int damaged = 0;
    int failed = -1; // files the runs reported as failed; -1 where no run reported
    QString notes;
    QString skipped; // why the case could not run here

    // Adds a checker's lost and damaged files.
    void count(const QHash<QString, int>& checked);
    void addFailed(qsizetype files);
    void note(const QString& text);

    // Writes the row, marked as a fault when the case failed.
    void write(bool fault) const;
};
