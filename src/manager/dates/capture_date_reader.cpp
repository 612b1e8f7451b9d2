#include "dates/capture_date_reader.h"
#include "dates/media_content.h"
#include "files/native_path.h"

#include <QLatin1StringView>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

enum class Kind { none, photo, xmp, video };

// Lower-case extensions, without the dot.
Kind kindOf(QStringView extension) {
    static const QLatin1StringView photos[] = {
        "jpg"_L1, "jpeg"_L1, "jpe"_L1,  "jfif"_L1, "tif"_L1, "tiff"_L1, "png"_L1, "webp"_L1, "dng"_L1, "cr2"_L1,
        "cr3"_L1, "crw"_L1,  "nef"_L1,  "nrw"_L1,  "arw"_L1, "sr2"_L1,  "srf"_L1, "orf"_L1,  "rw2"_L1, "raf"_L1,
        "pef"_L1, "srw"_L1,  "mrw"_L1,  "3fr"_L1,  "erf"_L1, "kdc"_L1,  "mos"_L1, "rwl"_L1,  "iiq"_L1, "psd"_L1,
        "jp2"_L1, "exv"_L1,  "heic"_L1, "heif"_L1, "hif"_L1, "avif"_L1, "x3f"_L1};
    static const QLatin1StringView video[] = {"mp4"_L1, "m4v"_L1,  "mov"_L1, "qt"_L1,  "3gp"_L1,  "3g2"_L1,
                                              "mkv"_L1, "webm"_L1, "avi"_L1, "mts"_L1, "m2ts"_L1, "m2t"_L1};
    const auto in = [extension](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [extension](QLatin1StringView known) {
            return extension.compare(known, Qt::CaseInsensitive) == 0;
        });
    };
    if (in(photos))
        return Kind::photo;
    if (extension.compare("xmp"_L1, Qt::CaseInsensitive) == 0)
        return Kind::xmp;
    if (in(video))
        return Kind::video;
    return Kind::none;
}

QStringView extensionOf(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || path.indexOf(u'/', dot) >= 0)
        return {};
    return QStringView(path).mid(dot + 1);
}

} // namespace

namespace captureDates {

std::optional<CaptureDate> read(const QString& path) {
    const Kind named = kindOf(extensionOf(path));
    if (named == Kind::none)
        return std::nullopt;
    // The name says whether to look; the content says which parser looks.
    const QByteArray native = nativePath(path);
    switch (mediaContentOfFile(native.constData())) {
    case MediaContent::stillImage:
        return readWithExiv2(native.constData());
    case MediaContent::xmpPacket:
        return readXmpSidecar(native.constData());
    case MediaContent::heif:
        return readWithHeif(native.constData());
    case MediaContent::video:
        return readWithAvformat(native.constData());
    case MediaContent::canonRaw3:
        return readCanonRaw3(native.constData());
    case MediaContent::canonRaw:
        return readCanonRaw(path);
    case MediaContent::sigmaRaw:
        return readSigmaRaw(native.constData());
    case MediaContent::transportStream:
        // AVCHD's date is in the video stream; a plain transport stream may still have container tags.
        if (std::optional<CaptureDate> date = readAvchd(native.constData()))
            return date;
        return readWithAvformat(native.constData());
    case MediaContent::unknown:
        break;
    }
    // Content no magic number tells: an XMP sidecar in another encoding, or a video container that
    // libavformat recognizes by probing. A photo's parsers get nothing they do not recognize.
    if (named == Kind::xmp)
        return readXmpSidecar(native.constData());
    if (named == Kind::video)
        return readWithAvformat(native.constData());
    return std::nullopt;
}

bool isMediaFile(const QString& path) {
    const Kind kind = kindOf(extensionOf(path));
    return kind != Kind::none && kind != Kind::xmp;
}

bool isPhotoFile(const QString& path) {
    return kindOf(extensionOf(path)) == Kind::photo;
}

} // namespace captureDates
