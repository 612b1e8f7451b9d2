#include "run_report.h"

#include "cli_options.h"
#include "date_sources.h"
#include "json_writer.h"
#include "terminal_text.h"

#include "file_manager.h"
#include "run/organize_run.h"

using namespace Qt::StringLiterals;

namespace {
void writeJson(const RunResult& result, const CliOptions& options, FILE* out) {
    JsonWriter json(out);
    json.beginObject();
    json.member(u"total", qint64(result.total));
    json.member(u"moveOption", toString(result.moveOption));
    json.member(u"stopped", result.stopped);
    json.key(u"placements");
    json.beginArray();
    for (const Placement& placement : result.placements) {
        json.beginObject();
        json.member(u"source", placement.source);
        json.member(u"target", placement.target);
        writeDate(json, placement.date);
        json.member(u"dateSource", dateOriginKey(placement.dateOrigin));
        json.endObject();
    }
    json.endArray();
    json.key(u"skipped");
    json.beginArray();
    for (const Placement& placement : result.skipped) {
        json.beginObject();
        json.member(u"source", placement.source);
        json.member(u"reason", noCaptureDateReason());
        json.endObject();
    }
    json.endArray();
    writeDateSources(json, result.dateSources);
    if (options.skipIdentical) {
        json.key(u"alreadyInDestination");
        json.beginArray();
        for (const Placement& placement : result.alreadyInDestination) {
            json.beginObject();
            json.member(u"source", placement.source);
            json.member(u"target", placement.target);
            json.endObject();
        }
        json.endArray();
    }
    if (result.unlistedFolder)
        writeUnlistedFolder(json, *result.unlistedFolder);
    if (options.verify)
        json.member(u"verified", true);
    json.key(u"failures");
    json.beginArray();
    for (const FileFailure& failure : result.errors) {
        json.beginObject();
        json.member(u"source", failure.source);
        json.member(u"text", failure.text());
        json.endObject();
    }
    json.endArray();
    if (result.flushFailure)
        json.member(u"flushFailure", result.flushFailure->text());
    if (result.journalFailure)
        json.member(u"journalFailure", result.journalFailure->text());
    if (options.move && options.deleteEmptyFolders) {
        json.key(u"removedFolders");
        json.beginArray();
        for (const QString& folder : result.removedFolders)
            json.value(folder);
        json.endArray();
    }
    json.endObject();
}

void writeSummary(const RunResult& result, const CliOptions& options, FILE* out) {
    const bool copied = result.moveOption == MoveOption::copy;
    // With --verify every copy counted was read back from the disk, not only written.
    const QString label = !copied          ? u"Moved: "_s
                          : options.verify ? u"Copied and checked on the disk: "_s
                                           : u"Copied: "_s;
    const qsizetype alreadyThere = result.alreadyInDestination.size();
    const qsizetype skipped = result.skipped.size();
    writeLine(out, label + QString::number(result.total - result.errors.size() - alreadyThere - skipped));
    if (options.skipIdentical)
        writeLine(out, u"Already in the destination: "_s + QString::number(alreadyThere));
    // Found anywhere, a copy's place is news: each is listed as the dry run shows it.
    if (options.skipIdenticalAnywhere) {
        for (const Placement& placement : result.alreadyInDestination)
            writeLine(out, placement.source + u" -> "_s + placement.target + u" (already there)"_s);
    }
    if (result.unlistedFolder)
        writeLine(out, unlistedFolderWarning(*result.unlistedFolder));
    // Neither placed nor failed: listed with the reason, as failures are, under their own count.
    if (options.undated.skips(options.dateSource)) {
        writeLine(out, u"Skipped: "_s + QString::number(skipped));
        for (const Placement& placement : result.skipped)
            writeLine(out, placement.source + u": "_s + noCaptureDateReason());
    }
    writeLine(out, u"Error files: "_s + QString::number(result.errors.size()));
    for (const FileFailure& failure : result.errors)
        writeLine(out, failure.text());
    if (options.dateSource == DateSource::captureDate)
        writeLine(out, dateSourcesLine(result.dateSources));
    // Part of the summary: a run that goes on without its journal would move files undo cannot reverse.
    if (result.journalFailure) {
        const QString stopped = u"Stopped: cannot write the journal '%1' (%2); the files after the first %3 stay "
                                u"where they were"_s;
        writeLine(out, stopped.arg(result.journalFailure->path, result.journalFailure->osMessage,
                                   QString::number(result.total)));
    }
}
} // namespace

QString unlistedFolderWarning(const FileFailure& unlisted) {
    return u"Warning: cannot list '%1' (%2); copies in it were not looked for"_s.arg(unlisted.path, unlisted.osMessage);
}

void writeUnlistedFolder(JsonWriter& json, const FileFailure& unlisted) {
    json.key(u"unlistedFolder");
    json.beginObject();
    json.member(u"path", unlisted.path);
    json.member(u"reason", unlisted.osMessage);
    json.endObject();
}

int reportRun(const RunResult& result, const CliOptions& options, FILE* out, FILE* err) {
    // Nothing was touched: said as a wrong pair of folders is, with nothing on standard output.
    if (refusesRun(result.refusal)) {
        writeLine(err, u"plivra-cli: error: "_s + refusalText(result.refusal));
        return CliExit::usageError;
    }
    if (options.json)
        writeJson(result, options, out);
    else
        writeSummary(result, options, out);
    // Said on standard error in both forms: the count above tells what was copied, not what is safe.
    if (result.flushFailure)
        writeLine(err, u"plivra-cli: error: the copies may not be on the disk: "_s + result.flushFailure->text());
    if (result.stopped)
        writeLine(err, u"plivra-cli: stopped after %1 files; the others stay where they were"_s.arg(result.total));
    return result.errors.isEmpty() && !result.flushFailure && !result.stopped && !result.journalFailure
               ? CliExit::allPlaced
               : CliExit::someFailed;
}
