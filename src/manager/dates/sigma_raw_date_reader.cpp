// Sigma X3F: a "FOVb" header, sections, and at the end the offset of their directory ("SECd"). The
// properties section ("SECp") holds UTF-16 name and value pairs; its TIME is the camera's clock in
// seconds since 1970 as if it were UTC, a clock that knows no zone. Files of the later models also
// hold a JPEG preview ("SECi", JPEG format) whose Exif, written first in it, has DateTimeOriginal:
// the date of a file whose properties carry no time. Exiv2 reads neither.
#include "dates/capture_date_reader.h"
#include "dates/exif_metadata_date.h"
#include "dates/media_content.h"
#include "files/file_system.h"
#include "files/native_path.h"

#include <QDateTime>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A camera writes a handful of sections; a directory of more belongs to a damaged file.
constexpr std::uint32_t mostSections = 64;
// The properties are a few kilobytes of text; a larger section is not read.
constexpr std::uint32_t largestProperties = 256 * 1024;
// The Exif segment comes first in the preview, and is at most 64 KiB long.
constexpr std::uint32_t previewHead = 70 * 1024;
constexpr std::uint32_t jpegFormat = 18;

std::uint32_t littleEndian32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
           (std::uint32_t(bytes[at + 3]) << 24);
}

bool startsWith(const Bytes& bytes, std::size_t at, const char* magic) {
    const std::size_t size = std::strlen(magic);
    return bytes.size() >= at + size && std::memcmp(bytes.data() + at, magic, size) == 0;
}

struct Section {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    char kind[4] = {};
};

// The sections the directory at the end of `file` (of `size` bytes) lists.
std::vector<Section> sectionsOf(const FileHandle& file, qint64 size) {
    const Bytes tail = readBytesAt(file, size - 4, 4);
    if (tail.size() != 4)
        return {};
    const std::uint32_t directory = littleEndian32(tail, 0);
    const Bytes head = readBytesAt(file, directory, 12);
    if (head.size() != 12 || !startsWith(head, 0, "SECd"))
        return {};
    const std::uint32_t count = littleEndian32(head, 8);
    if (count > mostSections)
        return {};
    const Bytes entries = readBytesAt(file, qint64(directory) + 12, std::size_t(count) * 12);
    std::vector<Section> sections;
    for (std::size_t at = 0; at + 12 <= entries.size(); at += 12) {
        Section section{littleEndian32(entries, at), littleEndian32(entries, at + 4), {}};
        std::memcpy(section.kind, entries.data() + at + 8, 4);
        if (qint64(section.offset) + section.length <= size)
            sections.push_back(section);
    }
    return sections;
}

// The UTF-16 text from character `at` of `characters` to its terminating zero.
QString textAt(const Bytes& characters, std::size_t at) {
    QString text;
    for (std::size_t i = at * 2; i + 1 < characters.size(); i += 2) {
        const char16_t unit = char16_t(characters[i] | (characters[i + 1] << 8));
        if (unit == 0)
            return text;
        text.append(QChar(unit));
    }
    return {};
}

// The time of the properties section `section`: seconds, read as the camera's clock.
std::optional<CaptureDate> propertiesTime(const FileHandle& file, const Section& section) {
    if (section.length > largestProperties || section.length < 24)
        return std::nullopt;
    const Bytes bytes = readBytesAt(file, section.offset, section.length);
    // "SECp", its version, the number of pairs, the character format (0: UTF-16), a reserved word and
    // the number of characters; then each pair's offsets in characters, then the characters.
    if (bytes.size() != section.length || !startsWith(bytes, 0, "SECp") || littleEndian32(bytes, 12) != 0)
        return std::nullopt;
    const std::uint32_t count = littleEndian32(bytes, 8);
    const std::size_t characters = 24 + std::size_t(count) * 8;
    if (characters > bytes.size())
        return std::nullopt;
    const Bytes text(bytes.begin() + std::ptrdiff_t(characters), bytes.end());
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t pair = 24 + std::size_t(i) * 8;
        if (textAt(text, littleEndian32(bytes, pair)) != u"TIME")
            continue;
        bool isNumber = false;
        const qint64 seconds = textAt(text, littleEndian32(bytes, pair + 4)).toLongLong(&isNumber);
        if (!isNumber || seconds <= 0)
            return std::nullopt;
        const QDateTime clock = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        return CaptureDate{localWallClock(clock.date(), clock.time()), DateOrigin::exif};
    }
    return std::nullopt;
}

// The Exif date of the JPEG preview in the image section `section`, from the Exif segment that
// opens it.
std::optional<CaptureDate> previewExifDate(const FileHandle& file, const Section& section) {
    // "SECi", its version, the image's type, its format, columns, rows and row size: 28 bytes.
    const Bytes bytes = readBytesAt(file, section.offset, std::min(section.length, previewHead));
    if (bytes.size() < 28 + 12 || !startsWith(bytes, 0, "SECi") || littleEndian32(bytes, 12) != jpegFormat)
        return std::nullopt;
    constexpr std::size_t jpeg = 28;
    if (bytes[jpeg] != 0xFF || bytes[jpeg + 1] != 0xD8 || bytes[jpeg + 2] != 0xFF || bytes[jpeg + 3] != 0xE1 ||
        !startsWith(bytes, jpeg + 6, "Exif"))
        return std::nullopt;
    const std::size_t segment = (std::size_t(bytes[jpeg + 4]) << 8) | bytes[jpeg + 5];
    // The segment's length counts its own 2 bytes, then come "Exif\0\0" and the TIFF structure.
    const std::size_t tiff = jpeg + 12;
    if (segment < 8 || jpeg + 4 + segment > bytes.size())
        return std::nullopt;
    return decodeExifBlock(bytes.data() + tiff, segment - 8);
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> readSigmaRaw(const char* nativePath) {
    int error = 0;
    const FileHandle file = fileSystem::openToRead(pathFromNative(nativePath), error);
    FileStatus status;
    if (!file.isValid() || fileSystem::statusOf(file, status) != 0 || status.size < 16)
        return std::nullopt;
    const std::vector<Section> sections = sectionsOf(file, status.size);
    for (const Section& section : sections) {
        if (std::memcmp(section.kind, "PROP", 4) == 0) {
            if (std::optional<CaptureDate> date = propertiesTime(file, section))
                return date;
        }
    }
    for (const Section& section : sections) {
        if (std::memcmp(section.kind, "IMA2", 4) == 0 || std::memcmp(section.kind, "IMAG", 4) == 0) {
            if (std::optional<CaptureDate> date = previewExifDate(file, section))
                return date;
        }
    }
    return std::nullopt;
}

} // namespace captureDates
