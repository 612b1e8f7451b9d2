#pragma once

#include <QStringView>

class QTranslator;

// The compiled catalogue of one language ("ca", "en", "es"), embedded in the program as
// :/i18n/plivra_<language>.qm. Loaded once per language and kept for the life of the program, so that
// catalogue objects stay cheap to make. A missing catalogue is a fault of the build and aborts.
const QTranslator& embeddedCatalogue(QStringView languageCode);
