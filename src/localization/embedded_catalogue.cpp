#include "localization/embedded_catalogue.h"

#include <QString>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> loadEmbeddedCatalogue(QStringView languageCode) {
    const QString path = u":/i18n/plivra_" % languageCode % u".qm";
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path)) {
        qFatal("The embedded text catalogue %s is missing: the program must link the resources of plivra_shared_ui",
               qUtf8Printable(path));
    }
    return translator;
}

} // namespace

const QTranslator& embeddedCatalogue(QStringView languageCode) {
    // One static per language: initialized on first use, thread-safe, and read-only afterwards.
    if (languageCode == u"ca") {
        static const std::unique_ptr<QTranslator> catalan = loadEmbeddedCatalogue(u"ca");
        return *catalan;
    }
    if (languageCode == u"es") {
        static const std::unique_ptr<QTranslator> spanish = loadEmbeddedCatalogue(u"es");
        return *spanish;
    }
    if (languageCode == u"en") {
        static const std::unique_ptr<QTranslator> english = loadEmbeddedCatalogue(u"en");
        return *english;
    }
    qFatal("No text catalogue is embedded for the language \"%s\"", qUtf8Printable(languageCode.toString()));
}
