#pragma once

#include <QLocale>
#include <QStringList>

#include <optional>

// The codes of the languages of the interface, in order of preference; the first one is the fallback.
const QStringList& supportedLanguageCodes();

// The language of the interface: `chosen` when set; otherwise the first of the system's preferred languages
// (as QLocale::uiLanguages() lists them, "de-DE", "es_ES", "en") whose language code is supported, region and
// script ignored; otherwise the first supported language. The answer is a locale of the language code alone.
QLocale resolveLanguage(const std::optional<QLocale>& chosen, const QStringList& systemPreferred);

// The system's preferred languages, most preferred first.
QStringList systemPreferredLanguages();
