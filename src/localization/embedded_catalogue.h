#pragma once

#include "localization/language.h"

class QTranslator;

// The compiled catalogue of one language, embedded in the program as :/i18n/plivra_<code>.qm ("ca", "en",
// "es"). Loaded once per language and kept for the life of the program, so that catalogue objects stay cheap
// to make. A missing catalogue is a fault of the build and aborts.
const QTranslator& embeddedCatalogue(Language language);
