#include "placement_dates.h"
#include "date_layout.h"
#include "sidecar_dates.h"

#include <QThread>

#include <limits>

namespace {

// Enough to keep the reading thread ahead of a run placing small files, little enough to cost nothing
// (64 KiB). A reading thread that is that far ahead sleeps until a quarter of the window is free, so
// that it wakes once per batch of files rather than once per file.
constexpr qsizetype aheadWindow = 4096;
constexpr qsizetype refillBatch = aheadWindow / 4;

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
    m_reader.reset(QThread::create([this] { readAll(); }));
    m_reader->setObjectName(QStringLiteral("PlacementDates"));
    m_reader->start();
}

PlacementDates::~PlacementDates() {
    if (!m_reader)
        return;
    m_stop = true;
    m_taken = std::numeric_limits<qsizetype>::max() / 2;
    m_taken.notify_all();
    m_reader->wait();
}

void PlacementDates::readAll() {
    SidecarDates sidecars(m_catalogue);
    const qsizetype window = qsizetype(m_slots.size());
    for (qsizetype index = 0; index < m_files.size(); ++index) {
        // Woken by the caller once per batch; a wake-up that finds no room waits for the next one.
        for (qsizetype taken = m_taken.load(std::memory_order_acquire); index - taken >= window;
             taken = m_taken.load(std::memory_order_acquire))
            m_taken.wait(taken, std::memory_order_acquire);
        if (m_stop.load(std::memory_order_relaxed))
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
    if (!m_reader)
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
