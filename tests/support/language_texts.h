#pragma once

#include "localization/app_localizations.h"

#include <QString>

// The catalogue of `languageCode` ("en", "es", "ca"), loaded as the interface loads it. Screen tests compare
// with its texts, so that only the catalogue's own test spells out the wording.
const AppLocalizations& textsIn(const QString& languageCode);
