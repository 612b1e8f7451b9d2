#pragma once

#include "unique_fd.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A file or folder named by a path beneath a trusted root, reached without following any link: the
// root by its real path walked down from "/", each folder below it by name (openat with O_NOFOLLOW).
// A link planted anywhere on the way after the root was trusted stops the walk, so what is done
// through `folder` happens in that tree and nowhere a link leads.
struct BeneathEntry {
    UniqueFd folder; // the folder that holds the entry
    QByteArray name; // the entry's own name in it

    // Opens the folder of `relative` (clean, no "." or "..") beneath `realRoot`; with `make`, makes the
    // folders missing on the way. Gives an invalid folder with `error` set (ELOOP or ENOTDIR for a
    // link on the way, ENOENT for a missing folder).
    static BeneathEntry open(const QString& realRoot, const QString& relative, bool make, int& error);

    // The entry as a path through /proc, for code that takes paths: it reaches the same folder and
    // follows no link before the name.
    QString procPath() const;
    QString procFolder() const;
};
