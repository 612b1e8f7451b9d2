/*
 * Opens the folder that holds an entry by going down from "/" one name at a time, each level
 * opened through the handle of the level above. Both walks share one handle: once it turns invalid
 * the remaining levels are skipped and the error stays as it was set. The entry itself is neither
 * opened nor looked for.
 */
#include "placement/beneath_folder.h"

#include "files/file_system.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

FileHandle openLevel(const FileHandle& at, const QString& name, bool make, int& error) {
    using fileSystem::Opening;
    FileHandle folder = fileSystem::openIn(at, name, Opening::folder, error);
    if (!folder.isValid() && error == ENOENT && make) {
        error = fileSystem::makeFolderIn(at, name);
        // EEXIST means another process made the name since the first try; the second open then
        // decides whether it is a folder.
        if (error != 0 && error != EEXIST)
            return FileHandle();
        folder = fileSystem::openIn(at, name, Opening::folder, error);
    }
    return folder;
}

} // namespace

BeneathEntry BeneathEntry::open(const QString& realRoot, const QString& relative, bool make, int& error) {
    BeneathEntry entry;
    const QList<QString> rootLevels = realRoot.split(u'/');
    const QList<QString> levels = relative.split(u'/');
    FileHandle folder = fileSystem::openFolder(u"/"_s, error);
    if (!folder.isValid())
        return entry;
    // The root was named by the run: nothing is made there, only below it.
    const auto walk = [&](const QList<QString>& names, qsizetype count, bool makeThem) {
        for (qsizetype i = 0; i < count && folder.isValid(); ++i) {
            const QString& name = names.at(i);
            // A leading slash gives an empty first name: "/srv/data" splits into "", "srv" and
            // "data".
            if (name.isEmpty())
                continue;
            if (name == u"."_s || name == u".."_s) {
                error = EINVAL;
                folder.reset();
                return;
            }
            folder = openLevel(folder, name, makeThem, error);
        }
    };
    walk(rootLevels, rootLevels.size(), false);
    // The last name is left out: for "a/b/c.txt" this opens a, then b, and c.txt becomes the
    // entry's name.
    walk(levels, levels.size() - 1, make);
    if (!folder.isValid())
        return entry;
    entry.folder = std::move(folder);
    entry.name = levels.last();
    if (entry.name.isEmpty() || entry.name == u"."_s || entry.name == u".."_s) {
        entry.folder.reset();
        error = EINVAL;
    }
    return entry;
}

QString BeneathEntry::heldFolder() const {
    return fileSystem::heldPath(folder);
}

QString BeneathEntry::heldPath() const {
    return heldFolder() + u'/' + name;
}
