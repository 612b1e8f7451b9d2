#pragma once

#include "common/message_bar_host.h"

#include <QObject>
#include <QStringList>

// What a message-bar host showed and closed, in order: "Error: text", "Busy: text", "Plain: text", "closed".
class BarLog final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BarLog)

public:
    explicit BarLog(MessageBarHost* host);

    // Every entry, closings included.
    const QStringList& entries() const { return m_entries; }
    // The bars shown, without the closings.
    QStringList shown() const;

private:
    QStringList m_entries;
};
