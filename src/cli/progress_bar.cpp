#include "progress_bar.h"

#include <unistd.h>

namespace {
constexpr int barWidth = 30;
constexpr qint64 redrawIntervalMs = 100;
} // namespace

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
    return ::isatty(::fileno(out)) == 1;
}

void ProgressBar::update(qint64 processed, qint64 total) {
    if (!m_enabled)
        return;
    const qint64 now = m_clock.elapsed();
    if (now - m_lastDrawMs < redrawIntervalMs)
        return;
    m_lastDrawMs = now;
    draw(processed, total);
}

void ProgressBar::finish(qint64 processed, qint64 total) {
    if (!m_enabled)
        return;
    draw(processed, total);
    std::fputc('\n', m_out);
    m_drawn = false;
}

void ProgressBar::draw(qint64 processed, qint64 total) {
    const double fraction = total > 0 ? double(processed) / double(total) : 0.0;
    const int filled = int(fraction * barWidth);
    const double seconds = m_clock.elapsed() / 1000.0;
    const double rate = seconds > 0 ? processed / seconds : 0.0;
    const QString left =
        rate > 0 && processed < total ? formatDuration(qint64((total - processed) / rate)) : u"0:00"_qs;

    QByteArray line = "\r[";
    line.append(QByteArray(filled, '#'));
    line.append(QByteArray(barWidth - filled, '-'));
    line.append("] ");
    line.append(QByteArray::number(processed) + '/' + QByteArray::number(total));
    line.append("  " + QByteArray::number(rate, 'f', 0) + " files/s");
    line.append("  " + left.toUtf8() + " left\x1b[K");
    std::fwrite(line.constData(), 1, size_t(line.size()), m_out);
    std::fflush(m_out);
    m_drawn = true;
}

QString formatDuration(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    if (hours > 0)
        return u"%1:%2:%3"_qs.arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return u"%1:%2"_qs.arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}
