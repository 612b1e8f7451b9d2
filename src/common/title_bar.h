#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The indigo bar at the top of every screen: an optional back arrow, the title, and icon buttons at the
// right end. The back arrow asks the navigator to go back; the screen gives the title and the buttons.
class TitleBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleBar)

public:
    explicit TitleBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Puts the keyboard focus on the title, so that a screen reader announces the screen by its heading; the
    // next Tab goes on to the controls.
    void focusTitle();
    void setTitleCentered(bool centered);

    void setBackArrowVisible(bool visible);
    bool isBackArrowVisible() const;
    QToolButton* backButton() const { return m_back; }

    // A white icon button at the right end, after the ones added before. The caller connects its clicked()
    // signal and gives its tooltip and accessible name (in the screen's retranslate()).
    QToolButton* addAction(const QString& objectName, char16_t glyph);

signals:
    void backRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_actions;
    bool m_centered = false;
};
