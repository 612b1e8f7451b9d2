// Canon CRW: a CIFF heap whose time stamp record (0x180e) holds the camera's clock in seconds since
// 1970 as if it were UTC. Exiv2 turns those seconds into a date through the machine's time zone, a
// day off east or west of UTC at night; read here, the date is the clock's, wherever the run is.
#include "dates/capture_date_reader.h"
#include "dates/media_content.h"
#include "files/file_system.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <optional>

namespace {

constexpr std::uint16_t timeStampTag = 0x180e;
// Heaps inside heaps: the image properties (0x300a) and a few levels below. No file nests deeper;
// a damaged one that points back at itself stops here.
constexpr int deepestHeap = 4;
// A heap's directory is short: a few dozen records. More means a damaged file.
constexpr std::uint16_t mostRecords = 1024;

std::uint32_t littleEndian32(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return std::uint32_t(std::uint8_t(bytes[at + i])); };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

std::uint16_t littleEndian16(const QByteArray& bytes, qsizetype at) {
    return std::uint16_t(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8));
}

// The file, read through the file layer: a name that is not UTF-8 opens as well as any other.
struct CiffFile {
    FileHandle handle;
    qint64 size = 0;
};

// `size` bytes of `file` at `at`, or empty when the file is shorter.
QByteArray bytesAt(const CiffFile& file, qint64 at, qint64 size) {
    if (at < 0 || size <= 0 || at > file.size - size)
        return {};
    const std::vector<unsigned char> bytes = readBytesAt(file.handle, at, std::size_t(size));
    if (qint64(bytes.size()) != size)
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The seconds of the time stamp record in the heap from `start` to `end` of `file`, or in a heap
// within it.
std::optional<std::uint32_t> timeStampIn(const CiffFile& file, qint64 start, qint64 end, int depth) {
    if (depth > deepestHeap || end - start < 4)
        return std::nullopt;
    // The heap ends with the offset of its directory from the heap's start.
    const QByteArray tail = bytesAt(file, end - 4, 4);
    if (tail.isEmpty())
        return std::nullopt;
    const qint64 directory = start + littleEndian32(tail, 0);
    const QByteArray countBytes = bytesAt(file, directory, 2);
    if (countBytes.isEmpty() || directory >= end)
        return std::nullopt;
    const std::uint16_t count = littleEndian16(countBytes, 0);
    if (count > mostRecords)
        return std::nullopt;
    const QByteArray records = bytesAt(file, directory + 2, qint64(count) * 10);
    for (qsizetype i = 0; i < records.size(); i += 10) {
        const std::uint16_t tag = littleEndian16(records, i);
        const std::uint32_t size = littleEndian32(records, i + 2);
        const std::uint32_t offset = littleEndian32(records, i + 6);
        // The two top bits say where the value lies: 00 in the heap, 01 in the record itself.
        const bool inRecord = (tag & 0xc000) == 0x4000;
        const std::uint16_t type = tag & 0x3800;
        if ((tag & 0x3fff) == timeStampTag) {
            const QByteArray seconds = inRecord ? records.mid(i + 2, 4) : bytesAt(file, start + offset, 4);
            if (seconds.size() == 4 && (inRecord || qint64(offset) + size <= end - start))
                return littleEndian32(seconds, 0);
        } else if (!inRecord && (type == 0x2800 || type == 0x3000) && qint64(offset) + size <= end - start) {
            if (auto found = timeStampIn(file, start + offset, start + offset + size, depth + 1))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> readCanonRaw(const QString& path) {
    int error = 0;
    CiffFile file{fileSystem::openToRead(path, error), 0};
    FileStatus status;
    if (!file.handle.isValid() || fileSystem::statusOf(file.handle, status) != 0)
        return std::nullopt;
    file.size = status.size;
    // "II", the header's length, "HEAPCCDR": the root heap runs from the header's end to the file's.
    const QByteArray header = bytesAt(file, 0, 14);
    if (header.size() != 14 || !header.startsWith("II") || header.mid(6, 8) != "HEAPCCDR")
        return std::nullopt;
    const std::optional<std::uint32_t> seconds = timeStampIn(file, littleEndian32(header, 2), file.size, 0);
    if (!seconds || *seconds == 0)
        return std::nullopt;
    const QDateTime clock = QDateTime::fromSecsSinceEpoch(qint64(*seconds), Qt::UTC);
    return CaptureDate{localWallClock(clock.date(), clock.time()), DateOrigin::exif};
}

} // namespace captureDates
