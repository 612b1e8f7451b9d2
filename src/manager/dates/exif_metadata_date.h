#pragma once

// The date rules on metadata Exiv2 has decoded, shared by the readers of whole files and of the
// blocks libheif takes out of HEIF files. Inside the engine only: it names Exiv2's types.

#include "dates/capture_date.h"

#include <cstddef>
#include <optional>
#include <string>

namespace Exiv2 {
class ExifData;
class XmpData;
} // namespace Exiv2

// Exif DateTimeOriginal (in the Exif or the main directory), then DateTimeDigitized, then XMP
// photoshop:DateCreated and xmp:CreateDate: the first that holds a real date.
std::optional<CaptureDate> exifMetadataDate(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp);
// The same on a bare Exif block (from its TIFF header on), or on an XMP packet.
std::optional<CaptureDate> decodeExifBlock(const unsigned char* data, std::size_t size);
std::optional<CaptureDate> decodeXmpPacket(const std::string& packet);
