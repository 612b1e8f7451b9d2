#pragma once

class QObject;
class QWidget;

// The top-level window of the first widget among `context` and its parents, or null when none is a widget.
// The folder choosers attach themselves to it.
QWidget* windowOfContext(QObject* context);
