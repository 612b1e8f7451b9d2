#include "message_bar_host.h"

#include "accessible_kind.h"
#include "message_bar.h"
#include "my_app.h"

#include <QEvent>

namespace {
MessageBarHost::Durations& configuredDurations() {
    static MessageBarHost::Durations durations;
    return durations;
}
} // namespace

void MessageBarHost::setDurations(const Durations& durations) {
    configuredDurations() = durations;
}

MessageBarHost::Durations MessageBarHost::durations() {
    return configuredDurations();
}

MessageBarHost::MessageBarHost(QWidget* overlaid)
    : QWidget(overlaid) {
    setObjectName(QStringLiteral("messageBarHost"));
    hide();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBarHost::closeCurrent);
    overlaid->installEventFilter(this);
}

MessageBarHost::~MessageBarHost() = default;

void MessageBarHost::enqueue(Kind kind, const QString& text) {
    m_waiting.append(Request{kind, text});
    showNext();
}

void MessageBarHost::closeCurrent() {
    if (!m_current)
        return;
    m_timer.stop();
    m_current.reset();
    if (m_bar) {
        m_bar->hide();
        m_bar->deleteLater();
        m_bar = nullptr;
    }
    hide();
    emit barClosed();
    showNext();
}

std::optional<MessageBarHost::Kind> MessageBarHost::currentKind() const {
    return m_current ? std::optional<Kind>(m_current->kind) : std::nullopt;
}

QString MessageBarHost::currentText() const {
    return m_current ? m_current->text : QString();
}

MessageBarHost* MessageBarHost::of(const QWidget* widget) {
    MyApp* app = MyApp::of(widget);
    return app ? app->messageBarHost() : nullptr;
}

bool MessageBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize && m_bar)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void MessageBarHost::showNext() {
    if (m_current || m_waiting.isEmpty())
        return;
    m_current = m_waiting.takeFirst();
    m_bar = makeMessageBar(m_current->kind, m_current->text, this);
    const Durations limits = durations();
    switch (m_current->kind) {
    case Kind::Error:
        m_timer.start(limits.error);
        break;
    case Kind::Busy:
        m_timer.start(limits.busy);
        break;
    case Kind::Plain:
        m_timer.start(limits.plain);
        break;
    }
    relayout();
    show();
    raise();
    m_bar->show();
    // Read out wherever the keyboard focus is.
    announceAlert(m_bar);
    emit barShown(m_current->kind, m_current->text);
}

void MessageBarHost::relayout() {
    const QRect area = parentWidget()->rect();
    if (m_current->kind == Kind::Busy) {
        setGeometry(area);
    } else {
        const int barHeight =
            m_bar->hasHeightForWidth() ? m_bar->heightForWidth(area.width()) : m_bar->sizeHint().height();
        setGeometry(0, area.height() - barHeight, area.width(), barHeight);
    }
    m_bar->setGeometry(rect());
}
