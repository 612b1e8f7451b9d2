#pragma once

#include "dates/placement_dates.h"
#include "placement/identical_copy.h"
#include "placement/library_index.h"
#include "placement/source_checks.h"
#include "placement/target_names.h"
#include "run/disk_view.h"
#include "run/file_failure.h"
#include "run/organize_run.h"
#include "scan/file_records.h"

#include <QString>

#include <memory>
#include <optional>

// What becomes of one file of a run, decided before anything of it is touched.
struct FileVerdict {
    enum class Kind {
        refused,      // it must stay where it is: `refusal` says why
        skipped,      // no capture date, and undated files stay where they are
        inPlace,      // it already lies at its target (a destination inside the origin, run again)
        alreadyThere, // an identical copy stands in its date folder, or anywhere in the library: `identical`
        place,        // it goes into `folder` under the first free name; `folder` is empty when its
                      // date has no folder (the placement then fails with the reason)
    };
    Kind kind = Kind::place;
    PlacedDate date;
    std::optional<FileFailure> refusal;
    std::unique_ptr<IdenticalCopy> identical;
    QString folder;
};

// The one decision a run and its plan take for each file, in catalogue order: its date (capture
// date, sidecar's partner, name, file times…), whether it may go, whether it is already at its
// target or already in the destination, and its date folder. The run asks it with the real disk,
// the plan with the disk as the plan has changed it (PlannedDisk), so that both give every file
// the same fate. The free name within the folder is TargetNames::freeName on the same view: the
// run tries it with the placement's own system call, the plan asks the view.
class FileDecision final {
public:
    // `keep`: PlacementDates::Keep::all for a plan that rebuilds earlier targets from their dates.
    // `library`, when given, is where a copy is looked for anywhere under the destination once its
    // date folder holds none; the caller adds to it what the run or the plan places.
    FileDecision(const RunJob& job, PlacementDates::Keep keep, LibraryIndex* library = nullptr);
    Q_DISABLE_COPY_MOVE(FileDecision)

    // The date of files[index], as `decide` takes it.
    PlacedDate dateOf(qsizetype index) { return m_dates.of(index); }

    // The fate of files[index]; indexes come in increasing order.
    FileVerdict decide(qsizetype index, DiskView& disk);

    // The first target a file dated `date` is given: its own name in its date folder.
    QString firstChoice(const FileRecord& record, const QDateTime& date) const;
    // The date folder of files[index]; no disk access. With PlacementDates::Keep::ahead, only of
    // the file decided last or a later one.
    QString folderOf(qsizetype index) { return m_names.folderOf(m_dates.of(index).date); }

private:
    const RunJob& m_job;
    PlacementDates m_dates;
    SourceChecks m_checks;
    TargetNames m_names; // folders only: no disk access, nothing remembered
    const bool m_skipsUndated;
    LibraryIndex* m_library;
};
