#pragma once

#include "dates/capture_date.h"
#include "dates/undated_files.h"
#include "scan/file_records.h"

#include <QDateTime>
#include <QList>

#include <atomic>
#include <stop_token>
#include <thread>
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
    // How many read dates stay at hand: those of every file, for a plan that asks again for the
    // dates of earlier files (16 bytes a file), or a few thousand ahead of the file asked for last,
    // for a run that asks for each once, in order.
    enum class Keep { all, ahead };

    // `catalogue`: every record of the scan, where the partners of sidecars are looked for
    // (SidecarDates); empty, they are looked for in listings of the folders on the disk.
    PlacementDates(const QList<FileRecordPtr>& files, DateSource source, Keep keep,
                   UndatedFiles::Rule undated = UndatedFiles::Rule::fileTimes, FilesByExtension catalogue = {});
    // Stops the reading thread, which finishes the file it is reading.
    ~PlacementDates();
    Q_DISABLE_COPY_MOVE(PlacementDates)

    // The date of files[index]; waits for the reading thread when it has not got there yet. With
    // Keep::ahead, indexes come in increasing order.
    PlacedDate of(qsizetype index);

private:
    // A date read by the reading thread: the wall-clock time, as if it were UTC, in milliseconds since
    // the epoch, which keeps the day of the place where the picture was taken in 16 bytes.
    struct Slot {
        qint64 wallClock = 0;
        DateOrigin origin = DateOrigin::file; // file: the record's own placementDate; none: no date
    };

    void readAll(const std::stop_token& stop);

    const QList<FileRecordPtr> m_files;
    const DateSource m_source;
    const UndatedFiles::Rule m_undated;
    const FilesByExtension m_catalogue;
    std::vector<Slot> m_slots;          // files[i] in m_slots[i % m_slots.size()]
    std::atomic<qsizetype> m_read = 0;  // dates read so far, by the reading thread
    std::atomic<qsizetype> m_taken = 0; // dates asked for so far, with Keep::ahead
    std::jthread m_reader;              // last: it goes first, while the rest is still there
};
