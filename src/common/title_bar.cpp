#include "title_bar.h"

#include "accessible_kind.h"
#include "catalogue.h"
#include "icons.h"
#include "localization/app_localizations.h"
#include "text_label.h"
#include "theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
constexpr int iconSize = 24;

QToolButton* makeIconButton(QWidget* parent, const QString& objectName, char16_t glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(MaterialIcons::icon(glyph, AppTheme::onPrimary(), iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
} // namespace

TitleBar::TitleBar(QWidget* parent)
    : QWidget(parent)
    , m_back(makeIconButton(this, u"backButton"_s, MaterialIcon::arrowBack))
    , m_title(new QLabel(this))
    , m_actions(new QHBoxLayout) {
    setObjectName(u"titleBar"_s);
    setFixedHeight(AppTheme::titleBarHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_title->setObjectName(u"titleText"_s);
    // Announced as the screen's heading when a screen comes up and the focus goes to it (focusTitle()).
    setAccessibleKind(m_title, AccessibleKind::heading);
    m_title->setFont(AppTheme::titleLarge());
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, AppTheme::onPrimary());
    m_title->setPalette(titlePalette);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(4);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(16);
    layout->addWidget(m_back);
    layout->addWidget(m_title, 1);
    layout->addLayout(m_actions);

    connect(m_back, &QToolButton::clicked, this, &TitleBar::backRequested);
    setTitleCentered(false);
    retranslate();
}

void TitleBar::setTitle(const QString& title) {
    m_title->setText(title);
    m_title->setToolTip(plainToolTip(title));
    setAccessibleName(title);
}

void TitleBar::focusTitle() {
    m_title->setFocus(Qt::OtherFocusReason);
}

QString TitleBar::title() const {
    return m_title->text();
}

void TitleBar::setTitleCentered(bool centered) {
    m_centered = centered;
    m_title->setAlignment(Qt::AlignVCenter | (centered ? Qt::AlignHCenter : Qt::AlignLeft));
    // Without a back arrow the title starts where the arrow would have stood, as a Material app bar does.
    layout()->setContentsMargins(m_back->isHidden() ? 16 : 8, 0, 8, 0);
}

void TitleBar::setBackArrowVisible(bool visible) {
    m_back->setVisible(visible);
    setTitleCentered(m_centered);
}

bool TitleBar::isBackArrowVisible() const {
    return !m_back->isHidden();
}

QToolButton* TitleBar::addAction(const QString& objectName, char16_t glyph) {
    QToolButton* button = makeIconButton(this, objectName, glyph);
    m_actions->addWidget(button);
    return button;
}

void TitleBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::primary());
}

void TitleBar::retranslate() {
    const AppLocalizations* texts = catalogueAt(this);
    if (!texts)
        return;
    const QString back = texts->globalBack();
    m_back->setToolTip(back);
    m_back->setAccessibleName(back);
}
