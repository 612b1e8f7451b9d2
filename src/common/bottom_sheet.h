#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

// A modal sheet that slides up from the bottom of a screen over a dimmed copy of it. A click on the dimmed
// part, a downward drag of the sheet or a back request closes it. It belongs to the screen it was opened on:
// it stays there, under any screen pushed later, and goes with that screen.
class BottomSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)

public:
    // Opens `content` (taken over) as a sheet `heightFraction` of the window height tall, full width, over the
    // screen that holds `from` (or, when `from` is in no screen, over the top screen of its interface). Returns
    // at once; the sheet is deleted when it closes.
    static BottomSheet* open(QWidget* from, QWidget* content, qreal heightFraction);
    // The sheet open on `screen`, or nullptr.
    static BottomSheet* openOn(const QWidget* screen);

    QWidget* content() const { return m_content; }
    // Closes the sheet (sliding it down) and deletes it.
    void dismiss();
    bool isDismissing() const { return m_dismissing; }

    // How long the sheet takes to slide; zero draws it in place at once.
    static void setAnimationDuration(int milliseconds);

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BottomSheet(QWidget* screen, QWidget* content, qreal heightFraction);

    QRect restingGeometry() const;
    void slideTo(const QRect& target, bool thenDelete);
    void finishDismiss();

    QWidget* m_panel;
    QWidget* m_content;
    qreal m_heightFraction;
    QPropertyAnimation* m_animation;
    bool m_dismissing = false;
    bool m_dragging = false;
    int m_dragStartY = 0;
    int m_panelStartY = 0;
};
