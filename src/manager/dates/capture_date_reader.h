#pragma once

#include "dates/capture_date.h"

#include <QString>

#include <optional>

// Reads the date a photo or video was taken from the metadata at the head of the file. The name
// says whether to look (a photo's, a video's or an XMP sidecar's extension), so that other files
// cost no read at all; the first bytes say which library looks, so that none parses a kind it was
// not made for: Exiv2 for JPEG, TIFF, RAW, PNG and WebP (never its video parsers); libheif for HEIC,
// HEIF and AVIF, whose Exif block Exiv2 decodes, as it decodes the Exif boxes found here in Canon's
// CR3; Canon's CRW and Sigma's X3F read here, their clocks as they stand; AVCHD's MTS by the time
// its camcorder writes into the video stream; libavformat for the container tags of MP4, MOV, 3GP,
// MKV and AVI, without probing the streams; Exiv2's XMP parser alone for XMP sidecars. The libraries'
// own messages are silenced: a damaged file prints nothing and gives nullopt, as does a file without
// a date or of another kind.
namespace captureDates {

// Photos: Exif DateTimeOriginal, then DateTimeDigitized (CreateDate), then XMP exif:DateTimeOriginal,
// photoshop:DateCreated and xmp:CreateDate, each the camera's wall-clock time as it stands; XMP
// sidecars: the same XMP properties, as written. Videos: Apple's com.apple.quicktime.creationdate as
// its wall-clock time, else the container's creation_time, UTC, in local time; in AVI, whose
// creation time (the IDIT chunk) is the camera's clock, that time as it stands.
std::optional<CaptureDate> read(const QString& path);

// Whether `path` is of a kind whose date read() looks for, a photo or a video. XMP sidecars are not
// media files, though read() reads their dates.
bool isMediaFile(const QString& path);
// Whether `path` is named as a photo (a RAW, a JPEG, a HEIC…), not a video.
bool isPhotoFile(const QString& path);

// The readers of each library, on the native path. Each is safe to call from any one thread at a time.
std::optional<CaptureDate> readWithExiv2(const char* nativePath);
std::optional<CaptureDate> readWithHeif(const char* nativePath);
std::optional<CaptureDate> readWithAvformat(const char* nativePath);
std::optional<CaptureDate> readXmpSidecar(const char* nativePath);
std::optional<CaptureDate> readCanonRaw3(const char* nativePath);
// Canon's CRW and Sigma's X3F, whose time stamps are the camera's clock, and AVCHD's recording time
// (the camcorder's clock), read through the file layer.
std::optional<CaptureDate> readCanonRaw(const QString& path);
std::optional<CaptureDate> readSigmaRaw(const char* nativePath);
std::optional<CaptureDate> readAvchd(const char* nativePath);

} // namespace captureDates
