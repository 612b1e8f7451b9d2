#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Deletes every folder below `origin` that holds no entry other than folders, anywhere below it,
// in one walk from the bottom up, and gives the deleted folders, deepest first, joined with "/"
// under `origin`. The origin itself always stays. Links are entries like files: the walk never
// goes through one, so nothing outside the origin's own tree is touched, and a folder holding a
// link stays. The first folder that cannot be read or deleted ends the walk; what was deleted
// until then stays deleted. The folder `kept` (the destination) and every folder on the way to it
// stay too, even when empty, so that a destination inside the origin is never removed.
QStringList removeEmptyFolders(const QString& origin, const std::optional<QString>& kept = std::nullopt);
