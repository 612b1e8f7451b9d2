#include "dates/avformat_library.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

extern "C" {
#include <libavutil/log.h>
#include <libavutil/version.h>
}

namespace {

// The name of the library `base` ("avformat") of major version `major`, whose interface the headers
// describe, as the system's loader knows it.
QByteArray libraryName(const char* base, int major) {
#ifdef Q_OS_WIN
    return QByteArray(base).append('-').append(QByteArray::number(major)).append(".dll");
#else
    return QByteArray("lib").append(base).append(".so.").append(QByteArray::number(major));
#endif
}

#ifdef Q_OS_WIN
// Only the folder of the program and the system's own: never the current folder, which may be the
// user's origin with a planted DLL in it.
void* loadLibrary(const char* name) {
    return ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

const char* loadError() {
    return "the library or one of its functions is missing";
}

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(static_cast<HMODULE>(library), name)));
    return function != nullptr;
}
#else
void* loadLibrary(const char* name) {
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

const char* loadError() {
    return ::dlerror();
}

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}
#endif

} // namespace

const AvformatLibrary* AvformatLibrary::instance() {
    static const std::unique_ptr<AvformatLibrary> library = [] {
        std::unique_ptr<AvformatLibrary> opened(new AvformatLibrary);
        const char* error = nullptr;
        if (!opened->open(error)) {
            qWarning("The capture dates of videos cannot be read: %s", error ? error : "unknown error");
            opened.reset();
        }
        return opened;
    }();
    return library.get();
}

bool AvformatLibrary::open(const char*& error) {
    // Kept open for the life of the process: the functions below point into them. libavutil comes
    // with libavformat, which loads it; it is asked for its own functions, as Windows' loader finds a
    // function only in the library that exports it (dlsym also searches what a library brought in).
    void* format = loadLibrary(libraryName("avformat", LIBAVFORMAT_VERSION_MAJOR).constData());
    void* utilities = format ? loadLibrary(libraryName("avutil", LIBAVUTIL_VERSION_MAJOR).constData()) : nullptr;
    if (!utilities) {
        error = loadError();
        return false;
    }
    decltype(&::av_log_set_level) setLogLevel = nullptr;
    if (!resolve(utilities, "av_log_set_level", setLogLevel) || !resolve(format, "avformat_open_input", openInput) ||
        !resolve(format, "avformat_close_input", closeInput) || !resolve(utilities, "av_dict_get", dictGet)) {
        error = loadError();
        return false;
    }
    setLogLevel(AV_LOG_QUIET);
    return true;
}
