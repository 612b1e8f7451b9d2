#pragma once

#include <QSize>

#include <functional>

class QWidget;

// The size of the window that shows `widget`: the "screen size" that the page paddings and the shared
// controls take their fractions of.
QSize windowSizeOf(const QWidget* widget);

// Calls `apply` with windowSizeOf(widget) whenever it may have changed: when the widget is shown (also after
// it moved into another window, as a pushed screen does) and each time its window is resized. Stops when
// `widget` is destroyed.
void followWindowSize(QWidget* widget, std::function<void(QSize)> apply);
