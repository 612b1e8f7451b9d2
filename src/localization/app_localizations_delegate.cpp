#include "localization/app_localizations.h"

#include "localization/language.h"

#include <QLocale>

namespace {

// The locale as language code, then script and country codes where present, each after "_" ("pt_BR",
// "sr_Latn_RS"). A script is named only when it is not the one the language and country imply.
QString localeText(const QLocale& locale) {
    QString text = QLocale::languageToCode(locale.language());
    const QLocale impliedScript(locale.language(), locale.territory());
    if (locale.script() != QLocale::AnyScript && locale.script() != impliedScript.script())
        text += u'_' + QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        text += u'_' + QLocale::territoryToCode(locale.territory());
    return text;
}

// The codes of the supported languages for a message: "\"ca\", \"en\" and \"es\"".
QString spokenCodes() {
    QString text;
    const auto& languages = supportedLanguages();
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (i > 0)
            text += i + 1 == languages.size() ? u" and " : u", ";
        text += u'"' + languages[i].code.toString() + u'"';
    }
    return text;
}

} // namespace

const AppLocalizationsDelegate AppLocalizations::delegate;

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale) {
    if (const std::optional<Language> language = languageOfCode(QLocale::languageToCode(locale.language())))
        return languageInfo(*language).makeCatalogue();
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". The interface speaks "
                       "only %2; ask isSupported() before loading.")
            .arg(localeText(locale), spokenCodes())
            .toStdString());
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const {
    return languageOfCode(QLocale::languageToCode(locale.language())).has_value();
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale& locale) const {
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate& /*old*/) const {
    return false;
}
