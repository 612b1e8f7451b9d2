#include "file_records.h"

QString FileRecord::name() const {
#ifdef Q_OS_WIN
    const qsizetype separator = path.lastIndexOf(u'\\');
#else
    const qsizetype separator = path.lastIndexOf(u'/');
#endif
    return path.mid(separator + 1);
}

QString FileRecord::extension() const {
    // Cut from the whole path, so a dotted folder name counts when the file's own name has no dot.
    return path.mid(path.lastIndexOf(u'.') + 1);
}

void FilesByExtension::insert(const QString& extension, ExtensionGroupPtr group) {
    if (!m_groups.contains(extension))
        m_keys.append(extension);
    m_groups.insert(extension, std::move(group));
}

void FilesByExtension::squeeze() {
    m_keys.squeeze();
    for (const ExtensionGroupPtr& group : std::as_const(m_groups))
        group->files.squeeze();
}
