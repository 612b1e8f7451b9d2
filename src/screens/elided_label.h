#pragma once

#include <QLabel>

// A label that keeps to one line and cuts its text with an ellipsis where the text does not fit: at the end
// (file names) or in the middle (paths, whose start and file name both stay readable). The whole text is its
// tooltip. It never widens what holds it: it takes the width it is given.
class ElidedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    Qt::TextElideMode elideMode() const { return m_mode; }

    // The whole text's width: where the label may have it, it shows the text whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    Qt::TextElideMode m_mode;
    QString m_fullText;
};
