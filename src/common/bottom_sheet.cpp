#include "bottom_sheet.h"

#include "navigator.h"
#include "screen.h"
#include "window_size.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {
int& animationDuration() {
    static int duration = 200;
    return duration;
}

// The screen that holds `widget`, else the top screen of its interface.
QWidget* hostScreenOf(QWidget* widget) {
    for (QWidget* current = widget; current; current = current->parentWidget()) {
        if (qobject_cast<Screen*>(current))
            return current;
    }
    Navigator* navigator = Navigator::of(widget);
    return navigator ? navigator->topScreen() : nullptr;
}
} // namespace

BottomSheet* BottomSheet::open(QWidget* from, QWidget* content, qreal heightFraction) {
    QWidget* screen = hostScreenOf(from);
    if (!screen) {
        qWarning("BottomSheet: %s is not inside a screen; nothing opened", qUtf8Printable(from->objectName()));
        content->deleteLater();
        return nullptr;
    }
    auto* sheet = new BottomSheet(screen, content, heightFraction);
    sheet->show();
    sheet->raise();
    sheet->setFocus(Qt::PopupFocusReason);
    QRect start = sheet->restingGeometry();
    start.moveTop(sheet->height());
    sheet->m_panel->setGeometry(start);
    sheet->slideTo(sheet->restingGeometry(), false);
    return sheet;
}

BottomSheet* BottomSheet::openOn(const QWidget* screen) {
    if (!screen)
        return nullptr;
    const QList<BottomSheet*> sheets = screen->findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly);
    for (BottomSheet* sheet : sheets) {
        if (!sheet->m_dismissing)
            return sheet;
    }
    return nullptr;
}

BottomSheet::BottomSheet(QWidget* screen, QWidget* content, qreal heightFraction)
    : QWidget(screen)
    , m_panel(new QWidget(this))
    , m_content(content)
    , m_heightFraction(heightFraction)
    , m_animation(new QPropertyAnimation(m_panel, "geometry", this)) {
    setObjectName(QStringLiteral("bottomSheet"));
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(screen->rect());
    screen->installEventFilter(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    followWindowSize(this, [this](QSize) {
        if (!m_dismissing && m_animation->state() != QAbstractAnimation::Running)
            m_panel->setGeometry(restingGeometry());
    });
}

void BottomSheet::setAnimationDuration(int milliseconds) {
    animationDuration() = milliseconds;
}

void BottomSheet::dismiss() {
    if (m_dismissing)
        return;
    m_dismissing = true;
    QRect gone = m_panel->geometry();
    gone.moveTop(height());
    slideTo(gone, true);
}

QRect BottomSheet::restingGeometry() const {
    const int panelHeight = qMin(height(), qRound(windowSizeOf(this).height() * m_heightFraction));
    return QRect(0, height() - panelHeight, width(), panelHeight);
}

void BottomSheet::slideTo(const QRect& target, bool thenDelete) {
    m_animation->stop();
    disconnect(m_animation, &QPropertyAnimation::finished, this, nullptr);
    if (animationDuration() <= 0) {
        m_panel->setGeometry(target);
        if (thenDelete)
            finishDismiss();
        return;
    }
    if (thenDelete)
        connect(m_animation, &QPropertyAnimation::finished, this, &BottomSheet::finishDismiss);
    m_animation->setDuration(animationDuration());
    m_animation->setStartValue(m_panel->geometry());
    m_animation->setEndValue(target);
    m_animation->start();
}

void BottomSheet::finishDismiss() {
    hide();
    emit dismissed();
    deleteLater();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (!m_dismissing) {
            m_animation->stop();
            m_panel->setGeometry(restingGeometry());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    // The barrier: the screen behind shows through, dimmed, and takes no clicks.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    if (m_dismissing)
        return;
    const QPoint at = event->position().toPoint();
    if (!m_panel->geometry().contains(at)) {
        dismiss();
        return;
    }
    m_dragging = true;
    m_dragStartY = at.y();
    m_panelStartY = m_panel->y();
    m_animation->stop();
}

void BottomSheet::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const int down = qMax(0, qRound(event->position().y()) - m_dragStartY);
    m_panel->move(0, m_panelStartY + down);
}

void BottomSheet::mouseReleaseEvent(QMouseEvent*) {
    if (!m_dragging)
        return;
    m_dragging = false;
    const QRect resting = restingGeometry();
    if (m_panel->y() - resting.y() > resting.height() / 3)
        dismiss();
    else
        slideTo(resting, false);
}
