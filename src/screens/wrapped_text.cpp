/*
 * Shows text at its full height without scroll bars, as a label would, while keeping it selectable
 * by mouse. A layout asks heightForWidth() how tall the text is at a given width; edits and width
 * changes call updateGeometry() so that it asks again.
 */
#include "wrapped_text.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QTextDocument>

#include <cmath>
#include <memory>

WrappedText::WrappedText(QWidget* parent)
    : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    // Drawn on the page, like a label.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("WrappedText { background: transparent; }"));
    // Ignored leaves the width to the layout, so a long path cannot widen the page through
    // sizeHint(); Minimum makes the hinted height a floor.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
}

int WrappedText::heightForWidth(int width) const {
    // Laid out on a copy, so that the shown document keeps its own width.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    const QMargins margins = contentsMargins() + viewportMargins();
    // A negative text width would turn wrapping off, so it stays at least 1: a width of 10 with
    // side margins of 6 each gives -2, hence 1.
    copy->setTextWidth(qMax(1, width - margins.left() - margins.right()));
    return static_cast<int>(std::ceil(copy->size().height())) + margins.top() + margins.bottom();
}

QSize WrappedText::sizeHint() const {
    const QMargins margins = contentsMargins() + viewportMargins();
    const int ideal = static_cast<int>(std::ceil(document()->idealWidth())) + margins.left() + margins.right();
    return QSize(ideal, heightForWidth(width() > 0 ? width() : ideal));
}

QSize WrappedText::minimumSizeHint() const {
    return QSize(fontMetrics().averageCharWidth(), fontMetrics().height());
}

void WrappedText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // A change of height alone does not alter the wrapping, so it requests no new layout pass.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}
