#include "beneath_folder.h"

#include "native_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

UniqueFd openLevel(int at, const QByteArray& name, bool make, int& error) {
    UniqueFd fd(::openat(at, name.constData(), folderFlags));
    if (!fd.isValid() && errno == ENOENT && make) {
        if (::mkdirat(at, name.constData(), 0777) != 0 && errno != EEXIST) {
            error = errno;
            return UniqueFd();
        }
        fd.reset(::openat(at, name.constData(), folderFlags));
    }
    if (!fd.isValid())
        error = errno;
    return fd;
}

} // namespace

BeneathEntry BeneathEntry::open(const QString& realRoot, const QString& relative, bool make, int& error) {
    BeneathEntry entry;
    const QList<QByteArray> rootLevels = nativePath(realRoot).split('/');
    const QList<QByteArray> levels = nativePath(relative).split('/');
    UniqueFd folder(::open("/", folderFlags));
    if (!folder.isValid()) {
        error = errno;
        return entry;
    }
    // The root was named by the run: nothing is made there, only below it.
    const auto walk = [&](const QList<QByteArray>& names, qsizetype count, bool makeThem) {
        for (qsizetype i = 0; i < count && folder.isValid(); ++i) {
            const QByteArray& name = names.at(i);
            if (name.isEmpty())
                continue;
            if (name == "." || name == "..") {
                error = EINVAL;
                folder.reset();
                return;
            }
            folder = openLevel(folder.get(), name, makeThem, error);
        }
    };
    walk(rootLevels, rootLevels.size(), false);
    walk(levels, levels.size() - 1, make);
    if (!folder.isValid())
        return entry;
    entry.folder = std::move(folder);
    entry.name = levels.last();
    if (entry.name.isEmpty() || entry.name == "." || entry.name == "..") {
        entry.folder.reset();
        error = EINVAL;
    }
    return entry;
}

QString BeneathEntry::procFolder() const {
    return u"/proc/self/fd/"_s + QString::number(folder.get());
}

QString BeneathEntry::procPath() const {
    return procFolder() + u'/' + pathFromNative(name);
}
