#include "shown_text.h"

#include <QLabel>
#include <QTextDocument>

using namespace Qt::StringLiterals;

QStringList markupLikeNames() {
    return {u"<b>bold<b>.jpg"_s, u"<img src=\"x\">a<c.jpg"_s};
}

namespace {
QString asShown(const QString& text, bool rich) {
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}
} // namespace

QString shownText(const QLabel* label) {
    const Qt::TextFormat format = label->textFormat();
    return asShown(label->text(),
                   format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text())));
}

QString shownToolTip(const QString& toolTip) {
    return asShown(toolTip, Qt::mightBeRichText(toolTip));
}
