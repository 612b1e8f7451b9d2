// Canon CR3: an ISO base media file whose Exif lies in the boxes CMT1 to CMT4 of a Canon "uuid" box
// inside "moov", each a TIFF structure of its own. CMT2 holds the Exif directory as its first one,
// where DateTimeOriginal is; Exiv2 decodes it from the bytes alone.
#include "dates/capture_date_reader.h"
#include "dates/exif_metadata_date.h"
#include "dates/media_content.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The metadata boxes come first in a CR3, before the previews and the picture: within a few dozen
// kilobytes. No more than this is read.
constexpr std::size_t canonHeadSize = 512 * 1024;

constexpr unsigned char canonUuid[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                         0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

struct Box {
    std::size_t body = 0; // where its content starts
    std::size_t end = 0;  // where it ends, within the bytes read
};

std::uint64_t bigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The first box of type `type` among those from `from` to `to` of `data`; nullopt when none is whole
// there. Each step moves on by a box's whole size, at least its 8-byte header.
std::optional<Box> findBox(const std::vector<unsigned char>& data, std::size_t from, std::size_t to, const char* type) {
    std::size_t at = from;
    while (to >= 8 && at <= to - 8) {
        std::uint64_t size = bigEndian(&data[at], 4);
        std::size_t header = 8;
        if (size == 1) {
            if (at + 16 > to)
                return std::nullopt;
            size = bigEndian(&data[at + 8], 8);
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        if (size < header || size > to - at)
            return std::nullopt;
        if (std::memcmp(&data[at + 4], type, 4) == 0)
            return Box{at + header, at + std::size_t(size)};
        at += std::size_t(size);
    }
    return std::nullopt;
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> readCanonRaw3(const char* nativePath) {
    const std::vector<unsigned char> data = firstBytesOf(nativePath, canonHeadSize);
    const std::optional<Box> moov = findBox(data, 0, data.size(), "moov");
    if (!moov)
        return std::nullopt;
    // moov holds several uuid boxes; Canon's is told by its 16-byte identifier.
    for (std::size_t at = moov->body; at < moov->end;) {
        const std::optional<Box> uuid = findBox(data, at, moov->end, "uuid");
        if (!uuid || uuid->end - uuid->body < sizeof canonUuid)
            return std::nullopt;
        at = uuid->end;
        if (std::memcmp(&data[uuid->body], canonUuid, sizeof canonUuid) != 0)
            continue;
        const std::optional<Box> exif = findBox(data, uuid->body + sizeof canonUuid, uuid->end, "CMT2");
        if (!exif)
            return std::nullopt;
        return decodeExifBlock(&data[exif->body], exif->end - exif->body);
    }
    return std::nullopt;
}

} // namespace captureDates
