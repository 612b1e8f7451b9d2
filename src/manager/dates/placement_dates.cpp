#include "dates/placement_dates.h"
#include "dates/date_layout.h"
#include "dates/sidecar_dates.h"

namespace {

// Enough to keep the reading thread ahead of a run placing small files, little enough to cost nothing
// (96 KiB). Once that far ahead, the reader sleeps until a quarter of the window is free, so that it
// wakes once per batch of files rather than once per file, and so does a caller that caught up.
constexpr ReadAheadBounds datesAhead{.items = 4096, .batch = 1024};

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
    , m_keep(keep)
    , m_undated(undated)
    , m_sidecars(std::move(catalogue)) {
    if (m_source != DateSource::captureDate || m_files.isEmpty())
        return;
    if (m_keep == Keep::all)
        m_kept.reserve(size_t(m_files.size()));
    m_reader = std::make_unique<ReadAhead<Slot>>(
        [this](qsizetype index, const std::stop_token&) -> std::optional<Slot> {
            if (index >= m_files.size())
                return std::nullopt;
            return read(index);
        },
        datesAhead);
}

PlacementDates::Slot PlacementDates::read(qsizetype index) {
    const FileRecord& record = *m_files.at(index);
    if (const std::optional<CaptureDate> captured = m_sidecars.dateOf(record.path(), record.modified))
        return Slot{encodeWallClock(captured->date), captured->origin};
    return Slot{0, m_undated == UndatedFiles::Rule::fileTimes ? DateOrigin::file : DateOrigin::none};
}

PlacementDates::Slot PlacementDates::slotOf(qsizetype index) {
    if (m_keep == Keep::ahead) {
        // The date asked for last may be asked for again. One the reader could not give (it never
        // fails to, but at a stop) goes by the file times.
        if (index != m_lastIndex) {
            m_last = m_reader->take(index).value_or(Slot{});
            m_lastIndex = index;
        }
        return m_last;
    }
    while (qsizetype(m_kept.size()) <= index) {
        const qsizetype next = qsizetype(m_kept.size());
        m_kept.push_back(m_reader->take(next).value_or(Slot{}));
    }
    return m_kept[size_t(index)];
}

PlacedDate PlacementDates::of(qsizetype index) {
    const FileRecord& record = *m_files.at(index);
    if (!m_reader)
        return PlacedDate{placementDate(record), DateOrigin::file};
    const Slot slot = slotOf(index);
    if (slot.origin == DateOrigin::file)
        return PlacedDate{placementDate(record), DateOrigin::file};
    if (slot.origin == DateOrigin::none)
        return PlacedDate{QDateTime(), DateOrigin::none};
    return PlacedDate{decodeWallClock(slot.wallClock), slot.origin};
}
