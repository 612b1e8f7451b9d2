#include "scan/file_records.h"

namespace {
constexpr QChar pathSeparator = u'/';
} // namespace

void FileRecord::setPath(const QString& path) {
    const qsizetype cut = path.lastIndexOf(pathSeparator) + 1;
    m_folder = path.left(cut);
    m_name = path.mid(cut);
}

void FileRecord::setPath(const QString& folder, const QString& name) {
    m_folder = folder;
    m_name = name;
}

QString FileRecord::name() const {
    return m_name;
}

QString FileRecord::extension() const {
    // Cut from the whole path, so a dotted folder name counts when the file's own name has no dot.
    if (const qsizetype dot = m_name.lastIndexOf(u'.'); dot >= 0)
        return m_name.mid(dot + 1);
    const QString whole = path();
    return whole.mid(whole.lastIndexOf(u'.') + 1);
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
