#pragma once

#include "dates/capture_date.h"
#include "dates/sidecar_dates.h"
#include "dates/undated_files.h"
#include "files/read_ahead.h"
#include "scan/file_records.h"

#include <QDateTime>
#include <QList>

#include <memory>
#include <vector>

// The date that placed a file and where it came from.
struct PlacedDate {
    QDateTime date;
    DateOrigin origin = DateOrigin::file;
    friend bool operator==(const PlacedDate&, const PlacedDate&) = default;
};

// The date that places each file of a run or a plan, so that both place every file by the same date.
// With the file times, the record's placementDate and nothing more. With capture dates, a second
// thread reads the files' metadata ahead of the caller, in file order, while the caller places the
// files before them; a file with no capture date of its own takes that of the photo or video it
// belongs to (sidecar_dates.h), or else its file times; or, when undated files do not go by their
// file times, no date (DateOrigin::none, an invalid date).
class PlacementDates final {
public:
    // Which dates stay at hand once asked for: those of every file, for a plan that asks again for
    // the dates of earlier files (16 bytes a file), or none, for a run that asks for each once, in
    // order. Either way the reading thread is at most a few thousand files ahead of the caller.
    enum class Keep { all, ahead };

    // `catalogue`: every record of the scan, where the partners of sidecars are looked for
    // (SidecarDates); empty, they are looked for in listings of the folders on the disk.
    PlacementDates(const QList<FileRecordPtr>& files, DateSource source, Keep keep,
                   UndatedFiles::Rule undated = UndatedFiles::Rule::fileTimes, FilesByExtension catalogue = {});
    // Stops the reading thread, which finishes the file it is reading.
    ~PlacementDates() = default;
    Q_DISABLE_COPY_MOVE(PlacementDates)

    // The date of files[index]; waits for the reading thread when it has not got there yet. With
    // Keep::ahead, indexes come in increasing order (the last may come again).
    PlacedDate of(qsizetype index);

private:
    // A date read by the reading thread: the wall-clock time, as if it were UTC, in milliseconds since
    // the epoch, which keeps the day of the place where the picture was taken in 16 bytes.
    struct Slot {
        qint64 wallClock = 0;
        DateOrigin origin = DateOrigin::file; // file: the record's own placementDate; none: no date
    };

    // The date of files[index], on the reading thread.
    Slot read(qsizetype index);
    // The date of files[index] as read, from those kept or the reading thread.
    Slot slotOf(qsizetype index);

    const QList<FileRecordPtr> m_files;
    const DateSource m_source;
    const Keep m_keep;
    const UndatedFiles::Rule m_undated;
    SidecarDates m_sidecars;  // the reading thread's own
    std::vector<Slot> m_kept; // with Keep::all, files[i]'s date in m_kept[i], once asked for
    Slot m_last;              // with Keep::ahead, the date asked for last, of files[m_lastIndex]
    qsizetype m_lastIndex = -1;
    // Last: its thread reads through the members above, and is stopped and joined before they go.
    std::unique_ptr<ReadAhead<Slot>> m_reader;
};
