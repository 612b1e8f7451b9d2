#include "localization/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations() {
    uninstall();
}

bool ToolkitTranslations::install(const QString& languageCode) {
    uninstall();
    // Qt's own texts are written in English; its English catalogue holds no message and does not even load.
    if (languageCode == u"en") {
        m_language = languageCode;
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(u"qtbase_" % languageCode, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    m_translator = std::move(translator);
    m_language = languageCode;
    return true;
}

QString ToolkitTranslations::installedLanguage() const {
    return m_language;
}

void ToolkitTranslations::uninstall() {
    if (m_translator && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
    m_language.clear();
}
