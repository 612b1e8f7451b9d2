#pragma once

#include "common/screen.h"

#include <QList>

class MyStep;
class QLabel;
class QPushButton;
class QToolButton;

// The first screen and the bottom of the navigation stack: the six steps of the wizard, Start (a new pass
// through the wizard) and the gear button to the settings.
class MyHome final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyHome)

public:
    explicit MyHome(QWidget* parent = nullptr);
    ~MyHome() override;

    // The running application's version, "" until it has been read; handed to the settings screen.
    QString appVersion() const { return m_appVersion; }
    void setAppVersion(const QString& version);

protected:
    void retranslate() override;

private:
    void start();
    void openSettings();
    // Starts the work that follows the creation of the screen without waiting for it.
    void startAfterCreation();

    QString m_appVersion;
    QToolButton* m_settingsButton;
    QLabel* m_heading;
    QList<MyStep*> m_steps;
    QPushButton* m_startButton;
};
