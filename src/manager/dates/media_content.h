#pragma once

#include "files/file_handle.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

// What a file holds, told by its first bytes whatever its name says, so that each metadata parser
// sees only files of its own kind. A video renamed .jpg (or a damaged file from a card) handed to
// Exiv2 would reach its video parsers, which crash or loop on malformed input; a JPEG renamed .heic
// would get no date from libheif.
enum class MediaContent {
    unknown,
    stillImage,      // JPEG, TIFF and the TIFF-based RAWs, PNG, WebP, MRW, RAF, PSD, JPEG 2000, GIF, BMP
    xmpPacket,       // an XMP sidecar's text
    heif,            // ISO base media with a HEIF or AVIF brand
    canonRaw3,       // ISO base media with Canon's "crx " brand (CR3)
    canonRaw,        // Canon's CRW: a little-endian CIFF heap
    sigmaRaw,        // Sigma's X3F ("FOVb")
    transportStream, // MPEG-TS, and AVCHD's M2TS (.mts, .m2ts) of 192-byte packets
    video,           // any other ISO base media or QuickTime, RIFF AVI, Matroska/WebM, MPEG-TS, MPEG-PS, ASF, FLV
};

// How many of a file's first bytes mediaContentOf() looks at, at most.
constexpr std::size_t mediaContentHeadSize = 4096;

// The content of a file whose first `size` bytes are `head`.
MediaContent mediaContentOf(const unsigned char* head, std::size_t size);
// The content of the file at `nativePath`, from one read of its first bytes; unknown when it cannot
// be opened or read.
MediaContent mediaContentOfFile(const char* nativePath);
// At most `limit` of the first bytes of the file at `nativePath`, fewer when it is shorter; empty when
// it cannot be opened. Opened without blocking, so that a FIFO put in the file's place meanwhile is
// not waited on.
std::vector<unsigned char> firstBytesOf(const char* nativePath, std::size_t limit);
// The `size` bytes of `file` from `offset`, fewer at its end; empty when they cannot be read.
std::vector<unsigned char> readBytesAt(const FileHandle& file, qint64 offset, std::size_t size);
