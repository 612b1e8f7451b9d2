#include "rounded_panel.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The outline of a rectangle whose top corners are rounded and whose bottom corners are square.
QPainterPath topRoundedShape(const QRectF& area, qreal radius) {
    QPainterPath shape;
    shape.moveTo(area.bottomLeft());
    shape.lineTo(area.left(), area.top() + radius);
    shape.quadTo(area.topLeft(), QPointF(area.left() + radius, area.top()));
    shape.lineTo(area.right() - radius, area.top());
    shape.quadTo(area.topRight(), QPointF(area.right(), area.top() + radius));
    shape.lineTo(area.bottomRight());
    shape.closeSubpath();
    return shape;
}
} // namespace

RoundedPanel::RoundedPanel(const Look& look, QWidget* parent)
    : QWidget(parent)
    , m_look(look) {}

RoundedPanel::~RoundedPanel() = default;

QMargins RoundedPanel::shadowMargins() const {
    const int depth = m_look.shadowDepth;
    return QMargins(depth, depth / 2, depth, depth * 3 / 2);
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = m_look.radius;
    if (m_look.corners == Corners::Top) {
        painter.fillPath(topRoundedShape(rect(), radius), m_look.color);
        return;
    }
    const int depth = m_look.shadowDepth;
    const QRectF surface = QRectF(rect()).adjusted(depth, depth / 2.0, -depth, -depth * 1.5);
    // Rings of growing size and fading darkness make the shadow, a little lower than the surface.
    for (int ring = depth; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, 5 + 2 * (depth - ring)));
        const QRectF shade = surface.adjusted(-ring, -ring / 2.0, ring, ring * 1.5);
        painter.drawRoundedRect(shade, radius + ring, radius + ring);
    }
    painter.setBrush(m_look.color);
    painter.drawRoundedRect(surface, radius, radius);
}
