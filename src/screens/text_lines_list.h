#pragma once

#include <QListView>

#include <functional>

// A read-only list of one-line texts that may run to a hundred thousand lines: each line's text is made
// only when the view asks for it, every line has the height of the first and the width of the widest
// (measured a slice at a time on later turns of the event loop), and the list scrolls sideways to the end
// of the longest. Lines can be selected and copied: Ctrl+C copies the selected lines in list order, and a
// double click opens a line as read-only text (named `editorName`) to select part of it, a path.
class TextLinesList final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextLinesList)

public:
    using LineText = std::function<QString(qsizetype row)>;

    TextLinesList(qsizetype count, LineText lineText, const QString& editorName, QWidget* parent = nullptr);
    ~TextLinesList() override;
};
