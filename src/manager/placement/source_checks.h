#pragma once

#include "file_manager.h"
#include "files/file_status.h"
#include "run/file_failure.h"
#include "scan/file_records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <set>

// The real path of the folder or file at `path`, links resolved; empty when it cannot be resolved.
QString realPathOf(const QString& path);

// Whether `path` is `folder` or lies anywhere under it; both are real paths.
bool liesWithin(const QString& path, const QString& folder);

// The decisions a run (and its plan) takes about a file before placing it: whether the entry is a
// regular file at all, whether a move may take it from where it really lies, and whether it already
// lies at its target. They read the disk and change nothing.
//
// A move takes only what lies in the origin's own tree: the listing follows links, so a record's
// path may lead outside the origin, into the destination, or be a link whose relative target would
// no longer resolve from the destination. Such files stay where they are and fail with the reason;
// so does a file that a link of the catalogue points to, which the move would leave dangling.
class SourceChecks final {
public:
    // `catalogueLinks` are the records reached through links anywhere in the catalogue, selected or
    // not; only a move reads them.
    SourceChecks(const std::optional<QString>& origin, const std::optional<QString>& destination, MoveOption option,
                 const QList<FileRecordPtr>& catalogueLinks);

    // Why the file must stay where it is; nullopt when it may be placed. An entry whose status
    // cannot be read is left to the placement, which reports the system's reason.
    std::optional<FileFailure> refusal(const FileRecord& record);

    // Whether `target`, the file's first-choice target, names the entry the record already is: the
    // destination is (or holds) the file's own folder, by its real path or seen through another mount
    // of it (the target's folder then shows a marker made in the record's, isSameFolder).
    bool isInPlace(const FileRecord& record, const QString& target);

private:
    QString realFolderOf(const FileRecord& record);
    bool isInPlaceByRealPath(const FileRecord& record, const QString& target);
    // Whether the entry at `target` is the record itself reached through another mount of its folder.
    // Asked only of a target that looks like the record (same name, size and times).
    bool isSameEntryElsewhere(const FileRecord& record, const QString& target);

    MoveOption m_option;
    QString m_realOrigin;
    QString m_realDestination;
    // The destination lies inside the origin, or is the origin: only then can a file be in place.
    bool m_destinationWithinOrigin = false;
    // The destination lies strictly inside the origin: its files are not the origin's to move.
    bool m_destinationInsideOrigin = false;
    std::set<FileIdentity> m_linkedFiles;
    QString m_lastFolder; // the record folder whose real path is m_lastRealFolder
    QString m_lastRealFolder;
    QString m_lastTargetFolder; // the date folder whose real path is m_lastRealTargetFolder
    QString m_lastRealTargetFolder;
    // isSameFolder of a record's folder and a date folder, by the two paths joined with a zero: one
    // marker for each pair of folders, however many files they share.
    QHash<QString, bool> m_sameFolders;
};
