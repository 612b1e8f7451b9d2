#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

// The one place of an interface where message bars appear. It lies over the whole interface (above the
// navigation stack, so a bar stays while screens are pushed and popped), shows one bar at a time, and keeps
// later requests waiting, in request order, until the bar on view has been closed or has timed out.
class MessageBarHost final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBarHost)

public:
    enum class Kind {
        Error, // red bar at the bottom: error icon and text
        Busy,  // notice as large as the window, see-through, with a blue box in its centre
        Plain, // the toolkit's standard dark bar at the bottom
    };

    // How long each kind of bar stands unless it is closed earlier. Tests shorten them.
    struct Durations {
        std::chrono::milliseconds error{5000};
        std::chrono::milliseconds busy{300000};
        std::chrono::milliseconds plain{4000};
    };
    static void setDurations(const Durations& durations);
    static Durations durations();

    // Lies over `overlaid` (a child of it) and follows its size.
    explicit MessageBarHost(QWidget* overlaid);
    ~MessageBarHost() override;

    // Shows the bar now when none is shown, otherwise after the ones requested before it.
    void enqueue(Kind kind, const QString& text);
    // Hides the bar shown now, if any; the next waiting bar follows.
    void closeCurrent();

    bool isShowingBar() const { return m_bar != nullptr; }
    std::optional<Kind> currentKind() const;
    QString currentText() const;
    // The bar on view (objectName "messageBarError", "messageBarBusy" or "messageBarPlain"; its text is the
    // QLabel "messageBarText"), or nullptr.
    QWidget* currentBar() const { return m_bar; }
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }

    // The host of the interface that `widget` belongs to, or nullptr.
    static MessageBarHost* of(const QWidget* widget);

signals:
    void barShown(MessageBarHost::Kind kind, const QString& text);
    void barClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Request {
        Kind kind;
        QString text;
    };

    void showNext();
    void relayout();

    QList<Request> m_waiting;
    std::optional<Request> m_current;
    QPointer<QWidget> m_bar;
    QTimer m_timer;
};
