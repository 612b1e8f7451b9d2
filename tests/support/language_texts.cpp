#include "language_texts.h"

#include <QHash>
#include <QLocale>

#include <memory>

const AppLocalizations& textsIn(const QString& languageCode) {
    // Loaded once per language and kept for the whole run, so that references stay valid.
    static QHash<QString, std::shared_ptr<const AppLocalizations>> loaded;
    std::shared_ptr<const AppLocalizations>& texts = loaded[languageCode];
    if (!texts)
        texts = AppLocalizations::delegate.load(QLocale(languageCode));
    return *texts;
}
