#pragma once

#include <QString>
#include <QStringList>

class QLabel;

// File names that Qt would take for markup if a label or a tool tip guessed the text format (a name holds no
// slash, so no closing tag): a screen that shows a name or a path must show them as they are.
QStringList markupLikeNames();

// What a label puts on screen: its text, read as rich text unless the label is set to plain text.
QString shownText(const QLabel* label);
// What a tool tip puts on screen: Qt reads it as rich text when it looks like markup.
QString shownToolTip(const QString& toolTip);
