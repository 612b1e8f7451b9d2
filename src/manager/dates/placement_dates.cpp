#include "dates/placement_dates.h"
#include "dates/date_layout.h"
#include "dates/sidecar_dates.h"

#include <limits>

namespace {

// Enough to keep the reading thread ahead of a run placing small files, little enough to cost nothing
// (64 KiB). A reading thread that is that far ahead sleeps until a quarter of the window is free, so
// that it wakes once per batch of files rather than once per file.
constexpr qsizetype aheadWindow = 4096;
constexpr qsizetype refillBatch = aheadWindow / 4;
// The reader, once the window is full, waits for a wake-up that comes once per batch: a window smaller
// than a batch would let the caller take every date read without waking it.
static_assert(aheadWindow >= refillBatch);

qint64 encodeWallClock(const QDateTime& local) {
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime decodeWallClock(qint64 wallClock) {
    const QDateTime fields = QDateTime::fromMSecsSinceEpoch(wallClock, Qt::UTC);
    return localWallClock(fields.date(), fields.time());
}

} // namespace

PlacementDates::PlacementDates(const QList<FileRecordPtr>& files, DateSource source, Keep keep,
                               UndatedFiles::Rule undated, FilesByExtension catalogue)
    : m_files(files)
    , m_source(source)
    , m_undated(undated)
    , m_catalogue(std::move(catalogue)) {
    if (m_source != DateSource::captureDate || m_files.isEmpty())
        return;
    m_slots.resize(size_t(keep == Keep::all ? m_files.size() : std::min(m_files.size(), aheadWindow)));
    if (keep == Keep::all)
        m_taken = std::numeric_limits<qsizetype>::max() / 2; // never holds the reader back
    // A window smaller than a batch holds every file, and the reader never waits.
    Q_ASSERT(qsizetype(m_slots.size()) >= refillBatch || qsizetype(m_slots.size()) == m_files.size());
    m_reader = std::jthread([this](std::stop_token stop) { readAll(stop); });
}

PlacementDates::~PlacementDates() {
    if (!m_reader.joinable())
        return;
    m_reader.request_stop();
    m_taken = std::numeric_limits<qsizetype>::max() / 2;
    m_taken.notify_all();
    m_reader.join();
}

void PlacementDates::readAll(const std::stop_token& stop) {
    SidecarDates sidecars(m_catalogue);
    const qsizetype window = qsizetype(m_slots.size());
    for (qsizetype index = 0; index < m_files.size(); ++index) {
        // Woken by the caller once per batch; a wake-up that finds no room waits for the next one.
        for (qsizetype taken = m_taken.load(std::memory_order_acquire); index - taken >= window;
             taken = m_taken.load(std::memory_order_acquire))
            m_taken.wait(taken, std::memory_order_acquire);
        if (stop.stop_requested())
            return;
        const FileRecord& record = *m_files.at(index);
        const std::optional<CaptureDate> captured = sidecars.dateOf(record.path(), record.modified);
        Slot& slot = m_slots[size_t(index % window)];
        if (captured)
            slot = Slot{encodeWallClock(captured->date), captured->origin};
        else
            slot = Slot{0, m_undated == UndatedFiles::Rule::fileTimes ? DateOrigin::file : DateOrigin::none};
        m_read.store(index + 1, std::memory_order_release);
        m_read.notify_all();
    }
}

PlacedDate PlacementDates::of(qsizetype index) {
    const FileRecord& record = *m_files.at(index);
    if (!m_reader.joinable())
        return PlacedDate{placementDate(record), DateOrigin::file};
    for (qsizetype read = m_read.load(std::memory_order_acquire); read <= index;
         read = m_read.load(std::memory_order_acquire))
        m_read.wait(read, std::memory_order_acquire);
    const Slot slot = m_slots[size_t(index % qsizetype(m_slots.size()))];
    if (m_taken.load(std::memory_order_relaxed) < index + 1) {
        m_taken.store(index + 1, std::memory_order_release);
        if ((index + 1) % refillBatch == 0)
            m_taken.notify_all();
    }
    if (slot.origin == DateOrigin::file)
        return PlacedDate{placementDate(record), DateOrigin::file};
    if (slot.origin == DateOrigin::none)
        return PlacedDate{QDateTime(), DateOrigin::none};
    return PlacedDate{decodeWallClock(slot.wallClock), slot.origin};
}
