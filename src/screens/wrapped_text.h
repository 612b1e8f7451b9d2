#pragma once

#include <QTextEdit>

// Read-only plain text that wraps where it must, inside a word if no break fits (a long path breaks after its
// separators, a long folder name anywhere), and is as tall as its lines at the width it gets. The text is kept
// as it is: a selection copies exactly what was shown. Set it with setPlainText(), read it with toPlainText().
class WrappedText final : public QTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrappedText)

public:
    explicit WrappedText(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
