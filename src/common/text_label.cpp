#include "text_label.h"

#include <QTextDocument>

using namespace Qt::StringLiterals;

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return u"<p style=\"white-space: pre-wrap;\">"_s + text.toHtmlEscaped() + u"</p>"_s;
}

QLabel* makeTextLabel(const QString& objectName, const TextLabelStyle& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font);
    if (style.color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *style.color);
        label->setPalette(palette);
    }
    if (style.alignment)
        label->setAlignment(*style.alignment);
    label->setWordWrap(style.wordWrap);
    if (style.interaction)
        label->setTextInteractionFlags(*style.interaction);
    return label;
}
