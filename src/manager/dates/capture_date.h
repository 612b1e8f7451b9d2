#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// Which date places a file: its file times (the earlier of modification and status change), or the
// date its photo or video was taken, read from its metadata, falling back to the file times.
enum class DateSource : quint8 { fileTimes, captureDate };

// Where the date that placed one file came from: its file times, its own metadata, (sidecar) the
// capture date of the photo or video it belongs to, the JSON file a cloud take-out wrote beside it, or
// the date written in its name; none: the file has no capture date, and the rule for undated files
// (undated_files.h) decides where it goes instead of a date.
enum class DateOrigin : quint8 { file, exif, xmp, video, sidecar, takeout, name, none };

// "file" or "taken", as the command line writes the date source.
QString dateSourceKey(DateSource source);
// The source whose key is exactly `key`; nullopt for any other text.
std::optional<DateSource> dateSourceOfKey(QStringView key);
// "file", "exif", "xmp", "video", "sidecar", "takeout", "name" or "none".
QString dateOriginKey(DateOrigin origin);

// A capture date and the metadata it was read from.
struct CaptureDate {
    QDateTime date; // local time
    DateOrigin origin = DateOrigin::exif;
};

// The local date-time of a wall-clock `date` and `time`; a time that the local zone skips (a clock
// put forward) comes an hour later, on the same day.
QDateTime localWallClock(QDate date, QTime time);

// The wall-clock time written as "yyyy:MM:dd HH:mm:ss" (Exif) or "yyyy-MM-ddTHH:mm:ss" with optional
// fractions and zone (XMP, video tags), taken as it stands, whatever zone follows it: a camera's clock
// shows the time where the picture was taken. Only the day is required of XMP text (`timeOptional`);
// a zero, partial or impossible date ("0000:00:00 00:00:00", month 13, a lone year) gives nullopt.
std::optional<QDateTime> wallClockTime(QStringView text, bool timeOptional = false);

// Whether `date`, read from the metadata of a file last modified at `modified`, can be when the file
// was taken. Not before 2 January 1904 (QuickTime's zero time, in any zone), not on 31 December 1969
// or 1 January 1970 (a Unix time of 0 or -1: a camera whose clock was never set, a muxer that knew no
// date), and not later than a day after the file was last modified (a day for the zones between the
// camera's clock and the machine's). A modification time before 1990 is itself a clock never set,
// and today bounds the date instead.
bool isPlausibleCaptureDate(const QDateTime& date, const QDateTime& modified);
