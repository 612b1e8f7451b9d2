#include "localization/app_localizations.h"

#include "localization/embedded_catalogue.h"

// English texts. Loading the catalogue here makes the object complete once constructed.
AppLocalizationsEn::AppLocalizationsEn() {
    embeddedCatalogue(u"en");
}

QString AppLocalizationsEn::languageCode() const {
    return QStringLiteral("en");
}

const QTranslator& AppLocalizationsEn::translator() const {
    return embeddedCatalogue(u"en");
}
