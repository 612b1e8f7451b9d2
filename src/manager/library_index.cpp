#include "library_index.h"

#include "file_system.h"
#include "folder_reader.h"
#include "native_path.h"

#include <QtConcurrent/QtConcurrentMap>

#include <xxhash.h>

#include <algorithm>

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

} // namespace

LibraryIndex::LibraryIndex(const QString& destination, const QSet<qint64>& sizes,
                           const std::optional<QString>& leftOut) {
    walk(destination, sizes, leftOut);
    m_walked = qsizetype(m_entries.size());
    // Found in walk order, which stays within each size.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return a.size < b.size; });
    m_entries.shrink_to_fit();
    m_names.squeeze();
}

LibraryIndex::~LibraryIndex() = default;

void LibraryIndex::walk(const QString& destination, const QSet<qint64>& sizes, const std::optional<QString>& leftOut) {
    if (sizes.isEmpty())
        return;
    // The same two-thread walk as the scan's, but a link is never entered nor taken for a file.
    FolderReader reader(nativePath(destination), folderIdentity(leftOut), true, false);
    struct OpenFolder {
        QByteArray path; // ending with the separator
        std::vector<FolderChild> children;
        std::size_t next = 0;
    };
    ReadFolder first = reader.next();
    if (first.outcome == ReadFolder::Outcome::failed) {
        m_error = first.errorCode;
        return;
    }
    readPendingStatus(first);
    std::vector<OpenFolder> open;
    QByteArray root = nativePath(destination);
    if (!root.endsWith('/'))
        root.append('/');
    open.push_back({root, std::move(first.children)});
    while (!open.empty()) {
        OpenFolder& top = open.back();
        if (top.next == top.children.size()) {
            open.pop_back();
            continue;
        }
        const FolderChild& child = top.children[top.next++];
        if (!child.isFolder) {
            if (child.status.kind == EntryKind::regularFile && !child.status.isLink &&
                sizes.contains(child.status.size) && !isHiddenRunFile(child.name))
                addEntry(top.path, child.name, child.status.size);
            continue;
        }
        ReadFolder sub = reader.next();
        if (sub.outcome == ReadFolder::Outcome::alreadyListed)
            continue;
        if (sub.outcome == ReadFolder::Outcome::failed) {
            m_error = sub.errorCode;
            return;
        }
        readPendingStatus(sub);
        QByteArray path = top.path + child.name + '/';
        open.push_back({std::move(path), std::move(sub.children)}); // `top` is not used past this point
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

std::vector<quint32> LibraryIndex::ofSize(qint64 size) const {
    std::vector<quint32> found;
    const auto walkedEnd = m_entries.begin() + m_walked;
    const auto [from, to] = std::equal_range(m_entries.begin(), walkedEnd, size, [](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Entry>)
            return a.size < b;
        else
            return a < b.size;
    });
    for (auto entry = from; entry != to; ++entry)
        found.push_back(quint32(entry - m_entries.begin()));
    // QMultiHash gives the latest first.
    const auto added = m_added.values(size);
    for (auto index = added.crbegin(); index != added.crend(); ++index)
        found.push_back(*index);
    return found;
}

bool LibraryIndex::readHead(Entry& entry) {
    if (entry.state != State::unread)
        return entry.state == State::read;
    entry.state = State::gone;
    int error = 0;
    const bool planned = entry.content >= 0;
    const FileHandle file =
        fileSystem::openToRead(contentOf(entry), planned ? fileSystem::Links::follow : fileSystem::Links::leave, error);
    FileStatus status;
    if (!file.isValid() || fileSystem::statusOf(file, status) != 0 || !status.isFile() || status.size != entry.size)
        return false;
    char buffer[headBytes];
    qint64 length = 0;
    if (!readStart(file, entry.size, buffer, length) ||
        (!planned && QByteArrayView(buffer, length).startsWith(journalStart)))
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
    std::vector<quint32> candidates = ofSize(status.size);
    if (candidates.empty())
        return candidates;
    char buffer[headBytes];
    qint64 length = 0;
    if (!readStart(source, status.size, buffer, length))
        return {};
    const quint64 head = headDigest(buffer, length);
    // The first files of a size many share (a camera's raw files) are read on every core: each
    // read is short and waits mostly for the system. Each entry is read by one thread only.
    std::vector<quint32> unread;
    for (const quint32 index : candidates) {
        if (m_entries[index].state == State::unread)
            unread.push_back(index);
    }
    if (unread.size() >= parallelHeads)
        QtConcurrent::blockingMap(unread, [this](quint32 index) { readHead(m_entries[index]); });
    std::erase_if(candidates,
                  [&](quint32 index) { return !readHead(m_entries[index]) || m_entries[index].head != head; });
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

std::unique_ptr<IdenticalCopy> LibraryIndex::find(const QString& source, const IdenticalCopy::Exists& exists) {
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
