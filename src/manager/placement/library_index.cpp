#include "placement/library_index.h"

#include "files/file_system.h"
#include "files/native_path.h"
#include "scan/folder_reader.h"

#include <QThread>

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <system_error>
#include <thread>

// ThreadSanitizer takes a descriptor to be the whole process's: with a table for each thread, one
// number open in two threads at once would look to it like a race. Its builds share the table.
#if defined(Q_OS_LINUX) && !defined(__SANITIZE_THREAD__)
#define PLIVRA_TABLE_PER_THREAD 1
#include <sched.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Enough to tell apart nearly all files of one size: a photo's first blocks hold its metadata, with
// its times and its camera's counters.
constexpr qint64 headBytes = 8192;
// From how many unread files on the first bytes are read on several threads.
constexpr std::size_t parallelHeads = 64;

// The start of a journal (journal_header.h): a journal kept in the destination grows while the run
// writes it and is never anyone's copy.
constexpr QByteArrayView journalStart = "{\"plivraJournal\"";

// Reads up to headBytes from the start of `file`, `size` bytes long; false when it cannot.
bool readStart(const FileHandle& file, qint64 size, char* buffer, qint64& length) {
    const qint64 wanted = std::min(size, headBytes);
    length = 0;
    while (length < wanted) {
        qint64 got = 0;
        if (fileSystem::readAt(file, length, buffer + length, wanted - length, got) != 0 || got == 0)
            return false;
        length += got;
    }
    return true;
}

quint64 headDigest(const char* data, qint64 length) {
    return XXH3_64bits(data, size_t(length));
}

// The XXH3-128 digest of the whole of `file`, from its start; nullopt when it cannot be read.
template <typename Digest> std::optional<Digest> digestOf(const FileHandle& file) {
    constexpr qint64 blockSize = 1 << 20;
    thread_local const std::unique_ptr<char[]> buffer(new char[blockSize]);
    const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    XXH3_128bits_reset(state.get());
    fileSystem::advise(file, fileSystem::CacheAdvice::sequential);
    for (qint64 offset = 0;;) {
        qint64 length = 0;
        if (fileSystem::readAt(file, offset, buffer.get(), blockSize, length) != 0)
            return std::nullopt;
        if (length == 0)
            break;
        XXH3_128bits_update(state.get(), buffer.get(), size_t(length));
        offset += length;
    }
    const XXH128_hash_t hash = XXH3_128bits_digest(state.get());
    return Digest{hash.high64, hash.low64};
}

std::optional<FileIdentity> folderIdentity(const std::optional<QString>& path) {
    FileStatus status;
    if (!path || fileSystem::statusOf(*path, status, fileSystem::Links::follow) != 0 || !status.isFolder())
        return std::nullopt;
    return status.identity;
}

bool isHiddenRunFile(const QByteArray& name) {
    return name.startsWith(".plivra-");
}

// Whether the index keeps the entry: a regular file, not a link, of one of `sizes`, and none of the
// run's own hidden files.
bool keeps(const FolderChild& child, const QSet<qint64>& sizes) {
    return child.status.kind == EntryKind::regularFile && !child.status.isLink && sizes.contains(child.status.size) &&
           !isHiddenRunFile(child.name);
}

// Threads that walk and read first bytes, one per core up to eight: the work is mostly the system's.
std::size_t threadCount() {
    return std::size_t(std::clamp(QThread::idealThreadCount(), 2, 8));
}

