#include "desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::canOpen(const QUrl& url) const {
    return url.isValid() && !url.scheme().isEmpty();
}

bool DesktopUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
