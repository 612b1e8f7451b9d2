#include "wizard_controls.h"

#include "common/icons.h"
#include "common/theme.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
// Turns Enter and Return on the watched button into a click.
class EnterPresses final : public QObject {
public:
    explicit EnterPresses(QAbstractButton* button)
        : QObject(button) {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
};
} // namespace

BigButton::BigButton(char16_t glyph, int iconSize, Arrangement arrangement, QWidget* parent)
    : QPushButton(parent)
    , m_layout(new QBoxLayout(arrangement == Arrangement::IconAbove ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight,
                              this))
    , m_icon(MaterialIcons::label(glyph, iconSize, AppTheme::displayLargeColor(), this))
    , m_label(new QLabel(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Outside dialogs a push button only answers Space; the wizard's buttons answer Enter as well.
    setAutoDefault(true);
    setStyleSheet(uR"(
BigButton { border-radius: 10px; padding: 0px; border: 3px solid transparent; }
BigButton:focus { border: 3px solid %1; }
)"_s.arg(styleSheetColor(AppTheme::focusRing())));

    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setObjectName(u"bigButtonLabel"_s);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(AppTheme::displayLarge());
    // Below a widget with a style sheet a palette does not hold; the colour goes through the style sheet too.
    const QString onButton =
        u"color: %1; background: transparent;"_s.arg(styleSheetColor(AppTheme::displayLargeColor()));
    m_label->setStyleSheet(onButton);
    m_icon->setStyleSheet(onButton);

    const Qt::Alignment centre = Qt::AlignCenter;
    m_layout->setSpacing(8);
    if (arrangement == Arrangement::IconAbove) {
        m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_layout->addWidget(m_icon, 0, Qt::AlignHCenter);
        m_layout->addWidget(m_label);
    } else {
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_layout->addStretch(1);
        m_layout->addWidget(m_icon, 0, centre);
        m_layout->addWidget(m_label, 0, centre);
        m_layout->addStretch(1);
    }
}

void BigButton::setLabel(const QString& label) {
    m_label->setText(label);
    setAccessibleName(label);
    updateGeometry();
}

QString BigButton::label() const {
    return m_label->text();
}

void BigButton::setInnerMargins(int horizontal, int vertical) {
    m_layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    updateGeometry();
}

void BigButton::setGap(int gap) {
    m_layout->setSpacing(gap);
    updateGeometry();
}

QSize BigButton::sizeHint() const {
    return m_layout->totalSizeHint();
}

QSize BigButton::minimumSizeHint() const {
    return m_layout->totalMinimumSize();
}

bool BigButton::hasHeightForWidth() const {
    return m_layout->hasHeightForWidth();
}

int BigButton::heightForWidth(int width) const {
    return m_layout->totalHeightForWidth(width);
}

void pressOnEnter(QAbstractButton* button) {
    new EnterPresses(button);
}

QWidget* makeDivider(int thickness, QWidget* parent) {
    auto* divider = new QWidget(parent);
    divider->setObjectName(u"divider"_s);
    divider->setFixedHeight(thickness);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, AppTheme::divider());
    divider->setPalette(palette);
    return divider;
}
