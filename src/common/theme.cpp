#include "theme.h"

#include "enter_presses_buttons.h"
#include "icons.h"

#include <QApplication>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

const AppTheme& AppTheme::instance() {
    static const AppTheme theme;
    return theme;
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight) {
    QFont result = QApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QString styleSheetColor(const QColor& color) {
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

AppTheme::AppTheme() {
    m_palette.setColor(QPalette::Window, background());
    m_palette.setColor(QPalette::WindowText, textPrimary());
    m_palette.setColor(QPalette::Base, surface());
    m_palette.setColor(QPalette::AlternateBase, primaryPale());
    m_palette.setColor(QPalette::Text, textPrimary());
    m_palette.setColor(QPalette::PlaceholderText, textSecondary());
    m_palette.setColor(QPalette::Button, surface());
    m_palette.setColor(QPalette::ButtonText, textPrimary());
    m_palette.setColor(QPalette::Highlight, primary());
    m_palette.setColor(QPalette::HighlightedText, onPrimary());
    m_palette.setColor(QPalette::Link, primary());
    m_palette.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    m_palette.setColor(QPalette::ToolTipText, Qt::white);
    // The bevels, bright text and visited links too: none of the desktop's colours shows through.
    m_palette.setColor(QPalette::Light, Qt::white);
    m_palette.setColor(QPalette::Midlight, primaryPale());
    m_palette.setColor(QPalette::Mid, divider());
    m_palette.setColor(QPalette::Dark, textSecondary());
    m_palette.setColor(QPalette::Shadow, textPrimary());
    m_palette.setColor(QPalette::BrightText, Qt::white);
    m_palette.setColor(QPalette::LinkVisited, primaryDark());
    // The window looks the same behind a dialog or another window as in front: the inactive colours are
    // the active ones, whatever the desktop's theme gives for an inactive window.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        if (colorRole != QPalette::NoRole)
            m_palette.setBrush(QPalette::Inactive, colorRole, m_palette.brush(QPalette::Active, colorRole));
    }
    m_palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText());
    m_palette.setColor(QPalette::Disabled, QPalette::Text, disabledText());
    m_palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText());

    // Raised buttons in the primary colour with white text; flat (text) buttons in the primary colour on
    // nothing; the title bar's icon buttons white on indigo. Every control that takes the keyboard focus
    // shows a ring: the buttons keep a transparent border of the ring's width, so that the ring does not
    // move anything, and draw no focus frame of the base style's inside it (a second box around the label). The lists
    // and scroll bars are drawn in the theme so that every state stays readable. Fonts are left to the widgets, so that
    // setFont() keeps working everywhere.
    m_styleSheet = uR"(
QPushButton {
    background-color: %1;
    color: %2;
    border: 3px solid transparent;
    outline: none;
    border-radius: 4px;
    padding: 5px 13px;
    min-height: 20px;
}
QPushButton:hover { background-color: %3; }
QPushButton:pressed { background-color: %4; }
QPushButton:focus { border-color: %8; }
QPushButton:disabled { background-color: %5; color: %6; }
QPushButton[flat="true"] { background-color: transparent; color: %1; }
QPushButton[flat="true"]:hover { background-color: %7; }
QPushButton[flat="true"]:disabled { color: %6; }
QToolButton { border: 2px solid transparent; border-radius: 4px; padding: 2px; }
QToolButton:hover { background-color: %7; }
QToolButton:focus { border-color: %8; }
TitleBar QToolButton {
    background-color: transparent;
    border: 2px solid transparent;
    border-radius: 20px;
    padding: 6px;
}
TitleBar QToolButton:hover { background-color: rgba(255, 255, 255, 40); }
TitleBar QToolButton:pressed { background-color: rgba(255, 255, 255, 80); }
TitleBar QToolButton:focus { border-color: %2; background-color: rgba(255, 255, 255, 40); }
QCheckBox { spacing: 8px; border: 2px solid transparent; border-radius: 4px; padding: 2px; }
QCheckBox:focus { border-color: %8; }
QComboBox QAbstractItemView {
    background-color: %9;
    color: %10;
    border: 1px solid %11;
    selection-background-color: %1;
    selection-color: %2;
    outline: none;
}
QComboBox QAbstractItemView::item { min-height: 28px; padding: 0px 8px; border: none; color: %10; }
QComboBox QAbstractItemView::item:hover { background-color: %7; color: %10; }
QComboBox QAbstractItemView::item:selected { background-color: %1; color: %2; }
QScrollBar:vertical { background: %12; width: 12px; margin: 0px; }
QScrollBar:horizontal { background: %12; height: 12px; margin: 0px; }
QScrollBar::handle { background: %13; border-radius: 4px; border: 2px solid %12; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %1; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QToolTip { color: white; background-color: #616161; border: none; padding: 4px; }
)"_s.arg(styleSheetColor(primary()), styleSheetColor(onPrimary()), styleSheetColor(QColor(0x4A, 0x5C, 0xC0)),
         styleSheetColor(primaryDark()), styleSheetColor(disabledBackground()), styleSheetColor(disabledText()),
         styleSheetColor(primaryPale()), styleSheetColor(focusRing()), styleSheetColor(surface()))
                       .arg(styleSheetColor(textPrimary()), styleSheetColor(divider()), styleSheetColor(divider()),
                            styleSheetColor(textSecondary()));
}

void applyAppTheme(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(u"Fusion"_s))
        QApplication::setStyle(fusion);
    QFont base = QApplication::font();
    base.setPixelSize(14);
    QApplication::setFont(base);
    const AppTheme& theme = AppTheme::instance();
    QApplication::setPalette(theme.palette());
    MaterialIcons::registerFont();
    // The desktop's key convention goes with its look: Return presses the focused button.
    EnterPressesButtons::install(app);
}
