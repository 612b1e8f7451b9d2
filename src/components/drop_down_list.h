#pragma once

#include <QComboBox>

// The interface's drop-down list: a QComboBox whose open list is drawn by the theme and keeps Escape to itself.
// - Its rows are drawn by a styled item delegate, so the theme's rules for a list's rows (the highlighted one in
//   the primary colour with white text) apply; the combo box's own menu-like delegate would draw them through
//   the combo box's style sheet, which has no such rules (white on white).
// - Escape in the open list closes the list only. Qt 6.4's list closes on the key's shortcut check without
//   claiming the key, which then also reaches the window's shortcuts (the screen's "back").
class DropDownList : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropDownList)

public:
    explicit DropDownList(QWidget* parent = nullptr);
    ~DropDownList() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
