#include "dates/media_content.h"

#include "files/file_system.h"
#include "files/native_path.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using Bytes = std::basic_string_view<unsigned char>;

bool startsWith(Bytes head, std::string_view magic, std::size_t at = 0) {
    return head.size() >= at + magic.size() && std::memcmp(head.data() + at, magic.data(), magic.size()) == 0;
}

std::string_view fourCc(Bytes head, std::size_t at) {
    return std::string_view(reinterpret_cast<const char*>(head.data() + at), 4);
}

std::uint32_t bigEndian32(Bytes head, std::size_t at) {
    return (std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) | (std::uint32_t(head[at + 2]) << 8) |
           std::uint32_t(head[at + 3]);
}

// The brands of still pictures in HEIF (ISO/IEC 23008-12) and AVIF.
bool isHeifBrand(std::string_view brand) {
    static constexpr std::array<std::string_view, 13> brands = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm",
                                                                "hevs", "mif1", "mif2", "msf1", "avif", "avis"};
    return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

// An ISO base media file starts with its "ftyp" box: the major brand, a version, then compatible
// brands. The major brand says what the file is; a file whose major brand is neither a picture's
// nor Canon's is a video, and goes where videos go.
MediaContent isoBaseMedia(Bytes head) {
    const std::string_view major = fourCc(head, 8);
    if (major == "crx ")
        return MediaContent::canonRaw3;
    if (isHeifBrand(major))
        return MediaContent::heif;
    const std::size_t end = std::min<std::size_t>(bigEndian32(head, 0), head.size());
    for (std::size_t at = 16; at + 4 <= end; at += 4) {
        const std::string_view brand = fourCc(head, at);
        if (brand == "heic" || brand == "avif")
            return MediaContent::heif;
    }
    return MediaContent::video;
}

// An XMP sidecar is text, perhaps after a byte-order mark and blank lines, that opens with the
// packet's wrapper or its root element within its first bytes.
bool isXmpPacket(Bytes head) {
    std::size_t at = startsWith(head, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    if (at >= head.size() || head[at] != '<')
        return false;
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    return text.find("<?xpacket", at) != std::string_view::npos ||
           text.find("<x:xmpmeta", at) != std::string_view::npos ||
           text.find("<x:xapmeta", at) != std::string_view::npos;
}

bool isStillImage(Bytes head) {
    static constexpr std::string_view magics[] = {
        std::string_view("\xFF\xD8\xFF", 3),              // JPEG
        std::string_view("II*\0", 4),                     // TIFF, and the RAWs built on it (DNG, CR2, NEF, ARW, PEF…)
        std::string_view("MM\0*", 4),                     // big-endian TIFF
        std::string_view("IIRO", 4),                      // Olympus ORF
        std::string_view("IIRS", 4),                      // Olympus ORF
        std::string_view("MMOR", 4),                      // Olympus ORF
        std::string_view("IIU\0", 4),                     // Panasonic RW2
        std::string_view("\x89PNG\r\n\x1A\n", 8),         // PNG
        std::string_view("\0MRM", 4),                     // Minolta MRW
        std::string_view("FUJIFILMCCD-RAW", 15),          // Fujifilm RAF
        std::string_view("8BPS", 4),                      // Photoshop
        std::string_view("\0\0\0\x0CjP  \r\n\x87\n", 12), // JPEG 2000
        std::string_view("GIF8", 4),                      // GIF
        std::string_view("BM", 2),                        // BMP
        std::string_view("\xFF\x01"
                         "Exiv2",
                         7), // Exiv2's own metadata file
    };
    for (const std::string_view magic : magics) {
        if (startsWith(head, magic))
            return true;
    }
    // WebP: a RIFF file of form WEBP.
    return startsWith(head, "RIFF") && startsWith(head, "WEBP", 8);
}

bool isVideo(Bytes head) {
    static constexpr std::string_view quickTimeAtoms[] = {"moov", "mdat", "wide", "free", "skip", "pnot", "junk"};
    // QuickTime files of old cameras start with another atom than "ftyp".
    if (head.size() >= 8 &&
        std::find(std::begin(quickTimeAtoms), std::end(quickTimeAtoms), fourCc(head, 4)) != std::end(quickTimeAtoms))
        return true;
    if (startsWith(head, "RIFF") && (startsWith(head, "AVI ", 8) || startsWith(head, "AVIX", 8)))
        return true;
    if (startsWith(head, "\x1A\x45\xDF\xA3")) // Matroska, WebM (EBML)
        return true;
    if (startsWith(head, std::string_view("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8))) // ASF, WMV
        return true;
    return startsWith(head, std::string_view("\0\0\1\xBA", 4)) || startsWith(head, "FLV"); // MPEG-PS, Flash video
}

// MPEG transport stream (188-byte packets), and AVCHD's M2TS (192: a 4-byte time code first).
bool isTransportStream(Bytes head) {
    const auto syncs = [head](std::size_t first, std::size_t packet) {
        return head.size() >= first + packet + 1 && head[first] == 0x47 && head[first + packet] == 0x47;
    };
    return syncs(0, 188) || syncs(4, 192);
}

} // namespace

MediaContent mediaContentOf(const unsigned char* data, std::size_t size) {
    const Bytes head(data, std::min(size, mediaContentHeadSize));
    if (head.size() >= 16 && startsWith(head, "ftyp", 4))
        return isoBaseMedia(head);
    if (startsWith(head, "II") && startsWith(head, "HEAPCCDR", 6))
        return MediaContent::canonRaw;
    if (startsWith(head, "FOVb"))
        return MediaContent::sigmaRaw;
    if (isStillImage(head))
        return MediaContent::stillImage;
    if (isVideo(head))
        return MediaContent::video;
    if (isTransportStream(head))
        return MediaContent::transportStream;
    if (isXmpPacket(head))
        return MediaContent::xmpPacket;
    return MediaContent::unknown;
}

std::vector<unsigned char> firstBytesOf(const char* nativePath, std::size_t limit) {
    int error = 0;
    const FileHandle file = fileSystem::openToRead(pathFromNative(nativePath), error);
    if (!file.isValid())
        return {};
    return readBytesAt(file, 0, limit);
}

std::vector<unsigned char> readBytesAt(const FileHandle& file, qint64 offset, std::size_t size) {
    if (offset < 0)
        return {};
    std::vector<unsigned char> data(size);
    qint64 got = 0;
    if (fileSystem::readAt(file, offset, reinterpret_cast<char*>(data.data()), qint64(data.size()), got) != 0)
        return {};
    data.resize(std::size_t(got));
    return data;
}

MediaContent mediaContentOfFile(const char* nativePath) {
    const std::vector<unsigned char> head = firstBytesOf(nativePath, mediaContentHeadSize);
    return mediaContentOf(head.data(), head.size());
}
