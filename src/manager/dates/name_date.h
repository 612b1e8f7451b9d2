#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

// The date a phone or a messaging app writes into the names of the pictures and videos it saves,
// for the files that carry no date in their metadata: WhatsApp (IMG-20190101-WA0001.jpg,
// "WhatsApp Image 2019-01-01 at 10.15.22.jpeg"), Pixel (PXL_20230213_184614123.jpg), Android cameras
// and screenshots (IMG_20230213_184614.jpg, VID_…, Screenshot_20230213-184614.png,
// Screenshot_2023-02-13-18-46-14.png), and anywhere in a name a date and time written
// 20230213_184614 or "2023-02-13 18.46.14". A number alone is never taken for a date (a counter, a
// phone number, a size), nor a date without a time unless WhatsApp's prefix and suffix frame it.
class NameDate final {
public:
    // The wall-clock date-time written in `fileName`, in local time, as written (names carry no
    // zone; Pixel's, which are UTC, in this machine's zone); nullopt when none is, or the one written is no calendar
    // date or lies outside the years 1990 to `latestYear`.
    static std::optional<QDateTime> of(QStringView fileName, int latestYear);
    // The same, up to next year.
    static std::optional<QDateTime> of(QStringView fileName);
};
