#include "window_size.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
class WindowSizeFollower final : public QObject {
public:
    WindowSizeFollower(QWidget* widget, std::function<void(QSize)> apply)
        : QObject(widget)
        , m_widget(widget)
        , m_apply(std::move(apply)) {
        widget->installEventFilter(this);
        watchWindow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
            watchWindow();
            update();
        } else if (watched == m_window && event->type() == QEvent::Resize) {
            update();
        }
        return false;
    }

private:
    void watchWindow() {
        QWidget* window = m_widget->window();
        if (window == m_window)
            return;
        if (m_window && m_window != m_widget)
            m_window->removeEventFilter(this);
        m_window = window;
        m_window->installEventFilter(this);
    }

    void update() {
        const QSize size = windowSizeOf(m_widget);
        if (size == m_lastSize)
            return;
        m_lastSize = size;
        m_apply(size);
    }

    QWidget* m_widget;
    QPointer<QWidget> m_window;
    std::function<void(QSize)> m_apply;
    QSize m_lastSize;
};
} // namespace

QSize windowSizeOf(const QWidget* widget) {
    return widget->window()->size();
}

void followWindowSize(QWidget* widget, std::function<void(QSize)> apply) {
    new WindowSizeFollower(widget, std::move(apply));
}

QSize firstWindowSize(QSize preferred, QSize available) {
    // The frame and title that the window manager adds are not known before the window is shown; this much
    // room covers the usual ones.
    constexpr int frameRoom = 48;
    const QSize room(qMax(1, available.width() - frameRoom / 2), qMax(1, available.height() - frameRoom));
    return preferred.boundedTo(room);
}
