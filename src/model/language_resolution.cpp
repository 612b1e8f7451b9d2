#include "language_resolution.h"

#include "localization/language.h"

namespace {
// "es" of "es-ES", "es_ES", "es-Latn-ES" or "es".
QString languageCodeOf(const QString& name) {
    qsizetype end = 0;
    while (end < name.size() && name.at(end) != QLatin1Char('-') && name.at(end) != QLatin1Char('_'))
        ++end;
    return name.left(end).toLower();
}
} // namespace

const QStringList& supportedLanguageCodes() {
    static const QStringList codes = [] {
        QStringList list;
        for (const LanguageInfo& info : supportedLanguages())
            list.append(info.code.toString());
        return list;
    }();
    return codes;
}

QLocale resolveLanguage(const std::optional<QLocale>& chosen, const QStringList& systemPreferred) {
    const QStringList& supported = supportedLanguageCodes();
    if (chosen) {
        // A chosen language without a catalogue falls back to the first supported one rather than to the system.
        const QString code = QLocale::languageToCode(chosen->language());
        return QLocale(supported.contains(code) ? code : supported.first());
    }
    for (const QString& name : systemPreferred) {
        const QString code = languageCodeOf(name);
        if (supported.contains(code))
            return QLocale(code);
    }
    return QLocale(supported.first());
}

QStringList systemPreferredLanguages() {
    return QLocale::system().uiLanguages();
}
