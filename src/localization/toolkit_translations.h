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

    // Installs Qt's catalogue for `languageCode` ("ca", "es"); for "en" it only removes the previous one, as Qt's
    // built-in texts are English. When a catalogue cannot be loaded, the previous one is removed all the same (Qt
    // then speaks English rather than the language left behind) and the answer is false. Needs a QCoreApplication.
    bool install(const QString& languageCode);

    // The language that Qt's texts speak through this object, or empty (nothing installed, or the last install failed).
    QString installedLanguage() const;

private:
    void uninstall();

    std::unique_ptr<QTranslator> m_translator;
    QString m_language;
};
