#pragma once

#include <QString>
#include <QtGlobal>

class AppLocalizations;
class QLocale;
class TransferRate;
struct RunProgress;

// The words of a run's progress beyond its counter, in the language of `texts` with the numbers and
// sizes of `locale`.

// "about 2 min left", worded as an estimate: under a minute, about a minute, minutes, hours and minutes.
QString timeLeftText(const AppLocalizations& texts, const QLocale& locale, qint64 seconds);

// "1.20 GB of 3.40 GB · 45.12 MB/s · about 2 min left"; the rate and the time left only once `rate`
// knows them, nothing when the run counts no bytes.
QString transferText(const AppLocalizations& texts, const QLocale& locale, const RunProgress& progress,
                     const TransferRate& rate);

// What a screen reader is told: "3 of 120 files", then the transfer text.
QString progressAnnouncement(const AppLocalizations& texts, const QLocale& locale, const RunProgress& progress,
                             const TransferRate& rate);
