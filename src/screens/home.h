#pragma once

#include "common/screen.h"

#include <QList>

#include <functional>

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

    // The update check. The version read finishes on a later turn of the event loop; the check asks the
    // backend for the version published for this system and, when it differs from the running one, offers
    // the update. Every failure ends the check without a trace.
    void _getVersion();
    void _checkVersion();
    void _showVersionDialog(const QString& target, const QString& publishedVersion);
    static void _launchURL(const QString& address);
    // Runs `next` once the version has been read; never when the read failed.
    void whenVersionRead(std::function<void()> next);

    enum class VersionRead { Pending, Done, Failed };
    VersionRead m_versionRead = VersionRead::Pending;
    std::function<void()> m_afterVersionRead;

    QString m_appVersion;
    QToolButton* m_settingsButton;
    QLabel* m_heading;
    QList<MyStep*> m_steps;
    QPushButton* m_startButton;
};
