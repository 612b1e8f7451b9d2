#include "placement/content_digest.h"

#include "files/file_system.h"

#include <xxhash.h>

struct ContentDigest::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

ContentDigest::ContentDigest()
    : m_state(std::make_unique<State>()) {
    XXH3_128bits_reset(m_state->xxh);
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(const char* data, size_t length) {
    XXH3_128bits_update(m_state->xxh, data, length);
}

QString ContentDigest::hex() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(m_state->xxh);
    return QStringLiteral("%1%2")
        .arg(quint64(hash.high64), 16, 16, QLatin1Char('0'))
        .arg(quint64(hash.low64), 16, 16, QLatin1Char('0'));
}

QString ContentDigest::ofDescriptor(const FileHandle& file, int& error, bool dropCache) {
    error = 0;
    if (dropCache)
        fileSystem::advise(file, fileSystem::CacheAdvice::dropCached); // advice only: a refusal still reads
    fileSystem::advise(file, fileSystem::CacheAdvice::sequential);
    // Larger than the copy's blocks of 128 KiB, which are a writer's choice: a card read back from the
    // disk after its pages were dropped ran here at 3.5-4.3 GB/s in blocks of 1 MiB, 3.4-4.1 in
    // 512 KiB, 2.8-3.1 in 4 MiB and 1.2-2.0 in 128 KiB (1.7-2.4 with any of them while the disk was
    // also writing).
    constexpr qint64 blockSize = 1 << 20;
    thread_local const std::unique_ptr<char[]> buffer(new char[blockSize]); // one per thread, not per file
    ContentDigest digest;
    for (qint64 offset = 0;;) {
        qint64 length = 0;
        if ((error = fileSystem::readAt(file, offset, buffer.get(), blockSize, length)) != 0)
            return QString();
        digest.add(buffer.get(), size_t(length));
        // Fewer bytes than asked only at the end of the file.
        if (length < blockSize)
            return digest.hex();
        offset += length;
    }
}

QString ContentDigest::ofFile(const QString& path, int& error, bool dropCache) {
    const FileHandle file = fileSystem::openToRead(path, error);
    if (!file.isValid())
        return QString();
    return ofDescriptor(file, error, dropCache);
}
