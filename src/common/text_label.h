#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include <optional>

// How a label of plain text looks: its font, and whatever else is asked for through the setters, which chain
// (TextLabelStyle(font).withColor(grey).wrapped()). Anything not asked for keeps QLabel's default.
struct TextLabelStyle {
    explicit TextLabelStyle(const QFont& labelFont)
        : font(labelFont) {}

    // The colour of the text (the WindowText role).
    TextLabelStyle& withColor(const QColor& textColor) {
        color = textColor;
        return *this;
    }
    TextLabelStyle& withAlignment(Qt::Alignment textAlignment) {
        alignment = textAlignment;
        return *this;
    }
    TextLabelStyle& wrapped() {
        wordWrap = true;
        return *this;
    }
    TextLabelStyle& withInteraction(Qt::TextInteractionFlags flags) {
        interaction = flags;
        return *this;
    }

    QFont font;
    std::optional<QColor> color;
    std::optional<Qt::Alignment> alignment;
    bool wordWrap = false;
    std::optional<Qt::TextInteractionFlags> interaction;
};

// `text` as a tool tip that shows it verbatim. Qt reads any tool tip that looks like markup as rich text, so a
// file named "<b>a</b>.jpg" would be shown in bold; such a text is escaped, any other is left as it is.
QString plainToolTip(const QString& text);

// A label for text that is never read as markup, named `objectName`, in `style`. The screens set its text.
QLabel* makeTextLabel(const QString& objectName, const TextLabelStyle& style, QWidget* parent);