// Calls `work(i)` for every i below `count` on threads of their own, each i on one of them, and
// returns when all are done. Where the system allows, each thread first takes a table of open files
// of its own: the threads of one process otherwise wait on each other for their shared table in
// every open and close, which is most of what they do here (measured: beyond four threads they
// gained little, and all fifteen were slower). The threads end here, and with them their tables and
// the references these held to what the process had open when they began.
template <typename Work> void onOwnThreads(std::size_t count, const Work& work) {
    std::atomic<std::size_t> next = 0;
    const auto run = [&] {
#ifdef PLIVRA_TABLE_PER_THREAD
        ::unshare(CLONE_FILES); // when refused, the table is shared, as by any thread
#endif
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::jthread> threads;
    const std::size_t wanted = std::min(threadCount(), count);
    threads.reserve(wanted);
    try {
        for (std::size_t i = 0; i < wanted; ++i)
            threads.emplace_back(run);
    } catch (const std::system_error&) {
        // No more threads to be had: those made do the work, or else this one, keeping its table.
        if (threads.empty())
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
    }
}

// How many trees the walk is split into, at most how many levels down.
constexpr std::size_t wantedTrees = 64;
constexpr int splitLevels = 3;

struct FoundFile {
    qint64 size = 0;
    quint32 folder = 0;
    quint32 name = 0;
};

// The files one thread found, as the index keeps them.
struct FoundFiles {
    std::vector<FoundFile> files;
    std::vector<QByteArray> folders; // native, ending with the separator
    QByteArray names;                // each ending with a NUL
    QByteArray unlisted;             // the folder that ended the walk, native
    int error = 0;                   // and why

    void add(const QByteArray& folder, const QByteArray& name, qint64 size) {
        // The files of one folder come together: its path is kept once.
        if (folders.empty() || folders.back() != folder)
            folders.push_back(folder);
        files.push_back({size, quint32(folders.size() - 1), quint32(names.size())});
        names.append(name).append('\0');
    }
};

// Walks the tree under `root` (native, ending with the separator) on the calling thread, never
// through a link, passing over the folder `leftOut`; a folder that cannot be listed ends it, and so
// does a stop.
FoundFiles walkTree(const QByteArray& root, std::optional<FileIdentity> leftOut, const QSet<qint64>& sizes,
                    const StopRequest& stop) {
    FoundFiles found;
    FolderReader reader(root, leftOut, false, false);
    struct OpenFolder {
        QByteArray path; // ending with the separator
        std::vector<FolderChild> children;
        std::size_t next = 0;
    };
    ReadFolder first = reader.next();
    if (first.outcome == ReadFolder::Outcome::failed) {
        found.unlisted = root;
        found.error = first.errorCode;
        return found;
    }
    std::vector<OpenFolder> open;
    open.push_back({root, std::move(first.children)});
    while (!open.empty()) {
        OpenFolder& top = open.back();
        if (top.next == top.children.size()) {
            open.pop_back();
            continue;
        }
        const FolderChild& child = top.children[top.next++];
        if (!child.isFolder) {
            if (keeps(child, sizes))
                found.add(top.path, child.name, child.status.size);
            continue;
        }
        if (stop.requested())
            return found;
        ReadFolder sub = reader.next();
        if (sub.outcome == ReadFolder::Outcome::alreadyListed)
            continue;
        QByteArray path = top.path + child.name + '/';
        if (sub.outcome == ReadFolder::Outcome::failed) {
            found.unlisted = std::move(path);
            found.error = sub.errorCode;
            return found;
        }
        open.push_back({std::move(path), std::move(sub.children)}); // `top` is not used past this point
    }
    return found;
}

} // namespace

LibraryIndex::LibraryIndex(const QString& destination, const QSet<qint64>& sizes, const std::optional<QString>& leftOut,
                           const StopRequest& stop) {
    walk(destination, sizes, leftOut, stop);
    m_walked = qsizetype(m_entries.size());
    // Found in walk order, which stays within each size.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.size < b.size; });
    m_entries.shrink_to_fit();
    m_names.squeeze();
}

LibraryIndex::~LibraryIndex() = default;

void LibraryIndex::walk(const QString& destination, const QSet<qint64>& sizes, const std::optional<QString>& leftOut,
                        const StopRequest& stop) {
    if (sizes.isEmpty())
        return;
    const std::optional<FileIdentity> leftOutIdentity = folderIdentity(leftOut);
    QByteArray root = nativePath(destination);
    if (!root.endsWith('/'))
        root.append('/');
    // The first levels are read one folder at a time until their sub-folders are enough trees to
    // keep every core busy; each tree is then walked on a thread of its own. Files keep the order
    // of the trees, whichever thread walks which, so a run and its plan meet them alike.
    std::vector<FoundFiles> parts(1);
    std::vector<QByteArray> trees{root};
    for (int level = 0; level < splitLevels && trees.size() < wantedTrees; ++level) {
        std::vector<QByteArray> subFolders;
        for (const QByteArray& folder : trees) {
            if (stop.requested())
                return;
            ReadFolder read = FolderReader(folder, std::nullopt, false, false).next();
            if (read.outcome == ReadFolder::Outcome::failed) {
                if (parts[0].error == 0) {
                    parts[0].unlisted = folder;
                    parts[0].error = read.errorCode;
                }
                continue;
            }
            for (const FolderChild& child : read.children) {
                if (!child.isFolder) {
                    if (keeps(child, sizes))
                        parts[0].add(folder, child.name, child.status.size);
                    continue;
                }
                QByteArray path = folder + child.name + '/';
                FileStatus status;
                if (!leftOutIdentity ||
                    fileSystem::statusOf(pathFromNative(path), status, fileSystem::Links::leave) != 0 ||
                    status.identity != *leftOutIdentity)
                    subFolders.push_back(std::move(path));
            }
        }
        trees = std::move(subFolders);
    }
    std::vector<FoundFiles> walked(trees.size());
    onOwnThreads(trees.size(), [&](std::size_t i) { walked[i] = walkTree(trees[i], leftOutIdentity, sizes, stop); });
    for (FoundFiles& part : walked)
        parts.push_back(std::move(part));
    for (const FoundFiles& part : parts) {
        if (!m_unlisted && part.error != 0) {
            QByteArray folder = part.unlisted;
            if (folder.size() > 1 && folder.endsWith('/'))
                folder.chop(1);
            m_unlisted = FileFailure::fromErrno(QString(), u"Cannot list folder"_s, pathFromNative(folder), part.error);
        }
        const quint32 folders = quint32(m_folders.size());
        const quint32 names = quint32(m_names.size());
        m_folders.insert(m_folders.end(), part.folders.begin(), part.folders.end());
        m_names.append(part.names);
        for (const FoundFile& file : part.files) {
            Entry entry;
            entry.size = file.size;
            entry.folder = folders + file.folder;
            entry.name = names + file.name;
            m_entries.push_back(entry);
        }
    }
}

