#include "localization/embedded_catalogue.h"

#include <QString>
#include <QTranslator>

#include <memory>
#include <mutex>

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

const QTranslator& embeddedCatalogue(Language language) {
    // One catalogue per language: loaded on first use, thread-safe, and read-only afterwards.
    static std::array<std::once_flag, languageCount> loaded;
    static std::array<std::unique_ptr<QTranslator>, languageCount> catalogues;
    const auto index = static_cast<std::size_t>(language);
    std::call_once(loaded.at(index),
                   [index, language] { catalogues[index] = loadEmbeddedCatalogue(languageInfo(language).code); });
    return *catalogues[index];
}
