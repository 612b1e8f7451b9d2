#pragma once

#include "files/file_handle.h"
#include "files/file_status.h"

#include <QString>

#include <functional>
#include <memory>

// A file of a target folder that holds the same bytes as a source file: the source's name there, or
// one of its counter names. A run that skips what the destination already holds looks for one before
// placing a file; its plan does the same on the files the plan has placed so far.
class IdenticalCopy final {
public:
    // Whether `path` names an entry; a run asks the disk, a plan asks what it has placed.
    using Exists = std::function<bool(const QString& path)>;
    // The file whose bytes stand at a taken `path`: the path itself on the disk; in a plan, the
    // origin of the file planned there.
    using ContentAt = std::function<QString(const QString& path)>;

    ~IdenticalCopy();
    IdenticalCopy(const IdenticalCopy&) = delete;
    IdenticalCopy& operator=(const IdenticalCopy&) = delete;

    // The first of `name` and its counter names in `folder`, up to the first free one, that is a
    // regular file with the size and the bytes of `source` and is not the source itself, nor the
    // source reached through another mount of its folder (isSameFolder); null when
    // there is none or the source cannot be read. The source and the copy found stay open, so that
    // removeSource can tell that neither changed since they were compared.
    static std::unique_ptr<IdenticalCopy> find(const QString& source, const QString& folder, const QString& name,
                                               const Exists& exists, const ContentAt& contentAt);
    // The same, asking the disk.
    static std::unique_ptr<IdenticalCopy> find(const QString& source, const QString& folder, const QString& name);

    // Hands out the files that may hold the source's bytes, one per call, given the source open and
    // its status: the path of each (`candidate`) and the file whose bytes stand there (`content`:
    // the candidate itself on the disk, a planned file's origin in a plan). False when there is none left.
    using Candidates = std::function<bool(const FileHandle& source, const FileStatus& sourceStatus, QString& candidate,
                                          QString& content)>;
    // The first of the files `next` hands out that passes every check of find() (a regular file,
    // not the source itself nor the source seen through another mount, same size, same bytes read
    // from both), wherever it stands.
    static std::unique_ptr<IdenticalCopy> findAmong(const QString& source, const Candidates& next);

    // Whether the regular files at `a` and `b` have the same size and bytes. Sizes first; bytes in
    // large blocks, stopping at the first difference.
    static bool sameContent(const QString& a, const QString& b);
    // The same for two files already open, which must be two files, not one file twice.
    static bool sameContent(const FileHandle& a, const FileHandle& b);

    // The path of the identical copy.
    const QString& target() const { return m_target; }
    // The status of the source and of the copy as they were compared.
    const FileStatus& sourceStatus() const { return m_sourceStatus; }
    const FileStatus& targetStatus() const { return m_targetStatus; }

    // Removes the source, for a move whose destination holds it already: only while the source path
    // still names the file compared, neither file changed since, and the copy still stands at its
    // name. Gives 0, fileSystem::staleFileError when something changed, or the error of the removal.
    int removeSource() const;

private:
    IdenticalCopy() = default;

    // Opens the source once; false when it is no regular file that can be read.
    bool openSource();
    // Takes `candidate`, in `folder`, as the copy when it passes every check.
    bool tryCandidate(const QString& folder, const QString& candidate, const QString& content);

    QString m_source;
    QString m_target;
    FileHandle m_sourceFile;
    FileHandle m_targetFile;
    FileStatus m_sourceStatus;
    FileStatus m_targetStatus;
};
