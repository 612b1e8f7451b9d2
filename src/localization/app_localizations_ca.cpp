#include "localization/app_localizations.h"

#include "localization/embedded_catalogue.h"

// Catalan texts. Loading the catalogue here makes the object complete once constructed.
AppLocalizationsCa::AppLocalizationsCa() {
    embeddedCatalogue(u"ca");
}

QString AppLocalizationsCa::languageCode() const {
    return QStringLiteral("ca");
}

const QTranslator& AppLocalizationsCa::translator() const {
    return embeddedCatalogue(u"ca");
}
