// The photo readers: Exiv2 on the file itself, and on the Exif block that libheif takes out of HEIF.
#include "dates/capture_date_reader.h"
#include "dates/exif_metadata_date.h"
#include "files/file_system.h"
#include "files/native_path.h"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// An XMP sidecar larger than this is no sidecar: it is not read.
constexpr std::size_t largestXmpSidecar = 8 * 1024 * 1024;

// Exiv2 writes warnings about damaged files to stderr; a run reading thousands of files from phones
// and old cards must print nothing. Its XMP toolkit also needs one initialization before any thread
// uses it. Its ISO base media parser stays off (as it is by default): HEIF goes to libheif.
void prepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(false);
    });
}

// The kinds of still picture whose parsers Exiv2 may run here. Its video parsers (QuickTime, RIFF,
// Matroska, ASF) and its ISO base media parser crash or loop on malformed files; a file Exiv2 takes
// for one of those is never parsed, whatever its first bytes looked like to us.
bool isStillImageType(int type) {
    namespace T = Exiv2::ImageType;
    static constexpr int stills[] = {T::jpeg, T::exv, T::crw, T::tiff, T::mrw, T::png, T::cr2, T::raf, T::orf,
                                     T::gif,  T::psd, T::tga, T::bmp,  T::jp2, T::rw2, T::pgf, T::eps, T::webp};
    return std::find(std::begin(stills), std::end(stills), type) != std::end(stills);
}

// At most `limit` bytes of the file at `nativePath`; nullopt when it cannot be read or is longer.
std::optional<std::string> smallFile(const char* nativePath, std::size_t limit) {
    int error = 0;
    const FileHandle file = fileSystem::openToRead(pathFromNative(nativePath), error);
    if (!file.isValid())
        return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        qint64 got = 0;
        if (fileSystem::readSome(file, buffer, qint64(sizeof buffer), got) != 0)
            return std::nullopt;
        if (got == 0)
            return text;
        if (text.size() + std::size_t(got) > limit)
            return std::nullopt;
        text.append(buffer, std::size_t(got));
    }
}

std::optional<QDateTime> tagTime(const Exiv2::ExifData& exif, const Exiv2::ExifKey& key) {
    const auto tag = exif.findKey(key);
    if (tag == exif.end())
        return std::nullopt;
    return wallClockTime(QString::fromStdString(tag->toString()));
}

std::optional<QDateTime> tagTime(const Exiv2::XmpData& xmp, const Exiv2::XmpKey& key) {
    const auto tag = xmp.findKey(key);
    if (tag == xmp.end())
        return std::nullopt;
    return wallClockTime(QString::fromStdString(tag->toString()), true);
}

} // namespace

std::optional<CaptureDate> exifMetadataDate(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp) {
    // Keys built once: each construction looks its tag up in Exiv2's tables.
    static const Exiv2::ExifKey exifKeys[] = {Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"),
                                              Exiv2::ExifKey("Exif.Image.DateTimeOriginal"),
                                              Exiv2::ExifKey("Exif.Photo.DateTimeDigitized")};
    static const Exiv2::XmpKey xmpKeys[] = {Exiv2::XmpKey("Xmp.exif.DateTimeOriginal"),
                                            Exiv2::XmpKey("Xmp.photoshop.DateCreated"),
                                            Exiv2::XmpKey("Xmp.xmp.CreateDate")};
    // A zero or impossible date in one tag is no date: the next tag is asked.
    if (!exif.empty()) {
        for (const Exiv2::ExifKey& key : exifKeys) {
            if (std::optional<QDateTime> time = tagTime(exif, key))
                return CaptureDate{*time, DateOrigin::exif};
        }
    }
    if (!xmp.empty()) {
        for (const Exiv2::XmpKey& key : xmpKeys) {
            if (std::optional<QDateTime> time = tagTime(xmp, key))
                return CaptureDate{*time, DateOrigin::xmp};
        }
    }
    return std::nullopt;
}

std::optional<CaptureDate> decodeExifBlock(const unsigned char* data, size_t size) {
    prepareExiv2();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, data, long(size));
        return exifMetadataDate(exif, Exiv2::XmpData());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<CaptureDate> decodeXmpPacket(const std::string& packet) {
    prepareExiv2();
    try {
        Exiv2::XmpData xmp;
        if (Exiv2::XmpParser::decode(xmp, packet) != 0)
            return std::nullopt;
        return exifMetadataDate(Exiv2::ExifData(), xmp);
    } catch (...) {
        return std::nullopt;
    }
}

namespace captureDates {

std::optional<CaptureDate> readWithExiv2(const char* nativePath) {
    prepareExiv2();
    // Exiv2 reads only the metadata segments of the file: in a JPEG, those before the picture.
    // Whatever it throws at a damaged or foreign file means "no date here".
    try {
        auto image = Exiv2::ImageFactory::open(std::string(nativePath), false);
        if (!image.get() || !isStillImageType(image->imageType()))
            return std::nullopt;
        image->readMetadata();
        return exifMetadataDate(image->exifData(), image->xmpData());
    } catch (...) {
        return std::nullopt;
    }
}

// Exiv2's reader of XMP sidecars turns their dates into Exif ones through the machine's time zone;
// the packet itself, decoded alone, keeps each date as it was written.
std::optional<CaptureDate> readXmpSidecar(const char* nativePath) {
    const std::optional<std::string> packet = smallFile(nativePath, largestXmpSidecar);
    return packet ? decodeXmpPacket(*packet) : std::nullopt;
}

} // namespace captureDates
