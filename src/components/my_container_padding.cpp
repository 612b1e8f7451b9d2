#include "my_container_padding.h"

#include "common/window_size.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

QWidget* myContainerPadding(QWidget* content, QWidget* context) {
    auto* padding = new QWidget;
    padding->setObjectName(QStringLiteral("containerPadding"));
    auto* layout = new QVBoxLayout(padding);
    layout->setSpacing(0);
    layout->addWidget(content);
    const auto apply = [layout](QSize window) {
        const int horizontal = qRound(window.width() * 0.05);
        const int vertical = qRound(window.height() * 0.03);
        layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    };
    apply(windowSizeOf(context));
    followWindowSize(padding, apply);
    return padding;
}

QScrollArea* myScrollablePage(QWidget* page, QWidget* context, const QString& objectName,
                              Qt::ScrollBarPolicy horizontal) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(horizontal);
    // Not a Tab stop of its own (a screen reader would meet an unnamed pane): Tab goes from control to
    // control and the page scrolls to show the one that takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(myContainerPadding(page, context));
    return scroll;
}
