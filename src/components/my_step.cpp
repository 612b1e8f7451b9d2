#include "my_step.h"

#include "common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {
constexpr int numberSize = 30;
constexpr int circlePadding = 15;

// The number centred on a filled circle that leaves `circlePadding` around the text on every side.
class NumberCircle final : public QWidget {
public:
    NumberCircle(int number, QWidget* parent)
        : QWidget(parent)
        , m_text(QString::number(number)) {
        setObjectName(u"stepNumber"_s);
        setFont(AppTheme::font(numberSize));
        setAccessibleName(m_text);
        const QFontMetrics metrics(font());
        const int side = qMax(metrics.horizontalAdvance(m_text), metrics.height()) + 2 * circlePadding;
        setFixedSize(side, side);
    }

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::stepBlue());
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};
} // namespace

MyStep::MyStep(int number, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_number(number)
    , m_label(new QLabel(label, this)) {
    setObjectName(u"step%1"_s.arg(number));
    m_label->setObjectName(u"stepLabel"_s);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(AppTheme::font(23));
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // After the size policy, which would otherwise drop the height-for-width that wrapping needs.
    m_label->setWordWrap(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new NumberCircle(number, this), 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
}

QString MyStep::label() const {
    return m_label->text();
}

void MyStep::setLabel(const QString& label) {
    m_label->setText(label);
}
