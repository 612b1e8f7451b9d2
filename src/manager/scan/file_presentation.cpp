/*
 * Formats byte counts for display and tells picture and film extensions apart by fixed lists. The
 * one-argument bytesToSize hands over to the other with the C locale, whose decimal point is a
 * dot. That one picks a unit by logarithm and then computes the digits in integers.
 */
#include "scan/file_presentation.h"

#include <QLatin1StringView>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The position is the power of 1024, so the order matters: KB at index 1 divides by 1024.
constexpr std::array<QLatin1StringView, 5> sizeUnits = {QLatin1StringView("Bytes"), QLatin1StringView("KB"),
                                                        QLatin1StringView("MB"), QLatin1StringView("GB"),
                                                        QLatin1StringView("TB")};

// Names stand without a dot. The count must match them: too many names do not compile, and too few
// leave empty entries that an empty extension would match.
constexpr std::array<QLatin1StringView, 15> imageExtensions = {
    QLatin1StringView("jpg"),  QLatin1StringView("jpeg"), QLatin1StringView("png"),  QLatin1StringView("gif"),
    QLatin1StringView("webp"), QLatin1StringView("tiff"), QLatin1StringView("psd"),  QLatin1StringView("raw"),
    QLatin1StringView("bmp"),  QLatin1StringView("heif"), QLatin1StringView("indd"), QLatin1StringView("svg"),
    QLatin1StringView("ai"),   QLatin1StringView("eps"),  QLatin1StringView("pdf")};

constexpr std::array<QLatin1StringView, 8> videoExtensions = {
    QLatin1StringView("mp4"), QLatin1StringView("m4v"), QLatin1StringView("mov"), QLatin1StringView("avi"),
    QLatin1StringView("wmv"), QLatin1StringView("flv"), QLatin1StringView("swf"), QLatin1StringView("avchd")};

template <std::size_t N> bool listed(const std::array<QLatin1StringView, N>& list, QStringView extension) {
    return std::any_of(list.begin(), list.end(), [extension](QLatin1StringView entry) { return extension == entry; });
}

} // namespace

QString bytesToSize(qint64 bytes) {
    return bytesToSize(bytes, QLocale::c());
}

QString bytesToSize(qint64 bytes, const QLocale& locale) {
    // Zero has no logarithm, so it must return before the unit is chosen.
    if (bytes == 0)
        return QStringLiteral("0 Byte");
    // Work on the magnitude, unsigned, so that even the smallest qint64 has one.
    const quint64 magnitude = bytes < 0 ? 0 - quint64(bytes) : quint64(bytes);
    // 1536 bytes give a quotient of about 1.06, hence KB; the cap at the last index keeps larger
    // sizes in TB.
    const int unit =
        std::min(int(std::floor(std::log(double(magnitude)) / std::log(1024.0))), int(sizeUnits.size()) - 1);
    // The shown value is magnitude / 1024^unit; its hundredths are computed in integers, so that a
    // value exactly halfway between two hundredths (1152 bytes are 1.125 KB) reliably rounds up.
    const quint64 divisor = quint64(1) << (10 * unit);
    // The unit is at most 4, so the divisor is at most 2^40 and the products below stay well
    // within 64 bits.
    const quint64 whole = magnitude / divisor;
    const quint64 remainder = magnitude % divisor;
    // For 1152 bytes, whole is 1 and remainder 128: (12800 + 512) / 1024 is 13, so 113 hundredths
    // are shown as 1.13.
    const quint64 hundredths = whole * 100 + (remainder * 100 + divisor / 2) / divisor;
    // The hundredths are padded to two digits: 1075 bytes give 105, shown as 1.05 and not 1.5.
    const QString number = QString::number(hundredths / 100) + locale.decimalPoint() +
                           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return (bytes < 0 ? QStringLiteral("-") : QString()) + number + u' ' + sizeUnits[std::size_t(unit)];
}

bool isImage(QStringView extension) {
    return listed(imageExtensions, extension);
}

bool isVideo(QStringView extension) {
    return listed(videoExtensions, extension);
}
