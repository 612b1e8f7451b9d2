#include "localization/app_localizations.h"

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

} // namespace

const AppLocalizationsDelegate AppLocalizations::delegate;

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale) {
    const QString language = QLocale::languageToCode(locale.language());
    if (language == u"ca")
        return std::make_unique<AppLocalizationsCa>();
    if (language == u"en")
        return std::make_unique<AppLocalizationsEn>();
    if (language == u"es")
        return std::make_unique<AppLocalizationsEs>();
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". The interface speaks "
                       "only \"ca\", \"en\" and \"es\"; ask isSupported() before loading.")
            .arg(localeText(locale))
            .toStdString());
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const {
    const QString language = QLocale::languageToCode(locale.language());
    return language == u"ca" || language == u"en" || language == u"es";
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale& locale) const {
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate& /*old*/) const {
    return false;
}
