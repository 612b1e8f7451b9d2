#include "content_digest.h"

#include "native_path.h"
#include "unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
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

QString ContentDigest::ofDescriptor(int fd, int& error, bool dropCache) {
    error = 0;
    if (dropCache)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); // advice only: a refusal still reads the bytes
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr size_t blockSize = 1 << 20;
    thread_local const std::unique_ptr<char[]> buffer(new char[blockSize]); // one per thread, not per file
    ContentDigest digest;
    off_t offset = 0;
    for (;;) {
        const ssize_t length = ::pread(fd, buffer.get(), blockSize, offset);
        if (length == 0)
            return digest.hex();
        if (length < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return QString();
        }
        digest.add(buffer.get(), size_t(length));
        offset += length;
    }
}

QString ContentDigest::ofFile(const QString& path, int& error, bool dropCache) {
    const UniqueFd fd(::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.isValid()) {
        error = errno;
        return QString();
    }
    return ofDescriptor(fd.get(), error, dropCache);
}
