#include "screen.h"

#include "catalogue.h"
#include "navigator.h"
#include "title_bar.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

Screen::Screen(QWidget* parent)
    : QWidget(parent)
    , m_titleBar(new TitleBar(this))
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_titleBar);
    m_layout->addStretch(1);
    setAutoFillBackground(true);
    connect(m_titleBar, &TitleBar::backRequested, this, [this] {
        if (Navigator* stack = navigator())
            stack->requestBack();
    });
}

Screen::~Screen() = default;

void Screen::setTitle(const QString& title) {
    m_titleBar->setTitle(title);
}

QString Screen::title() const {
    return m_titleBar->title();
}

void Screen::setShowsBackArrow(bool shows) {
    m_titleBar->setBackArrowVisible(shows);
}

bool Screen::showsBackArrow() const {
    return m_titleBar->isBackArrowVisible();
}

void Screen::setTitleCentered(bool centered) {
    m_titleBar->setTitleCentered(centered);
}

QToolButton* Screen::addTitleAction(const QString& objectName, char16_t glyph, std::function<void()> onClicked) {
    QToolButton* action = m_titleBar->addAction(objectName, glyph);
    connect(action, &QToolButton::clicked, this, [onClicked = std::move(onClicked)] { onClicked(); });
    return action;
}

void Screen::setTitleActionText(QToolButton* action, const QString& text) {
    action->setToolTip(text);
    action->setAccessibleName(text);
}

void Screen::setContent(QWidget* content) {
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    } else {
        delete m_layout->takeAt(1); // the stretch that stood in for the content
    }
    m_content = content;
    m_layout->addWidget(content, 1);
}

bool Screen::isInInterface() const {
    const Navigator* stack = navigator();
    return stack && stack->contains(this);
}

Navigator* Screen::navigator() const {
    return Navigator::of(this);
}

void Screen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && catalogueAt(this))
        retranslate();
    QWidget::changeEvent(event);
}
