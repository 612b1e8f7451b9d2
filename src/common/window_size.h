#pragma once

#include <QSize>

#include <functional>

class QWidget;

// The size of the window that shows `widget`: the "screen size" that the page paddings and the shared
// controls take their fractions of.
QSize windowSizeOf(const QWidget* widget);

// The window's first size: `preferred` where the screen's `available` area (without panels and docks) holds
// it with room for the window's frame, else as much as that room allows, at any scale factor.
QSize firstWindowSize(QSize preferred, QSize available);

// Calls `apply` with windowSizeOf(widget) whenever it may have changed: when the widget is shown (also after
// it moved into another window, as a pushed screen does) and each time its window is resized. Stops when
// `widget` is destroyed.
void followWindowSize(QWidget* widget, std::function<void(QSize)> apply);
