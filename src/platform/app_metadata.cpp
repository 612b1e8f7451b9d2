#include "app_metadata.h"

#include "build_settings.h"

QString BuildAppMetadata::version() const {
    const QString full = QString::fromUtf8(BuildSettings::appVersion);
    return full.section(QLatin1Char('+'), 0, 0);
}
