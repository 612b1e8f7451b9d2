#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

// The one visual theme of the application: an indigo Material-like look made of a palette and one
// application style sheet, built once at first use. Sizes are logical pixels.
class AppTheme final {
public:
    static const AppTheme& instance();

    // Indigo family.
    static QColor primary() { return QColor(0x3F, 0x51, 0xB5); }      // indigo 500
    static QColor primaryDark() { return QColor(0x30, 0x3F, 0x9F); }  // indigo 700
    static QColor primaryLight() { return QColor(0xC5, 0xCA, 0xE9); } // indigo 100
    static QColor primaryPale() { return QColor(0xE8, 0xEA, 0xF6); }  // indigo 50
    static QColor onPrimary() { return Qt::white; }
    // The keyboard focus ring: dark enough to stand out on the page and on an indigo button alike.
    static QColor focusRing() { return QColor(0x1A, 0x23, 0x7E); } // indigo 900

    static QColor background() { return QColor(0xFA, 0xFA, 0xFA); }
    static QColor surface() { return Qt::white; }
    static QColor textPrimary() { return QColor(0x21, 0x21, 0x21); }
    static QColor textSecondary() { return QColor(0x75, 0x75, 0x75); }
    static QColor divider() { return QColor(0xE0, 0xE0, 0xE0); }
    static QColor disabledBackground() { return QColor(0xE0, 0xE0, 0xE0); }
    static QColor disabledText() { return QColor(0x9E, 0x9E, 0x9E); }

    // The blue of the numbered step circles and of the busy notice.
    static QColor stepBlue() { return QColor::fromRgba(0xFF5383FE); }
    static QColor error() { return QColor(0xD3, 0x2F, 0x2F); }   // red 700
    static QColor success() { return QColor(0x38, 0x8E, 0x3C); } // green 700
    static QColor warning() { return QColor(0xF5, 0x7C, 0x00); } // orange 700
    // The toolkit's standard message bar.
    static QColor plainBar() { return QColor(0x32, 0x32, 0x32); }

    // The default font family at `pixelSize`.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    // The large display style of the big choice buttons: size 24, medium weight, drawn in displayLargeColor().
    static QFont displayLarge() { return font(24, QFont::Medium); }
    static QColor displayLargeColor() { return Qt::white; }
    // The small headline style: size 24, regular.
    static QFont headlineSmall() { return font(24); }
    static QFont titleLarge() { return font(20, QFont::Medium); }
    static QFont body() { return font(14); }

    // Height of a screen's title bar.
    static constexpr int titleBarHeight = 56;

    const QPalette& palette() const { return m_palette; }
    const QString& styleSheet() const { return m_styleSheet; }

private:
    AppTheme();

    QPalette m_palette;
    QString m_styleSheet;
};

// The theme in use.
inline const AppTheme& appTheme() {
    return AppTheme::instance();
}

// Puts the theme on the whole application: style, palette, default font and the icon font. The style
// sheet goes on each `MyApp`.
void applyAppTheme(QApplication& app);

// "#rrggbb" (or "rgba(...)" when not opaque) for style sheets.
QString styleSheetColor(const QColor& color);
