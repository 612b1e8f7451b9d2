#include "localization/language.h"

#include "localization/app_localizations.h"

#include <QtGlobal>

namespace {
template <typename Catalogue> std::unique_ptr<AppLocalizations> makeCatalogueOf() {
    return std::make_unique<Catalogue>();
}
} // namespace

const std::array<LanguageInfo, languageCount>& supportedLanguages() {
    static const std::array<LanguageInfo, languageCount> languages{{
        {Language::Catalan, u"ca", u"Catala", &makeCatalogueOf<AppLocalizationsCa>},
        {Language::English, u"en", u"English", &makeCatalogueOf<AppLocalizationsEn>},
        {Language::Spanish, u"es", u"Español", &makeCatalogueOf<AppLocalizationsEs>},
    }};
    return languages;
}

const LanguageInfo& languageInfo(Language language) {
    for (const LanguageInfo& info : supportedLanguages()) {
        if (info.language == language)
            return info;
    }
    qFatal("languageInfo: a language without an entry in the table");
}

std::optional<Language> languageOfCode(QStringView code) {
    for (const LanguageInfo& info : supportedLanguages()) {
        if (info.code == code)
            return info.language;
    }
    return std::nullopt;
}
