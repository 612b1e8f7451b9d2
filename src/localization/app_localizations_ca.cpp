#include "localization/app_localizations.h"

#include "localization/embedded_catalogue.h"

// Catalan texts. Loading the catalogue here makes the object complete once constructed.
AppLocalizationsCa::AppLocalizationsCa() {
    embeddedCatalogue(Language::Catalan);
}

QString AppLocalizationsCa::languageCode() const {
    return languageInfo(Language::Catalan).code.toString();
}

const QTranslator& AppLocalizationsCa::translator() const {
    return embeddedCatalogue(Language::Catalan);
}
