#include "progress_bar.h"

#include "scan/file_presentation.h"

#include <QList>

#include <algorithm>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
constexpr int widestBar = 30;
constexpr int narrowestBar = 10;
constexpr qint64 redrawIntervalMs = 100;
// Where the terminal does not say: the width every terminal has.
constexpr int assumedColumns = 80;

bool writesToTerminal(FILE* out) {
#ifdef Q_OS_WIN
    return ::_isatty(::_fileno(out)) != 0;
#else
    return ::isatty(::fileno(out)) == 1;
#endif
}

// The width of the terminal (the console's window on Windows) that `out` writes to, if it is one.
int terminalColumns(FILE* out) {
#ifdef Q_OS_WIN
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(out)));
    if (::GetConsoleScreenBufferInfo(console, &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 0;
#else
    winsize size{};
    return ::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
#endif
}

int columnsOf(FILE* out) {
    if (const int columns = terminalColumns(out); columns > 0)
        return columns;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : assumedColumns;
}

QByteArray barOf(const ProgressState& state, int width) {
    const double fraction = state.total > 0 ? double(state.processed) / double(state.total) : 0.0;
    const int filled = qBound(0, int(fraction * width), width);
    return '[' + QByteArray(filled, '#') + QByteArray(width - filled, '-') + ']';
}

// One piece of the line, and how long it stays when the line is too long: the highest last.
struct Part {
    QByteArray text;
    int keep;
};

qsizetype lengthOf(const QList<Part>& parts) {
    qsizetype length = 0;
    for (const Part& part : parts)
        length += part.text.size() + (length > 0 ? 2 : 0);
    return length;
}
} // namespace

QByteArray progressLine(const ProgressState& state, int columns) {
    QList<Part> parts{{QByteArray::number(state.processed) + '/' + QByteArray::number(state.total) + " files", 3}};
    if (state.bytesTotal > 0)
        parts.append({(bytesToSize(state.bytesDone) + u'/' + bytesToSize(state.bytesTotal)).toUtf8(), 2});
    if (state.bytesPerSecond)
        parts.append({(bytesToSize(qint64(*state.bytesPerSecond)) + u"/s"_s).toUtf8(), 0});
    if (state.secondsLeft)
        parts.append({(formatDuration(*state.secondsLeft) + u" left"_s).toUtf8(), 1});

    // The last column stays empty: a terminal that wraps there would break the redraw in place.
    const int room = columns - 1;
    const int narrowBar = narrowestBar + 3; // with its brackets and a space
    while (parts.size() > 1 && lengthOf(parts) + narrowBar > room)
        parts.removeAt(std::ranges::min_element(parts, {}, &Part::keep) - parts.begin());
    QByteArray text;
    for (const Part& part : std::as_const(parts))
        text += (text.isEmpty() ? QByteArray() : QByteArray("  ")) + part.text;
    const int barWidth = int(qMin<qsizetype>(widestBar, room - text.size() - 3));
    QByteArray line = barWidth >= narrowestBar ? barOf(state, barWidth) + ' ' + text : text;
    line.truncate(qMax(0, room));
    return line;
}

ProgressBar::ProgressBar(FILE* out)
    : m_out(out)
    , m_enabled(isTerminal(out)) {
    m_clock.start();
}

ProgressBar::~ProgressBar() {
    if (m_drawn)
        std::fputc('\n', m_out);
}

bool ProgressBar::isTerminal(FILE* out) {
    return writesToTerminal(out);
}

void ProgressBar::update(qint64 processed, qint64 total) {
    if (!m_enabled)
        return;
    m_state.processed = processed;
    m_state.total = total;
    drawAtMostTenTimesASecond();
}

void ProgressBar::updateBytes(qint64 bytesDone, qint64 bytesTotal) {
    if (!m_enabled)
        return;
    m_rate.record(m_clock.elapsed(), bytesDone, bytesTotal);
    m_state.bytesDone = bytesDone;
    m_state.bytesTotal = bytesTotal;
    drawAtMostTenTimesASecond();
}

void ProgressBar::finish(qint64 processed, qint64 total) {
    if (!m_enabled)
        return;
    m_state.processed = processed;
    m_state.total = total;
    draw();
    std::fputc('\n', m_out);
    m_drawn = false;
}

void ProgressBar::drawAtMostTenTimesASecond() {
    const qint64 now = m_clock.elapsed();
    if (now - m_lastDrawMs < redrawIntervalMs)
        return;
    m_lastDrawMs = now;
    draw();
}

void ProgressBar::draw() {
    m_state.bytesPerSecond = m_rate.bytesPerSecond();
    m_state.secondsLeft = m_rate.secondsLeft();
    const QByteArray line = '\r' + progressLine(m_state, columnsOf(m_out)) + "\x1b[K";
    std::fwrite(line.constData(), 1, size_t(line.size()), m_out);
    std::fflush(m_out);
    m_drawn = true;
}

QString formatDuration(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    if (hours > 0)
        return u"%1:%2:%3"_s.arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return u"%1:%2"_s.arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}
