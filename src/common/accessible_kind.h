#pragma once

class QWidget;

// What a widget is to a screen reader where Qt's own interface says something else: a screen's title is a
// heading (Qt calls every label a label); an icon-font glyph is a picture with no name (Qt would give its
// private-use character as the name); a message bar is an alert. The widget's accessible name, when set,
// is its name; a heading or an alert that is a label is otherwise named by its text.
enum class AccessibleKind { heading, glyph, alert };

// Call before anything asks for the widget's accessible interface (right after making it).
void setAccessibleKind(QWidget* widget, AccessibleKind kind);

// Tells screen readers that an alert has just been shown: they read it out wherever the focus is.
void announceAlert(QWidget* alert);
