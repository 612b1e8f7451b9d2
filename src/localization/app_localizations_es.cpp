#include "localization/app_localizations.h"

#include "localization/embedded_catalogue.h"

// Spanish texts. Loading the catalogue here makes the object complete once constructed.
AppLocalizationsEs::AppLocalizationsEs() {
    embeddedCatalogue(Language::Spanish);
}

QString AppLocalizationsEs::languageCode() const {
    return languageInfo(Language::Spanish).code.toString();
}

const QTranslator& AppLocalizationsEs::translator() const {
    return embeddedCatalogue(Language::Spanish);
}
