#include "select_folders.h"

#include "localization/app_localizations.h"

MySelectFolders::MySelectFolders(QWidget* parent)
    : Screen(parent) {
    setObjectName(QStringLiteral("selectFolders"));
}

void MySelectFolders::retranslate() {
    setTitle(AppLocalizations::of(this).pageSelectFoldersTitle());
}
