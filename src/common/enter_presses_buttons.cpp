#include "enter_presses_buttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

void EnterPressesButtons::install(QApplication& app) {
    // One filter for the application, whatever the number of calls.
    if (app.findChild<EnterPressesButtons*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new EnterPressesButtons(&app));
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier ||
        key->isAutoRepeat())
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled() || !button->hasFocus() || qobject_cast<QDialog*>(button->window()))
        return false;
    button->click();
    return true;
}
