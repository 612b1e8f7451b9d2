#pragma once

#include <QObject>

class QApplication;

// Return and Enter press the focused button, as on the desktops this runs on: Qt's own push buttons answer
// them only in dialogs (or when auto-default), tool buttons and check boxes only answer Space. Installed once
// on the application; dialogs keep their own handling (Return goes to their default button).
class EnterPressesButtons final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnterPressesButtons)

public:
    static void install(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
