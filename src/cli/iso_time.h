#pragma once

#include <QDateTime>
#include <QString>

// The time in ISO 8601 with milliseconds and its offset from UTC, as --json writes every time:
// "2024-05-17T10:00:00.000+02:00". Empty for an invalid time.
QString isoTime(const QDateTime& time);
