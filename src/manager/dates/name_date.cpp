#include "dates/name_date.h"
#include "dates/capture_date.h"

#include <QRegularExpression>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int earliestYear = 1990;

// How the parts of one pattern's match make a date: the capture groups of the year, month, day,
// hour, minute and second (0: none, midnight), and of "AM"/"PM" where a 12-hour clock may be written;
// `utc` where the name's time is UTC rather than the clock of the place.
struct NamePattern {
    QRegularExpression expression;
    int year, month, day, hour, minute, second, meridiem;
    bool utc = false;
};

const std::vector<NamePattern>& patterns() {
    static const auto opts = QRegularExpression::CaseInsensitiveOption;
    static const std::vector<NamePattern> list = {
        // WhatsApp's saved media: IMG-20190101-WA0001.jpg, VID-…, AUD-…, PTT-… (voice), STK-… (stickers).
        {QRegularExpression(u"^(?:IMG|VID|AUD|PTT|STK|DOC)-(\\d{4})(\\d{2})(\\d{2})-WA\\d+"_s, opts), 1, 2, 3, 0, 0, 0,
         0},
        // WhatsApp's exports: "WhatsApp Image 2019-01-01 at 10.15.22.jpeg", with " PM" on a 12-hour clock.
        {QRegularExpression(
             u"^WhatsApp (?:Image|Video|Audio|Sticker|GIF) (\\d{4})-(\\d{2})-(\\d{2}) at (\\d{1,2})\\.(\\d{2})\\.(\\d{2})(?: ?([AP]M)\\b)?"_s,
             opts),
         1, 2, 3, 4, 5, 6, 7},
        // Pixel: PXL_20230213_184614123, milliseconds after the seconds, in UTC (the camera writes
        // the time of the world, not of the place); shown in this machine's zone, the best guess of
        // where the photo was taken that a file without metadata leaves.
        {QRegularExpression(u"^PXL_(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})(?:\\d{3})?(?!\\d)"_s, opts), 1, 2,
         3, 4, 5, 6, 0, true},
        // Android cameras and screenshots: a known prefix, the day, then the time, as
        // 20230213_184614 or 20230213-184614.
        {QRegularExpression(
             u"^(?:IMG|VID|MVIMG|PANO|BURST|Screenshot|Screenrecorder|Screen_Recording)_(\\d{4})(\\d{2})(\\d{2})[_-](\\d{2})(\\d{2})(\\d{2})(?:\\d{3})?(?!\\d)"_s,
             opts),
         1, 2, 3, 4, 5, 6, 0},
        // Older Android screenshots: Screenshot_2023-02-13-18-46-14.png, Screenshot_2023-02-13-18-46-14-123_app.png.
        {QRegularExpression(u"^Screenshot_(\\d{4})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})-(\\d{2})(?!\\d)"_s, opts), 1, 2,
         3, 4, 5, 6, 0},
        // Anywhere, framed by no other digit: 20230213_184614 (Samsung, many apps and cameras).
        {QRegularExpression(u"(?<!\\d)(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})(?!\\d)"_s), 1, 2, 3, 4, 5, 6,
         0},
        // Anywhere: "2023-02-13 18.46.14" (camera uploads of desktop sync clients).
        {QRegularExpression(u"(?<!\\d)(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2})\\.(\\d{2})\\.(\\d{2})(?!\\d)"_s), 1, 2, 3, 4,
         5, 6, 0},
    };
    return list;
}

int number(const QRegularExpressionMatch& match, int group) {
    return group == 0 ? 0 : match.capturedView(group).toInt();
}

// The date `match` of `pattern` writes, or nullopt when it is not one between the years given.
std::optional<QDateTime> dateOf(const NamePattern& pattern, const QRegularExpressionMatch& match, int latestYear) {
    const int year = number(match, pattern.year);
    if (year < earliestYear || year > latestYear)
        return std::nullopt;
    const QDate date(year, number(match, pattern.month), number(match, pattern.day));
    int hour = number(match, pattern.hour);
    if (pattern.meridiem != 0 && match.hasCaptured(pattern.meridiem)) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        const bool afternoon = match.capturedView(pattern.meridiem).compare(u"PM", Qt::CaseInsensitive) == 0;
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    const QTime time(hour, number(match, pattern.minute), number(match, pattern.second));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (pattern.utc) {
        const QDateTime local = QDateTime(date, time, Qt::UTC).toLocalTime();
        return localWallClock(local.date(), local.time());
    }
    return localWallClock(date, time);
}

} // namespace

std::optional<QDateTime> NameDate::of(QStringView fileName, int latestYear) {
    for (const NamePattern& pattern : patterns()) {
        // A name may hold a number shaped like a date before the real one: each match is tried.
        QRegularExpressionMatchIterator matches = pattern.expression.globalMatch(fileName);
        while (matches.hasNext()) {
            if (std::optional<QDateTime> date = dateOf(pattern, matches.next(), latestYear))
                return date;
        }
    }
    return std::nullopt;
}

std::optional<QDateTime> NameDate::of(QStringView fileName) {
    return of(fileName, QDate::currentDate().year() + 1);
}
