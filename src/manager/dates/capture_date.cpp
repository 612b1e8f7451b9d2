/*
 * Turns metadata text into a local date-time, judges whether a date can be a capture date, and
 * maps the date enumerations to their keys. wallClockTime picks the text apart by position, then
 * hands date and time to localWallClock, which settles times the local zone skips. Plausibility is
 * a separate step: a date that parses has not yet passed isPlausibleCaptureDate.
 */
#include "dates/capture_date.h"

using namespace Qt::StringLiterals;

QString dateSourceKey(DateSource source) {
    return source == DateSource::captureDate ? u"taken"_s : u"file"_s;
}

std::optional<DateSource> dateSourceOfKey(QStringView key) {
    if (key == u"file")
        return DateSource::fileTimes;
    if (key == u"taken")
        return DateSource::captureDate;
    return std::nullopt;
}

QString dateOriginKey(DateOrigin origin) {
    switch (origin) {
    case DateOrigin::exif:
        return u"exif"_s;
    case DateOrigin::xmp:
        return u"xmp"_s;
    case DateOrigin::video:
        return u"video"_s;
    case DateOrigin::sidecar:
        return u"sidecar"_s;
    case DateOrigin::takeout:
        return u"takeout"_s;
    case DateOrigin::name:
        return u"name"_s;
    case DateOrigin::none:
        return u"none"_s;
    case DateOrigin::file:
        // Leaves the switch for the return below, so the function ends in a value without a
        // default case.
        break;
    }
    return u"file"_s;
}

namespace {

// The decimal number of `digits` digits at `at`, or -1.
int numberAt(QStringView text, qsizetype at, int digits) {
    // Text that ends early gives -1 just as a non-digit does; QDate and QTime then turn down -1 as
    // a month, day, hour, minute or second.
    if (at + digits > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + digits; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDateTime localWallClock(QDate date, QTime time) {
    QDateTime local(date, time);
    // Where clocks jump from 02:00 to 03:00, an invalid 02:30 is tried again as 03:30; noon is the
    // last resort.
    if (!local.isValid())
        local = QDateTime(date, time.addSecs(3600));
    return local.isValid() ? local : QDateTime(date, QTime(12, 0));
}

std::optional<QDateTime> wallClockTime(QStringView text, bool timeOptional) {
    text = text.trimmed();
    // yyyy?MM?dd, with ':' in Exif and '-' in ISO text.
    const int year = numberAt(text, 0, 4);
    const int month = numberAt(text, 5, 2);
    const int day = numberAt(text, 8, 2);
    // The length is tested before text[4] and text[7] are indexed. A year below 1 covers both
    // "0000" and the -1 of unreadable digits.
    if (year < 1 || text.size() < 10 || text[4] != text[7] || (text[4] != u':' && text[4] != u'-'))
        return std::nullopt;
    const QDate date(year, month, day); // invalid for month 0 or 13, day 0 or 31 of a 30-day month
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    // With timeOptional, a bare ten-character day means midnight; anything longer must still hold
    // a well-formed time.
    if (text.size() > 10 || !timeOptional) {
        // A 'T' or ' ' before HH:mm, then :ss where given; fractions and a zone after it are left aside.
        if (text.size() < 16 || (text[10] != u'T' && text[10] != u' ') || text[13] != u':')
            return std::nullopt;
        // "2024-05-17T09:30+02:00" has '+' at index 16, so its seconds are 0; "09:30:5" announces
        // seconds but lacks a digit, and the whole text is refused.
        const bool seconds = text.size() >= 17 && text[16] == u':';
        time = QTime(numberAt(text, 11, 2), numberAt(text, 14, 2), seconds ? numberAt(text, 17, 2) : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return localWallClock(date, time);
}

bool isPlausibleCaptureDate(const QDateTime& date, const QDateTime& modified) {
    const QDate day = date.date();
    if (!day.isValid() || day < QDate(1904, 1, 2) || day == QDate(1969, 12, 31) || day == QDate(1970, 1, 1))
        return false;
    const bool clockSet = modified.isValid() && modified.date().year() >= 1990;
    // A file modified on 17 May at 12:00 accepts dates up to 18 May at 12:00.
    const QDateTime latest = (clockSet ? modified : QDateTime::currentDateTime()).addDays(1);
    return date <= latest;
}
