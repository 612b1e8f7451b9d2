#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>

class AppLocalizations;

// The languages the interface speaks.
enum class Language { Catalan, English, Spanish };
inline constexpr std::size_t languageCount = 3;

// What the program knows of one language.
struct LanguageInfo {
    Language language;
    // The ISO 639-1 code ("ca"), as QLocale::languageToCode() gives it.
    QStringView code;
    // The language's own name, the same whatever the language of the interface, so that users always find
    // theirs. The Catalan one is written without its accent.
    QStringView nativeName;
    // A new catalogue of the interface's texts in this language.
    std::unique_ptr<AppLocalizations> (*makeCatalogue)();
};

// Every language, in order of preference: the first one is the fallback of the language resolution, and a
// locale is compared with the codes in this order.
const std::array<LanguageInfo, languageCount>& supportedLanguages();

const LanguageInfo& languageInfo(Language language);
// The language whose code is `code` (lower-case, without script or country), if the interface speaks it.
std::optional<Language> languageOfCode(QStringView code);
