#pragma once

#include <QPushButton>

class QAbstractButton;
class QBoxLayout;
class QLabel;

// A large choice button of the wizard: an icon beside or above a label in the large display style, on the
// primary colour with corners of radius 10. The label wraps, and the button asks for the height its label needs
// at the width it gets. Enter and Space press it.
class BigButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BigButton)

public:
    enum class Arrangement { IconAbove, IconBeside };

    BigButton(char16_t glyph, int iconSize, Arrangement arrangement, QWidget* parent = nullptr);

    // The label; also the button's accessible name.
    void setLabel(const QString& label);
    QString label() const;
    QLabel* labelWidget() const { return m_label; }
    QLabel* iconWidget() const { return m_icon; }

    // Inner margins around the icon and the label.
    void setInnerMargins(int horizontal, int vertical);
    // Space between the icon and the label.
    void setGap(int gap);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    QBoxLayout* m_layout;
    QLabel* m_icon;
    QLabel* m_label;
};

// Lets Enter and Return press `button` as Space does (check boxes and tool buttons only answer Space).
void pressOnEnter(QAbstractButton* button);

// A horizontal line `thickness` high in the divider colour.
QWidget* makeDivider(int thickness, QWidget* parent = nullptr);
