#pragma once

#include "common/screen.h"

class QLabel;

// The settings screen. For now only its title bar with the back arrow and the version it was given.
class MySettings final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MySettings)

public:
    explicit MySettings(const QString& appVersion, QWidget* parent = nullptr);

    QString appVersion() const { return m_appVersion; }

protected:
    void retranslate() override;

private:
    QString m_appVersion;
    QLabel* m_version;
};
