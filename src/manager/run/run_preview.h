#pragma once

#include "dates/capture_date.h"
#include "dates/date_source_counts.h"
#include "placement/folder_overlap.h"
#include "run/organize_run.h"

#include <QMap>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

// What a run would do, gathered from its plan (planSelectedFiles, the decisions the run itself
// takes) for a person to read before anything is written: where each file goes, how many files
// each date folder receives, by which kind of date, and how many are in the destination already.
// Paths are kept relative to the origin and the destination, which halves what a plan of a
// hundred thousand files holds.
class RunPreview final {
public:
    enum class Fate : quint8 {
        placed,       // copied or moved to its target
        alreadyThere, // an identical copy stands at its target, or it already is its target
        skipped,      // no capture date: it stays where it is
    };
    struct Entry {
        QString source; // relative to the origin
        QString target; // relative to the destination; empty for a skipped file
        DateOrigin origin = DateOrigin::file;
        Fate fate = Fate::placed;
    };

    // The plan of `job`; an unfinished one when `stop` was set meanwhile (`isComplete` false).
    static RunPreview of(const RunJob& job, const std::atomic_bool& stop);

    const std::vector<Entry>& entries() const { return m_entries; }
    // Each date folder that receives files, relative to the destination, with their number.
    const QMap<QString, qsizetype>& folders() const { return m_folders; }
    const DateSourceCounts& dateSources() const { return m_dateSources; }
    qsizetype placed() const { return m_placed; }
    qsizetype alreadyThere() const { return m_alreadyThere; }
    qsizetype skipped() const { return m_skipped; }
    // Selected files the run will leave where they are and list with the reason (a link a move may
    // not take, a date without folders, ...).
    qsizetype notPlaced() const { return m_selected - qsizetype(m_entries.size()); }
    bool isComplete() const { return m_complete; }
    // Set when the run would touch nothing because the destination is the origin, or lies inside
    // it, under another name (refusesRun): the preview then holds no file.
    FolderOverlap refusal() const { return m_refusal; }
    MoveOption moveOption() const { return m_moveOption; }
    // With copies looked for anywhere in the destination: the first folder of it that could not be
    // listed, where the run would not look for them either (PlanResult::unlistedFolder).
    const std::optional<FileFailure>& unlistedFolder() const { return m_unlistedFolder; }

private:
    std::vector<Entry> m_entries;
    QMap<QString, qsizetype> m_folders;
    DateSourceCounts m_dateSources;
    qsizetype m_placed = 0;
    qsizetype m_alreadyThere = 0;
    qsizetype m_skipped = 0;
    qsizetype m_selected = 0;
    bool m_complete = false;
    FolderOverlap m_refusal = FolderOverlap::none;
    MoveOption m_moveOption = MoveOption::copy;
    std::optional<FileFailure> m_unlistedFolder;
};
