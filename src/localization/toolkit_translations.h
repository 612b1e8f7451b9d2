#pragma once

#include <QString>

#include <memory>

class QTranslator;

// Qt's own texts (standard buttons, text-editing menus, ...) in the language of the interface: loads
// qtbase_<language>.qm from Qt's translations folder and installs it on the application in place of the one
// this object installed before.
class ToolkitTranslations final {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Installs Qt's catalogue for `languageCode` ("ca", "en", "es"). When it cannot be loaded, the previous one is
    // removed all the same (Qt then speaks its built-in English rather than the language left behind) and the
    // answer is false. Needs a QCoreApplication.
    bool install(const QString& languageCode);

    // The language of the catalogue installed now, or empty.
    QString installedLanguage() const;

private:
    void uninstall();

    std::unique_ptr<QTranslator> m_translator;
    QString m_language;
};
