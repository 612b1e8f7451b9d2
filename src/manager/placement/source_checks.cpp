#include "placement/source_checks.h"

#include "files/file_system.h"
#include "files/windows_names.h"
#include "placement/folder_marker.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Whether two entries may be one file seen through two mounts.
bool looksAlike(const FileStatus& a, const FileStatus& b) {
    return a.size == b.size && sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

FileFailure refusedAs(const FileRecord& record, const QString& reason) {
    return FileFailure{record.path(), reason, record.path(), QString(), 0};
}

} // namespace

QString realPathOf(const QString& path) {
    QString real;
    return fileSystem::realPath(path, real) == 0 ? real : QString();
}

bool liesWithin(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (path == folder || folder == u"/"_s)
        return true;
    return path.startsWith(folder) && path.at(folder.size()) == u'/';
}

SourceChecks::SourceChecks(const std::optional<QString>& origin, const std::optional<QString>& destination,
                           MoveOption option, const QList<FileRecordPtr>& catalogueLinks)
    : m_option(option) {
    if (origin)
        m_realOrigin = realPathOf(*origin);
    if (destination)
        m_realDestination = realPathOf(*destination);
    m_destinationWithinOrigin = liesWithin(m_realDestination, m_realOrigin);
    m_destinationInsideOrigin = m_destinationWithinOrigin && m_realDestination != m_realOrigin;
    if (option != MoveOption::move)
        return;
    for (const FileRecordPtr& link : catalogueLinks) {
        FileStatus status;
        if (fileSystem::statusOf(link->path(), status, fileSystem::Links::follow) == 0)
            m_linkedFiles.insert(status.identity);
    }
}

QString SourceChecks::realFolderOf(const FileRecord& record) {
    if (record.folder() != m_lastFolder || m_lastRealFolder.isEmpty()) {
        m_lastFolder = record.folder();
        m_lastRealFolder = realPathOf(m_lastFolder.isEmpty() ? u"."_s : m_lastFolder);
    }
    return m_lastRealFolder;
}

std::optional<FileFailure> SourceChecks::refusal(const FileRecord& record) {
#ifdef Q_OS_WIN
    // The engine reaches every file through "\\?\" paths, which take a name as it stands: a copy named
    // "CON.jpg" or "notes." would be made, and no other program could open it. Linux allows these names.
    if (const auto problem = windowsNames::nameProblem(record.name()); problem != windowsNames::NameProblem::none)
        return refusedAs(record, u"Not placed: "_s + windowsNames::reasonOf(problem));
#endif
    const QString path = record.path();
    FileStatus status;
    if (m_option == MoveOption::move) {
        if (fileSystem::statusOf(path, status, fileSystem::Links::leave) != 0)
            return std::nullopt;
        // Renamed into the destination, a relative link would lead elsewhere or nowhere.
        if (status.isLink())
            return refusedAs(record, u"Not moved: the file is a symbolic link"_s);
    } else if (fileSystem::statusOf(path, status, fileSystem::Links::follow) != 0) {
        return std::nullopt;
    }
    // Checked before the file is ever opened: opening a device can act on it.
    if (!status.isFile())
        return refusedAs(record, u"Not placed: the entry is not a regular file"_s);
    if (m_option != MoveOption::move)
        return std::nullopt;

    const QString folder = realFolderOf(record);
    if (m_realOrigin.isEmpty() || !liesWithin(folder, m_realOrigin))
        return refusedAs(record, u"Not moved: the file lies outside the origin folder"_s);
    if (m_destinationInsideOrigin && liesWithin(folder, m_realDestination))
        return refusedAs(record, u"Not moved: the file lies in the destination folder"_s);
    if (m_linkedFiles.count(status.identity) != 0)
        return refusedAs(record, u"Not moved: a symbolic link in the origin folder points to the file"_s);
    return std::nullopt;
}

bool SourceChecks::isInPlace(const FileRecord& record, const QString& target) {
    return isInPlaceByRealPath(record, target) || isSameEntryElsewhere(record, target);
}

bool SourceChecks::isSameEntryElsewhere(const FileRecord& record, const QString& target) {
    const qsizetype slash = target.lastIndexOf(u'/');
    if (slash <= 0 || target.mid(slash + 1) != record.name())
        return false;
    FileStatus atTarget;
    FileStatus itself;
    // Most targets of a first run do not exist yet; a link at either end is not the file itself.
    if (fileSystem::statusOf(target, atTarget, fileSystem::Links::leave) != 0 || !atTarget.isFile() ||
        fileSystem::statusOf(record.path(), itself, fileSystem::Links::leave) != 0 || !itself.isFile())
        return false;
    // One file seen twice shows the same size and times everywhere, its change time too; a copy
    // placed by an earlier run has the modification time but was changed when it was made. Where
    // even that matches (file systems without change times), its folder tells them apart.
    const bool sameInode = atTarget.identity == itself.identity;
    if (!sameInode && !looksAlike(atTarget, itself))
        return false;
    const QString recordFolder = record.folder().isEmpty() ? u"."_s : record.folder();
    const QString targetFolder = target.left(slash);
    const QString key = recordFolder + QChar(0) + targetFolder;
    auto known = m_sameFolders.constFind(key);
    if (known == m_sameFolders.cend())
        // Folders that take no marker on either side cannot be told apart, and cannot be written to
        // either: the placement then fails with the system's reason.
        known = m_sameFolders.insert(key, isSameFolder(recordFolder, targetFolder).value_or(false));
    return *known;
}

bool SourceChecks::isInPlaceByRealPath(const FileRecord& record, const QString& target) {
    // Otherwise every target lies outside the origin's own tree, where no record's real folder is.
    if (!m_destinationWithinOrigin)
        return false;
    if (QDir::cleanPath(target) == QDir::cleanPath(record.path()))
        return true;
    const qsizetype slash = target.lastIndexOf(u'/');
    if (target.mid(slash + 1) != record.name())
        return false;
    const QString targetFolder = slash <= 0 ? u"/"_s : target.left(slash);
    if (targetFolder != m_lastTargetFolder || m_lastRealTargetFolder.isEmpty()) {
        m_lastTargetFolder = targetFolder;
        m_lastRealTargetFolder = realPathOf(targetFolder);
    }
    return !m_lastRealTargetFolder.isEmpty() && m_lastRealTargetFolder == realFolderOf(record);
}
