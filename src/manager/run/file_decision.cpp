/*
 * Settles a file's fate by a chain of tests in which the first that applies wins: refusal, undated
 * skip, no folder, already in place, identical copy. A file that none of them stops keeps the
 * default kind, place. The RunJob is held by reference, so it must outlive this object.
 */
#include "run/file_decision.h"

FileDecision::FileDecision(const RunJob& job, PlacementDates::Keep keep, LibraryIndex* library)
    : m_job(job)
    , m_dates(job.files, job.dateSource, keep, job.undated.rule, job.catalogue)
    , m_checks(job.originPath, job.destinationPath, job.moveOption, job.catalogueLinks)
    , m_names(job.destinationPath.value_or(QString()), job.organization)
    , m_skipsUndated(job.undated.skips(job.dateSource))
    , m_library(library) {
    m_names.setUndatedFolder(job.undated.folderFor(job.dateSource));
}

QString FileDecision::firstChoice(const FileRecord& record, const QDateTime& date) const {
    return m_names.folderOf(date) + u'/' + record.name();
}

FileVerdict FileDecision::decide(qsizetype index, DiskView& disk) {
    const FileRecord& record = *m_job.files.at(index);
    FileVerdict verdict;
    verdict.date = m_dates.of(index);
    const QDateTime& date = verdict.date.date;
    const bool leftUndated = m_skipsUndated && verdict.date.origin == DateOrigin::none;
    // Without a destination the names are built on an empty path, so no folder counts then.
    const bool hasFolder = m_job.destinationPath && m_names.hasFolderFor(date);
    // The look for an identical copy sees the disk as the files before this one left it.
    if (m_job.skipIdentical && hasFolder && !leftUndated)
        disk.settle(record, m_names.folderOf(date));
    // Assigns and tests at once; a refusal comes before the undated skip, so such a file is
    // reported as failed.
    if ((verdict.refusal = m_checks.refusal(record))) {
        verdict.kind = FileVerdict::Kind::refused;
        return verdict;
    }
    if (leftUndated) {
        verdict.kind = FileVerdict::Kind::skipped;
        return verdict;
    }
    if (!hasFolder)
        return verdict; // placed nowhere: the placement says why
    verdict.folder = m_names.folderOf(date);
    // Comes before the search for a copy, whose first candidate would be this very file.
    if (m_checks.isInPlace(record, firstChoice(record, date))) {
        verdict.kind = FileVerdict::Kind::inPlace;
        return verdict;
    }
    if (m_job.skipIdentical) {
        const auto exists = [&disk](const QString& path) { return disk.exists(path); };
        // A name may be taken only in the plan; contentAt then gives the origin whose bytes are
        // compared.
        verdict.identical = IdenticalCopy::find(record.path(), verdict.folder, record.name(), exists,
                                                [&disk](const QString& path) { return disk.contentAt(path); });
        if (!verdict.identical && m_library)
            verdict.identical = m_library->find(record.path(), record.size, exists);
        if (verdict.identical)
            verdict.kind = FileVerdict::Kind::alreadyThere;
    }
    return verdict;
}
