#include "localization/localization_scope.h"

#include "localization/app_localizations.h"

#include <QWidget>

LocalizationScope::LocalizationScope(QWidget* owner)
    : QObject(owner) {}

LocalizationScope::~LocalizationScope() = default;

void LocalizationScope::setCatalogue(std::unique_ptr<AppLocalizations> catalogue) {
    m_catalogue = std::move(catalogue);
    emit catalogueChanged();
}

const AppLocalizations* LocalizationScope::catalogue() const {
    return m_catalogue.get();
}

LocalizationScope* LocalizationScope::find(const QWidget* widget) {
    // Dialogs and other windows keep their parent widget, so they find the scope of the screen that opened them.
    for (const QWidget* level = widget; level; level = level->parentWidget()) {
        if (auto* scope = level->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}
