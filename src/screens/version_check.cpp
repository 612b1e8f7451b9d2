#include "version_check.h"

#include "build_settings.h"
#include "os_identity.h"
#include "platform_services.h"

#include <QUrl>

UpdateTarget updateTargetFor(const OsIdentity& system) {
    const QString website = QString::fromUtf8(BuildSettings::websiteUrl);
    if (system.isLinux())
        return {QStringLiteral("linux"), website};
    if (system.isAndroid())
        return {QStringLiteral("android"), QString::fromUtf8(BuildSettings::storeUrl)};
    return {QStringLiteral("windows"), website};
}

void launchAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const std::shared_ptr<UrlOpener> opener = platformServices().urlOpener;
    // Whether the system can open the address is its opener's own answer: no handler for the scheme, or one
    // that would not start, is a refusal like an address that is not well formed.
    if (!opener || !url.isValid() || url.scheme().isEmpty() || !opener->open(url))
        qWarning("%s", qUtf8Printable(QStringLiteral("Could not launch ") + address));
}
