#include "screens/moving_details.h"

#include "localization/app_localizations.h"
#include "manager/run/organize_run.h"
#include "manager/run/transfer_rate.h"
#include "manager/scan/file_presentation.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString separator = u" · "_s;
} // namespace

QString timeLeftText(const AppLocalizations& texts, const QLocale& locale, qint64 seconds) {
    if (seconds < 60)
        return texts.pageMovingLeftUnderAMinute();
    // An estimate: whole minutes, the nearest.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 2)
        return texts.pageMovingLeftAboutAMinute();
    if (minutes < 60)
        return texts.pageMovingLeftMinutes(locale.toString(minutes));
    return texts.pageMovingLeftHours(locale.toString(minutes / 60), locale.toString(minutes % 60));
}

QString transferText(const AppLocalizations& texts, const QLocale& locale, const RunProgress& progress,
                     const TransferRate& rate) {
    if (progress.bytesTotal <= 0)
        return QString();
    QStringList parts{
        texts.pageMovingBytesOf(bytesToSize(progress.bytesDone, locale), bytesToSize(progress.bytesTotal, locale))};
    if (const std::optional<double> perSecond = rate.bytesPerSecond())
        parts.append(bytesToSize(qint64(std::llround(*perSecond)), locale) + u"/s"_s);
    if (const std::optional<qint64> left = rate.secondsLeft(); left && progress.bytesDone < progress.bytesTotal)
        parts.append(timeLeftText(texts, locale, *left));
    return parts.join(separator);
}

QString progressAnnouncement(const AppLocalizations& texts, const QLocale& locale, const RunProgress& progress,
                             const TransferRate& rate) {
    const QString files = texts.pageMovingFilesOf(locale.toString(progress.processed), locale.toString(progress.total));
    const QString transfer = transferText(texts, locale, progress, rate);
    return transfer.isEmpty() ? files : files + separator + transfer;
}
