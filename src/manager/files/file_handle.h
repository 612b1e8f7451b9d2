#pragma once

#include <QtGlobal>

#include <utility>

#ifdef Q_OS_WIN
#include <string>
#endif

// The one owner of an open file or folder of the file layer (file_system.h): a descriptor on POSIX, a
// HANDLE on Windows. It closes what it holds when it goes, on every path out of the code that opened
// it, and can only be moved, never copied.
class FileHandle final {
public:
#ifdef Q_OS_WIN
    using Native = void*; // a HANDLE; INVALID_HANDLE_VALUE when none
    static Native invalidNative() {
        return reinterpret_cast<void*>(qintptr(-1));
    }
#else
    using Native = int;
    static constexpr Native invalidNative() {
        return -1;
    }
#endif

    FileHandle() = default;
    explicit FileHandle(Native native)
        : m_native(native) {}
    ~FileHandle() {
        reset();
    }
    FileHandle(FileHandle&& other) noexcept
        : m_native(other.release())
#ifdef Q_OS_WIN
        , m_path(std::move(other.m_path))
#endif
    {
    }
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
#ifdef Q_OS_WIN
            m_path = std::move(other.m_path);
#endif
            reset(other.release());
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    Native native() const {
        return m_native;
    }
    bool isValid() const {
        return m_native != invalidNative();
    }

    // Hands what it holds to a new owner without closing it.
    Native release() {
        return std::exchange(m_native, invalidNative());
    }

    // Closes what is held now, if anything, and takes `native`. Gives 0 or the error of the closing.
    int reset(Native native = invalidNative()) {
        const Native old = std::exchange(m_native, native);
        return old == invalidNative() ? 0 : closeNative(old);
    }

#ifdef Q_OS_WIN
    // Windows has no calls relative to an open folder: a folder's handle keeps the path it was opened
    // by (a \\?\ path), which the layer joins names to, and the handle keeps the folder from being
    // renamed or removed meanwhile.
    const std::wstring& path() const {
        return m_path;
    }
    void setPath(std::wstring path) {
        m_path = std::move(path);
    }
#endif

private:
    static int closeNative(Native native); // in the layer's side for the system

    Native m_native = invalidNative();
#ifdef Q_OS_WIN
    std::wstring m_path;
#endif
};
