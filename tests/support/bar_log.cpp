#include "bar_log.h"

namespace {
const QString closed = QStringLiteral("closed");

QString nameOf(MessageBarHost::Kind kind) {
    switch (kind) {
    case MessageBarHost::Kind::Error:
        return QStringLiteral("Error");
    case MessageBarHost::Kind::Busy:
        return QStringLiteral("Busy");
    case MessageBarHost::Kind::Plain:
        return QStringLiteral("Plain");
    }
    return QStringLiteral("Unknown");
}
} // namespace

BarLog::BarLog(MessageBarHost* host) {
    connect(host, &MessageBarHost::barShown, this, [this](MessageBarHost::Kind kind, const QString& text) {
        m_entries.append(nameOf(kind) + QStringLiteral(": ") + text);
    });
    connect(host, &MessageBarHost::barClosed, this, [this] { m_entries.append(closed); });
}

QStringList BarLog::shown() const {
    QStringList result = m_entries;
    result.removeAll(closed);
    return result;
}
