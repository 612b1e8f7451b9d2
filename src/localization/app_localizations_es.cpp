#include "localization/app_localizations.h"

#include "localization/embedded_catalogue.h"

// Spanish texts. Loading the catalogue here makes the object complete once constructed.
AppLocalizationsEs::AppLocalizationsEs() {
    embeddedCatalogue(u"es");
}

QString AppLocalizationsEs::languageCode() const {
    return QStringLiteral("es");
}

const QTranslator& AppLocalizationsEs::translator() const {
    return embeddedCatalogue(u"es");
}
