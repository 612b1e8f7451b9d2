#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

// The one owner of a file descriptor: it closes the descriptor when it goes, on every path out of
// the code that opened it, and can only be moved, never copied.
class UniqueFd final {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

    // Hands the descriptor to a new owner (fdopendir, for one) without closing it.
    int release() { return std::exchange(m_fd, -1); }

    // Closes the descriptor held now, if any, and takes `fd`. Gives 0 or close's error number.
    int reset(int fd = -1) {
        const int old = std::exchange(m_fd, fd);
        if (old < 0)
            return 0;
        // close is not retried on EINTR on Linux: the descriptor is gone either way.
        return ::close(old) == 0 ? 0 : errno;
    }

private:
    int m_fd = -1;
};

// A folder listing open on a descriptor; closing it closes the descriptor too.
struct FolderStreamCloser {
    void operator()(DIR* stream) const { ::closedir(stream); }
};
using FolderStream = std::unique_ptr<DIR, FolderStreamCloser>;

// The listing of the folder open as `folder`, which it then owns; null with errno set on failure,
// when `folder` keeps the descriptor and closes it.
inline FolderStream openFolderStream(UniqueFd& folder) {
    FolderStream stream(::fdopendir(folder.get()));
    if (stream)
        folder.release();
    return stream;
}
