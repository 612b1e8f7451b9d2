/*
 * Builds a preview by planning the job and sorting each placement the planner hands over into one
 * fate. A refused overlap of origin and destination returns before any planning. Each entry raises
 * exactly one of the three fate counters, so these add up to the number of entries, and notPlaced
 * is what the selection holds beyond them.
 */
#include "run/run_preview.h"

#include <QDir>

namespace {

// `path` relative to `folder` when it lies inside it, else as it is.
QString relativeTo(const QString& folder, const QString& path) {
    // The closing slash keeps "/a/bc" from counting as inside "/a/b".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

} // namespace

RunPreview RunPreview::of(const RunJob& job, const std::atomic_bool& stop) {
    RunPreview preview;
    preview.m_moveOption = job.moveOption;
    preview.m_selected = job.destinationPath ? job.files.size() : 0;
    preview.m_entries.reserve(size_t(preview.m_selected));
    const QString origin = job.originPath.value_or(QString());
    const QString destination = job.destinationPath.value_or(QString());
    // As the run checks before its first file.
    if (job.originPath && job.destinationPath) {
        if (const FolderOverlap overlap = folderOverlapOf(origin, destination); refusesRun(overlap)) {
            preview.m_refusal = overlap;
            // With no entries, a selection left above zero would make notPlaced report every file.
            preview.m_selected = 0;
            preview.m_complete = !stop.load();
            return preview;
        }
    }
    const PlanResult plan = planSelectedFiles(
        job,
        [&](const Placement& placement) {
            Entry entry{relativeTo(origin, placement.source), QString(), placement.dateOrigin, Fate::placed};
            preview.m_dateSources.add(placement.dateOrigin);
            if (placement.skipped) {
                entry.fate = Fate::skipped;
                ++preview.m_skipped;
            } else {
                entry.target = relativeTo(destination, placement.target);
                // Such a file adds nothing to m_folders, since its folder receives nothing new.
                if (placement.alreadyInDestination || placement.source == placement.target) {
                    entry.fate = Fate::alreadyThere;
                    ++preview.m_alreadyThere;
                } else {
                    ++preview.m_placed;
                    // "2024/05/a.jpg" counts for "2024/05"; a file placed directly in the
                    // destination counts under the empty key.
                    const qsizetype slash = entry.target.lastIndexOf(u'/');
                    ++preview.m_folders[slash < 0 ? QString() : entry.target.left(slash)];
                }
            }
            preview.m_entries.push_back(std::move(entry));
        },
        stop);
    preview.m_unlistedFolder = plan.unlistedFolder;
    preview.m_complete = !stop.load();
    return preview;
}
