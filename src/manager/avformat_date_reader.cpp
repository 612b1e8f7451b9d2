// Videos: the creation time among the container's tags, read by libavformat from the header alone.
#include "capture_date_reader.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <dlfcn.h>
#include <optional>
#include <string>

#define PLIVRA_STRINGIFIED(x) #x
#define PLIVRA_LIBRARY_NAME(name, major) "lib" name ".so." PLIVRA_STRINGIFIED(major)

namespace {

// libavformat brings every codec library of the system with it: loading and binding them takes some
// 80 ms, more than the listing of tens of thousands of files, at every start of either program. Most
// runs read no video's date, so the library is opened at the first video instead, once, and stays.
struct Avformat {
    decltype(&av_log_set_level) setLogLevel = nullptr;
    decltype(&av_dict_get) dictionaryGet = nullptr;
    decltype(&avformat_open_input) openInput = nullptr;
    decltype(&avformat_close_input) closeInput = nullptr;
};

template <typename Function> bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The library's functions, or null when it can't be opened (then no video's date is read).
const Avformat* avformat() {
    static const std::optional<Avformat> loaded = []() -> std::optional<Avformat> {
        void* util = ::dlopen(PLIVRA_LIBRARY_NAME("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        void* format = ::dlopen(PLIVRA_LIBRARY_NAME("avformat", LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
        Avformat functions;
        if (!util || !format || !bind(util, "av_log_set_level", functions.setLogLevel) ||
            !bind(util, "av_dict_get", functions.dictionaryGet) ||
            !bind(format, "avformat_open_input", functions.openInput) ||
            !bind(format, "avformat_close_input", functions.closeInput))
            return std::nullopt;
        functions.setLogLevel(AV_LOG_QUIET);
        return functions;
    }();
    return loaded ? &*loaded : nullptr;
}

// The UTC time "2020-01-01T05:30:00.000000Z" in local time; nullopt for the zero times of the
// QuickTime and Unix epochs, which muxers write when they know no date.
std::optional<QDateTime> utcCreationTime(const char* text) {
    std::optional<QDateTime> time = wallClockTime(QString::fromUtf8(text));
    if (!time)
        return std::nullopt;
    const QDateTime utc(time->date(), time->time(), Qt::UTC);
    if (utc == QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC) ||
        utc == QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC))
        return std::nullopt;
    return utc.toLocalTime();
}

const char* tag(const Avformat& library, const AVDictionary* tags, const char* key) {
    const AVDictionaryEntry* entry = library.dictionaryGet(tags, key, nullptr, 0);
    return entry ? entry->value : nullptr;
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> readWithAvformat(const char* nativePath) {
    const Avformat* library = avformat();
    if (!library)
        return std::nullopt;
    AVFormatContext* context = nullptr;
    // "file:" keeps a name with a colon from being taken for another protocol.
    const std::string url = std::string("file:") + nativePath;
    if (library->openInput(&context, url.c_str(), nullptr, nullptr) != 0)
        return std::nullopt;
    std::optional<CaptureDate> date;
    // Apple's tag is the wall-clock time where the video was taken, with its offset; the time as it
    // stands is the day there.
    if (const char* apple = tag(*library, context->metadata, "com.apple.quicktime.creationdate")) {
        if (std::optional<QDateTime> time = wallClockTime(QString::fromUtf8(apple)))
            date = CaptureDate{*time, DateOrigin::video};
    }
    if (!date) {
        const char* creation = tag(*library, context->metadata, "creation_time");
        for (unsigned i = 0; !creation && i < context->nb_streams; ++i)
            creation = tag(*library, context->streams[i]->metadata, "creation_time");
        if (creation) {
            if (std::optional<QDateTime> time = utcCreationTime(creation))
                date = CaptureDate{*time, DateOrigin::video};
        }
    }
    library->closeInput(&context);
    return date;
}

} // namespace captureDates