quint32 LibraryIndex::addEntry(const QByteArray& folder, const QByteArray& name, qint64 size) {
    // The files of one folder come together: its path is kept once.
    if (m_folders.empty() || m_folders.back() != folder)
        m_folders.push_back(folder);
    Entry entry;
    entry.size = size;
    entry.folder = quint32(m_folders.size() - 1);
    entry.name = quint32(m_names.size());
    m_names.append(name).append('\0');
    m_entries.push_back(entry);
    return quint32(m_entries.size() - 1);
}

void LibraryIndex::add(const QString& path, qint64 size, const QString& content) {
    const QByteArray native = nativePath(path);
    const qsizetype slash = native.lastIndexOf('/');
    const quint32 index = addEntry(native.left(slash + 1), native.mid(slash + 1), size);
    if (!content.isEmpty()) {
        m_entries[index].content = qint32(m_contents.size());
        m_contents.append(content);
    }
    m_added.insert(size, index);
}

QString LibraryIndex::pathOf(const Entry& entry) const {
    const QByteArray path = m_folders[entry.folder] + QByteArrayView(m_names.constData() + entry.name);
    return pathFromNative(path);
}

QString LibraryIndex::contentOf(const Entry& entry) const {
    return entry.content < 0 ? pathOf(entry) : m_contents.at(entry.content);
}

std::pair<quint32, quint32> LibraryIndex::walkedOfSize(qint64 size) const {
    const auto walkedEnd = m_entries.begin() + m_walked;
    const auto from = std::lower_bound(m_entries.begin(), walkedEnd, size,
                                       [](const Entry& entry, qint64 value) { return entry.size < value; });
    const auto to =
        std::upper_bound(from, walkedEnd, size, [](qint64 value, const Entry& entry) { return value < entry.size; });
    return {quint32(from - m_entries.begin()), quint32(to - m_entries.begin())};
}

void LibraryIndex::prepareSize(qint64 size) {
    if (m_preparedSizes.contains(size))
        return;
    m_preparedSizes.insert(size);
    const auto [from, to] = walkedOfSize(size);
    // The first bytes of the files of a size many share (a camera's raw files) are read on several
    // threads: each read is short and waits mostly for the system. The walk found them folder by
    // folder; each folder is opened once, and its files are opened through it, by their name alone.
    std::vector<std::pair<quint32, quint32>> runs;
    for (quint32 index = from; index < to; ++index) {
        if (runs.empty() || m_entries[runs.back().first].folder != m_entries[index].folder)
            runs.push_back({index, index});
        runs.back().second = index + 1;
    }
    const auto readRun = [&](std::size_t run) { readHeadsIn(runs[run].first, runs[run].second); };
    if (to - from >= parallelHeads)
        onOwnThreads(runs.size(), readRun);
    else
        for (std::size_t run = 0; run < runs.size(); ++run)
            readRun(run);
    // Then ordered by those bytes' digest, and within one digest as they were found; the files no
    // longer there go last. Done before any whole digest of this size is taken, which names entries
    // by their place.
    std::sort(m_entries.begin() + from, m_entries.begin() + to, [](const Entry& a, const Entry& b) {
        const bool aGone = a.state != State::read;
        const bool bGone = b.state != State::read;
        if (aGone != bGone)
            return bGone;
        if (a.head != b.head)
            return a.head < b.head;
        return a.folder != b.folder ? a.folder < b.folder : a.name < b.name;
    });
}

bool LibraryIndex::readHead(Entry& entry) {
    if (entry.state != State::unread)
        return entry.state == State::read;
    entry.state = State::gone;
    int error = 0;
    const bool planned = entry.content >= 0;
    const FileHandle file =
        fileSystem::openToRead(contentOf(entry), planned ? fileSystem::Links::follow : fileSystem::Links::leave, error);
    // The walk found a regular file of this size; a planned file's origin is checked here. Either way
    // this only sorts out what cannot be a copy: the copy chosen is checked whole before it counts.
    FileStatus status;
    if (!file.isValid() ||
        (planned && (fileSystem::statusOf(file, status) != 0 || !status.isFile() || status.size != entry.size)))
        return false;
    return readHeadOf(file, entry);
}

