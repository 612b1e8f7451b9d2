#include "localization/app_localizations.h"

#include "localization/embedded_catalogue.h"

// English texts. Loading the catalogue here makes the object complete once constructed.
AppLocalizationsEn::AppLocalizationsEn() {
    embeddedCatalogue(Language::English);
}

QString AppLocalizationsEn::languageCode() const {
    return languageInfo(Language::English).code.toString();
}

const QTranslator& AppLocalizationsEn::translator() const {
    return embeddedCatalogue(Language::English);
}
