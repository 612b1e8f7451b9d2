// The photo readers: Exiv2 on the file itself, and on the Exif block that libheif takes out of HEIF.
#include "capture_date_reader.h"
#include "exif_metadata_date.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace {

// Exiv2 writes warnings about damaged files to stderr; a run reading thousands of files from phones
// and old cards must print nothing. Its XMP toolkit also needs one initialization before any thread
// uses it.
void prepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::XmpParser::initialize();
    });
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
    static const Exiv2::XmpKey xmpKeys[] = {Exiv2::XmpKey("Xmp.photoshop.DateCreated"),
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
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        return exifMetadataDate(image->exifData(), image->xmpData());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace captureDates
