#pragma once

class QWidget;

// `content` (taken over) inside a page padding of 5 % of the window width on the left and right and 3 % of
// the window height at the top and bottom, following the window's size. The padding widget is named
// "containerPadding".
QWidget* myContainerPadding(QWidget* content, QWidget* context);
