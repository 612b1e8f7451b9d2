#pragma once

#include <QString>
#include <QStringList>

// Deletes every folder below `origin` that holds no entry other than folders, anywhere below it,
// in one walk from the bottom up, and gives the deleted folders, deepest first, joined with "/"
// under `origin`. The origin itself always stays. Links are entries like files: the walk never
// goes through one, so nothing outside the origin's own tree is touched, and a folder holding a
// link stays. The first folder that cannot be read or deleted ends the walk; what was deleted
// until then stays deleted.
QStringList removeEmptyFolders(const QString& origin);
