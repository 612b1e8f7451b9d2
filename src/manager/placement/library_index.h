#pragma once

#include "files/stop_request.h"
#include "placement/identical_copy.h"
#include "run/file_failure.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The files of a destination that may hold the bytes of a run's files, wherever they stand under
// it: one walk at the start of the run reads every entry's size, and only the regular files whose
// size is one of the run's files' are kept (about 40 bytes and the name each). Bytes are read only
// when a file of the run comes whose size some of them have, and only what tells them apart: first
// a digest of their first 8 KiB, then, where several share that, a digest of the whole file, each
// taken at most once per run; the copy found is then compared byte for byte with the file (IdenticalCopy).
// Nothing is kept between runs: a digest kept on the disk could be taken for a file rewritten within
// its file system's time precision (two seconds on FAT), and the walk and the first blocks cost little.
class LibraryIndex final {
public:
    // Walks `destination` once, never through a link, passing over `leftOut` (the origin, when it
    // lies inside) with all it holds and over hidden files named ".plivra-…" (the run's staging
    // files); keeps the regular files whose size is in `sizes`. The tree is walked in parts on up to
    // eight threads; a folder that cannot be listed ends the walk of its part, whose files found
    // before it are kept (a copy beyond it is not found, and the file is placed), and unlisted()
    // tells. A `stop` ends the walk at its next folder, with what it found by then.
    LibraryIndex(const QString& destination, const QSet<qint64>& sizes, const std::optional<QString>& leftOut,
                 const StopRequest& stop = {});
    ~LibraryIndex();
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    // 0, or the error number of the first folder that ended the walk of a part.
    int error() const { return m_unlisted ? m_unlisted->errorCode : 0; }
    // The first folder that ended the walk of a part ("Cannot list folder", its path and the
    // system's reason); nullopt when every folder was listed.
    const std::optional<FileFailure>& unlisted() const { return m_unlisted; }
    // The files kept.
    qsizetype count() const { return qsizetype(m_entries.size()); }

    // A file now at `path` under the destination, `size` bytes long: placed by the run, or in a plan
    // to be placed there with the bytes of `content`.
    void add(const QString& path, qint64 size, const QString& content = QString());

    // The identical copy of `source` among the files kept, as IdenticalCopy::find gives it; null when
    // there is none. `size` is the size the scan gave it: a file none of whose size is kept is not
    // even opened (one that changed since is then placed as it is now). In a plan, `exists` tells
    // whether a path is still there when the file comes.
    std::unique_ptr<IdenticalCopy> find(const QString& source, qint64 size, const IdenticalCopy::Exists& exists = {});

private:
    enum class State : quint8 { unread, read, gone };
    struct Entry {
        qint64 size = 0;
        quint64 head = 0;    // digest of the first bytes, once read
        quint32 folder = 0;  // in m_folders
        quint32 name = 0;    // offset in m_names, up to the next NUL
        qint32 content = -1; // in m_contents: where a planned file's bytes stand
        State state = State::unread;
    };
    struct Digest {
        quint64 high = 0;
        quint64 low = 0;
        friend bool operator==(const Digest&, const Digest&) = default;
    };

    void walk(const QString& destination, const QSet<qint64>& sizes, const std::optional<QString>& leftOut,
              const StopRequest& stop);
    quint32 addEntry(const QByteArray& folder, const QByteArray& name, qint64 size);
    QString pathOf(const Entry& entry) const;
    QString contentOf(const Entry& entry) const;
    bool hasSize(qint64 size) const;
    // The range of the walked entries `size` bytes long.
    std::pair<quint32, quint32> walkedOfSize(qint64 size) const;
    // Reads the first bytes of the walked entries of `size`, once, and orders them by their digest.
    void prepareSize(qint64 size);
    // Reads the entry's first bytes once; false when it is no longer a regular file of its size.
    bool readHead(Entry& entry);
    // Reads the first bytes of the walked entries [from, to), all in one folder, through that folder.
    void readHeadsIn(quint32 from, quint32 to);
    // Reads the first bytes of the open `file` as the entry's; false when it cannot be a copy.
    bool readHeadOf(const FileHandle& file, Entry& entry);
    std::optional<Digest> wholeDigest(quint32 index);
    // The entries that may hold the bytes of the open `source`, best first.
    std::vector<quint32> candidatesFor(const FileHandle& source, const FileStatus& status);

    std::vector<Entry> m_entries;
    qsizetype m_walked = 0;                // the first m_walked entries, sorted by size
    QMultiHash<qint64, quint32> m_added;   // the entries added after the walk, by size
    std::vector<QByteArray> m_folders;     // native paths, each ending with the separator
    QByteArray m_names;                    // native names, each ending with a NUL
    QStringList m_contents;                // origins of planned files
    QHash<quint32, Digest> m_wholeDigests; // taken once per run
    QSet<qint64> m_preparedSizes;
    std::optional<FileFailure> m_unlisted;
};
