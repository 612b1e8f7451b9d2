#pragma once

#include "files/file_handle.h"

#include <QList>
#include <QString>

// A file or folder named by a path beneath a trusted root, reached without following any link: the
// root by its real path walked down from "/", each folder below it by name (fileSystem::openIn with
// Opening::folder, which refuses a link). A link planted anywhere on the way after the root was
// trusted stops the walk, so what is done through `folder` happens in that tree and nowhere a link
// leads.
struct BeneathEntry {
    FileHandle folder; // the folder that holds the entry
    QString name;      // the entry's own name in it

    // Opens the folder of `relative` (clean, no "." or "..") beneath `realRoot`; with `make`, makes the
    // folders missing on the way. Gives an invalid folder with `error` set (ELOOP or ENOTDIR for a
    // link on the way, ENOENT for a missing folder).
    static BeneathEntry open(const QString& realRoot, const QString& relative, bool make, int& error);

    // The entry and its folder as paths through the open folder (fileSystem::heldPath), for code that
    // takes paths: they reach the same folder and follow no link before the name.
    QString heldPath() const;
    QString heldFolder() const;
};
