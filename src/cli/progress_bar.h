#pragma once

#include "run/transfer_rate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <optional>

// What one drawing of the progress line shows.
struct ProgressState {
    qint64 processed = 0; // files started
    qint64 total = 0;     // files selected
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    std::optional<double> bytesPerSecond; // none until it is known
    std::optional<qint64> secondsLeft;    // none until it means something
};

// The line for a terminal `columns` wide, without its carriage return: "[###---] 3/120 files
// 1.20 GB/3.40 GB 45.12 MB/s 2:03 left". Where the terminal is too narrow, the rate goes first, then
// the time left, the bytes and the bar itself; the file count always stays.
QByteArray progressLine(const ProgressState& state, int columns);

// A one-line progress bar for a terminal: the files and bytes done, the rate and the time left,
// redrawn in place at most ten times a second. It draws nothing when the stream is not a terminal.
class ProgressBar final {
public:
    explicit ProgressBar(FILE* out);
    ~ProgressBar();

    static bool isTerminal(FILE* out);

    void update(qint64 processed, qint64 total);
    void updateBytes(qint64 bytesDone, qint64 bytesTotal);
    // Draws the final state and ends the line.
    void finish(qint64 processed, qint64 total);

private:
    void drawAtMostTenTimesASecond();
    void draw();

    FILE* m_out;
    bool m_enabled;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1000;
    ProgressState m_state;
    TransferRate m_rate;
};

// "1:05" or "2:03:07".
QString formatDuration(qint64 seconds);
