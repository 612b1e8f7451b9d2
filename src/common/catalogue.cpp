#include "catalogue.h"

#include "localization/localization_scope.h"

const AppLocalizations* catalogueAt(const QWidget* widget) {
    const LocalizationScope* scope = LocalizationScope::find(widget);
    return scope ? scope->catalogue() : nullptr;
}
