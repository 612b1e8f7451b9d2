// Videos: the creation time among the container's tags, read by libavformat from the header alone.
#include "dates/avformat_library.h"
#include "dates/capture_date_reader.h"

#include <cstring>

namespace {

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

const char* tag(const AvformatLibrary& library, const AVDictionary* tags, const char* key) {
    const AVDictionaryEntry* entry = library.dictGet(tags, key, nullptr, 0);
    return entry ? entry->value : nullptr;
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> readWithAvformat(const char* nativePath) {
    const AvformatLibrary* library = AvformatLibrary::instance();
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
            // AVI's creation time is its IDIT chunk, the camera's clock as it showed: no zone to convert.
            const bool wallClock = context->iformat && std::strcmp(context->iformat->name, "avi") == 0;
            if (std::optional<QDateTime> time =
                    wallClock ? wallClockTime(QString::fromUtf8(creation)) : utcCreationTime(creation))
                date = CaptureDate{*time, DateOrigin::video};
        }
    }
    library->closeInput(&context);
    return date;
}

} // namespace captureDates
