#include "settings.h"

#include "components/my_container_padding.h"
#include "localization/app_localizations.h"

#include <QLabel>

MySettings::MySettings(const QString& appVersion, QWidget* parent)
    : Screen(parent)
    , m_appVersion(appVersion)
    , m_version(new QLabel(appVersion)) {
    setObjectName(QStringLiteral("settings"));
    m_version->setObjectName(QStringLiteral("versionText"));
    m_version->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setContent(myContainerPadding(m_version, this));
}

void MySettings::retranslate() {
    setTitle(AppLocalizations::of(this).pageSettingsTitle());
}
