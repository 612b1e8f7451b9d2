#include "avformat_library.h"

#include <QByteArray>
#include <QtGlobal>

#include <dlfcn.h>
#include <memory>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The name of the library whose interface the headers describe, as the system's loader knows it.
QByteArray libraryName() {
    return QByteArray("libavformat.so.").append(QByteArray::number(LIBAVFORMAT_VERSION_MAJOR));
}

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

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
    // Kept open for the life of the process: the functions below point into it.
    void* library = ::dlopen(libraryName().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = ::dlerror();
        return false;
    }
    // libavutil comes with libavformat; the handle finds its functions too.
    decltype(&::av_log_set_level) setLogLevel = nullptr;
    if (!resolve(library, "av_log_set_level", setLogLevel) || !resolve(library, "avformat_open_input", openInput) ||
        !resolve(library, "avformat_close_input", closeInput) || !resolve(library, "av_dict_get", dictGet)) {
        error = ::dlerror();
        return false;
    }
    setLogLevel(AV_LOG_QUIET);
    return true;
}