void LibraryIndex::readHeadsIn(quint32 from, quint32 to) {
    int error = 0;
    const FileHandle folder = fileSystem::openFolder(pathFromNative(m_folders[m_entries[from].folder]), error);
    for (quint32 index = from; index < to; ++index) {
        Entry& entry = m_entries[index];
        if (entry.state != State::unread)
            continue;
        entry.state = State::gone;
        const QString name = pathFromNative(QByteArray(m_names.constData() + entry.name));
        const FileHandle file = folder.isValid()
                                    ? fileSystem::openIn(folder, name, fileSystem::Opening::fileToRead, error)
                                    : fileSystem::openToRead(pathOf(entry), fileSystem::Links::leave, error);
        if (file.isValid())
            readHeadOf(file, entry);
    }
}

bool LibraryIndex::readHeadOf(const FileHandle& file, Entry& entry) {
    char buffer[headBytes];
    qint64 length = 0;
    if (!readStart(file, entry.size, buffer, length) ||
        (entry.content < 0 && QByteArrayView(buffer, length).startsWith(journalStart)))
        return false;
    entry.head = headDigest(buffer, length);
    entry.state = State::read;
    return true;
}

std::optional<LibraryIndex::Digest> LibraryIndex::wholeDigest(quint32 index) {
    if (const auto known = m_wholeDigests.constFind(index); known != m_wholeDigests.cend())
        return *known;
    const Entry& entry = m_entries[index];
    int error = 0;
    const FileHandle file = fileSystem::openToRead(
        contentOf(entry), entry.content >= 0 ? fileSystem::Links::follow : fileSystem::Links::leave, error);
    const std::optional<Digest> digest = file.isValid() ? digestOf<Digest>(file) : std::nullopt;
    if (digest)
        m_wholeDigests.insert(index, *digest);
    return digest;
}

std::vector<quint32> LibraryIndex::candidatesFor(const FileHandle& source, const FileStatus& status) {
    if (!hasSize(status.size))
        return {};
    char buffer[headBytes];
    qint64 length = 0;
    if (!readStart(source, status.size, buffer, length))
        return {};
    const quint64 head = headDigest(buffer, length);
    prepareSize(status.size);
    std::vector<quint32> candidates;
    const auto [from, to] = walkedOfSize(status.size);
    const auto first =
        std::lower_bound(m_entries.begin() + from, m_entries.begin() + to, head, [](const Entry& entry, quint64 value) {
            return entry.state == State::read && entry.head < value;
        });
    for (auto entry = first; entry != m_entries.begin() + to && entry->state == State::read && entry->head == head;
         ++entry)
        candidates.push_back(quint32(entry - m_entries.begin()));
    // The files this run placed, earliest first (QMultiHash gives the latest first).
    const QList<quint32> added = m_added.values(status.size);
    for (auto index = added.crbegin(); index != added.crend(); ++index) {
        if (readHead(m_entries[*index]) && m_entries[*index].head == head)
            candidates.push_back(*index);
    }
    // Files no longer than the first bytes were told apart by them; among several longer ones that
    // share them, the whole files' digests tell which to compare. A single one is compared at once:
    // its digest would cost as much as the comparison.
    if (candidates.size() < 2 || status.size <= headBytes)
        return candidates;
    const std::optional<Digest> whole = digestOf<Digest>(source);
    if (!whole)
        return {};
    std::erase_if(candidates, [&](quint32 index) { return wholeDigest(index) != whole; });
    return candidates;
}

bool LibraryIndex::hasSize(qint64 size) const {
    const auto walkedEnd = m_entries.begin() + m_walked;
    const auto first = std::lower_bound(m_entries.begin(), walkedEnd, size,
                                        [](const Entry& entry, qint64 value) { return entry.size < value; });
    return (first != walkedEnd && first->size == size) || m_added.contains(size);
}

std::unique_ptr<IdenticalCopy> LibraryIndex::find(const QString& source, qint64 size,
                                                  const IdenticalCopy::Exists& exists) {
    if (!hasSize(size))
        return nullptr;
    std::vector<quint32> candidates;
    std::size_t next = 0;
    bool listed = false;
    return IdenticalCopy::findAmong(
        source, [&](const FileHandle& file, const FileStatus& status, QString& candidate, QString& content) {
            if (!listed) {
                listed = true;
                candidates = candidatesFor(file, status);
            }
            while (next < candidates.size()) {
                const Entry& entry = m_entries[candidates[next++]];
                candidate = pathOf(entry);
                if (exists && !exists(candidate))
                    continue;
                content = contentOf(entry);
                return true;
            }
            return false;
        });
}
