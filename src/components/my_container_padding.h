#pragma once

class QWidget;

// `content` (taken over) inside a page padding of 5 % of the window width on the left and right and 3 % of
// the window height at the top and bottom, following the window's size. The padding widget is named
// "containerPadding".
QWidget* myContainerPadding(QWidget* content, QWidget* context);

#include <Qt>

class QScrollArea;
class QString;

// `page` (taken over) inside myContainerPadding, in a frameless area that scrolls vertically when the window is
// too small for it, and sideways only as `horizontal` allows. The area is named `objectName`.
QScrollArea* myScrollablePage(QWidget* page, QWidget* context, const QString& objectName,
                              Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff);
