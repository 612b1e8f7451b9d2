#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// A one-line progress bar for a terminal: the count, the rate and the time left, redrawn in place at
// most ten times a second. It draws nothing when the stream is not a terminal.
class ProgressBar final {
public:
    explicit ProgressBar(FILE* out);
    ~ProgressBar();

    static bool isTerminal(FILE* out);

    void update(qint64 processed, qint64 total);
    // Draws the final state and ends the line.
    void finish(qint64 processed, qint64 total);

private:
    void draw(qint64 processed, qint64 total);

    FILE* m_out;
    bool m_enabled;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1000;
};

// "1:05" or "2:03:07".
QString formatDuration(qint64 seconds);
