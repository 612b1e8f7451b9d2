#include "iso_time.h"

QString isoTime(const QDateTime& time) {
    const QDateTime withOffset = time.toOffsetFromUtc(time.offsetFromUtc());
    QString iso = withOffset.toString(Qt::ISODateWithMs);
    if (!iso.isEmpty() || !time.isValid())
        return iso;
    // ISO writing ends at the year 9999: past it (or before the year 0) the year is written as it is,
    // the rest as ISO writes it for the same day of a leap year.
    const QDate date = withOffset.date();
    const QDateTime sameDay(QDate(2000, date.month(), date.day()), withOffset.time(), Qt::OffsetFromUTC,
                            withOffset.offsetFromUtc());
    return QString::number(date.year()) + sameDay.toString(Qt::ISODateWithMs).mid(4);
}
