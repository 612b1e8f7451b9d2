#pragma once

#include "capture_date.h"

#include <QString>

#include <optional>

// Reads the date a photo or video was taken from the metadata at the head of the file, with the
// library each kind of file calls for: Exiv2 for JPEG, TIFF, RAW, PNG, WebP and XMP; libheif for the
// Exif block of HEIC, HEIF and AVIF, decoded by Exiv2; libavformat for the container tags of MP4,
// MOV, 3GP, MKV and AVI, without probing the streams. The kind is told by the extension, so that
// other files cost no read at all. The libraries' own messages are silenced: a damaged file prints
// nothing and gives nullopt, as does a file without a date or of another kind.
namespace captureDates {

// Photos: Exif DateTimeOriginal, then DateTimeDigitized (CreateDate), then XMP photoshop:DateCreated
// and xmp:CreateDate, each the camera's wall-clock time as it stands. Videos: Apple's
// com.apple.quicktime.creationdate as its wall-clock time, else the container's creation_time, UTC,
// in local time.
std::optional<CaptureDate> read(const QString& path);

// Whether `path` is of a kind whose date read() looks for, a photo or a video. XMP sidecars are not
// media files, though read() reads their dates.
bool isMediaFile(const QString& path);

// The readers of each library, on the native path. Each is safe to call from any one thread at a time.
std::optional<CaptureDate> readWithExiv2(const char* nativePath);
std::optional<CaptureDate> readWithHeif(const char* nativePath);
std::optional<CaptureDate> readWithAvformat(const char* nativePath);

} // namespace captureDates
