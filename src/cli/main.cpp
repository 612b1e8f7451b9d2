// plivra-cli: the organizing engine from a terminal, for scripts and benchmarks.
#include "build_settings.h"
#include "cli_options.h"
#include "date_sources.h"
#include "iso_time.h"
#include "json_writer.h"
#include "progress_bar.h"
#include "run_report.h"
#include "terminal_text.h"

#include "dates/date_source_counts.h"
#include "file_manager.h"
#include "files/file_system.h"
#include "files/native_path.h"
#include "journal/journal_undo.h"
#include "journal/run_journal.h"
#include "placement/file_placement.h"
#include "placement/folder_overlap.h"
#include "run/organize_run.h"
#include "scan/file_presentation.h"
#include "scan/folder_scan.h"

#include <QCoreApplication>
#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
std::atomic_bool stopRequested = false;

void onInterrupt(int signal) {
    // The first Ctrl+C stops after the file in flight; a second one ends the program at once, without
    // leaving the hidden file of a copy in flight behind. The journal holds no line to write: each
    // is written as it comes, and that of an origin before it goes.
    if (!stopRequested.exchange(true))
        return;
    removeStagingFileInFlight();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#ifdef Q_OS_WIN
// Windows' console calls this on a thread of its own for Ctrl+C, Ctrl+Break and the closing of the
// window: the C library's SIGINT would be reset to its default after the first press, so a second
// one would end the program with the hidden file of its copy in flight still there.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    // A closing window ends the program a few seconds later whatever it does: no file in flight stays.
    if (!stopRequested.exchange(true) && event != CTRL_CLOSE_EVENT)
        return TRUE;
    removeStagingFileInFlight();
    return FALSE; // the default handler ends the program
}
#endif

// The first Ctrl+C (or SIGTERM) asks the run to stop after the file in flight.
void stopOnInterrupt() {
#ifdef Q_OS_WIN
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    std::signal(SIGINT, onInterrupt);
#endif
    std::signal(SIGTERM, onInterrupt);
}

int usageError(const QString& message) {
    writeLine(stderr, u"plivra-cli: "_s + message);
    writeLine(stderr, u"Try 'plivra-cli --help'."_s);
    return CliExit::usageError;
}

// The folder exists and is a folder; otherwise a message naming it. Asked of the system with the
// name's own bytes: QFileInfo would look for a name that is not UTF-8 under another one.
std::optional<QString> folderProblem(const QString& role, const QString& path) {
    FileStatus status;
    if (fileSystem::statusOf(path, status, fileSystem::Links::follow) != 0)
        return u"%1 folder '%2' does not exist"_s.arg(role, path);
    if (!status.isFolder())
        return u"%1 '%2' is not a folder"_s.arg(role, path);
    return std::nullopt;
}

std::optional<FilesByExtension> scanOrReport(const QString& origin) {
    ScanResult scanned = scanFolder(origin);
    if (auto* error = std::get_if<ScanError>(&scanned)) {
        writeLine(stderr, u"plivra-cli: "_s + error->message);
        return std::nullopt;
    }
    return std::get<FilesByExtension>(std::move(scanned));
}

int runScan(const CliOptions& options) {
    std::optional<FilesByExtension> catalogue = scanOrReport(options.origin);
    if (!catalogue)
        return CliExit::someFailed;

    if (!options.json) {
        for (qsizetype i = 0; i < catalogue->size(); ++i) {
            const ExtensionGroupPtr group = catalogue->at(i);
            writeLine(stdout, u"%1: %2 files, %3"_s.arg(catalogue->keys().at(i))
                                  .arg(group->totalFiles)
                                  .arg(bytesToSize(group->totalSize)));
        }
        return CliExit::allPlaced;
    }

    JsonWriter json(stdout);
    json.beginObject();
    json.member(u"origin", options.origin);
    json.key(u"groups");
    json.beginArray();
    for (qsizetype i = 0; i < catalogue->size(); ++i) {
        const ExtensionGroupPtr group = catalogue->at(i);
        json.beginObject();
        json.member(u"extension", catalogue->keys().at(i));
        json.member(u"totalFiles", group->totalFiles);
        json.member(u"totalSize", group->totalSize);
        json.key(u"files");
        json.beginArray();
        for (const FileRecordPtr& record : group->files) {
            json.beginObject();
            json.member(u"name", record->name());
            json.member(u"path", record->path());
            json.member(u"extension", record->extension());
            json.member(u"size", record->size);
            json.member(u"modified", isoTime(record->modified));
            json.member(u"created", isoTime(record->created));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return CliExit::allPlaced;
}

void selectExtensions(FileManager& job, const QStringList& extensions) {
    if (extensions.isEmpty())
        return;
    const QList<QString>& keys = job.filesByExtension.keys();
    for (const QString& extension : extensions) {
        if (!keys.contains(extension))
            writeLine(stderr, u"plivra-cli: no files with the extension '%1'"_s.arg(extension));
    }
    for (const QString& key : keys)
        job.filesByExtension.value(key)->selected = extensions.contains(key);
}

int runDryRun(FileManager& job, const CliOptions& options) {
    // The run would refuse these folders: no plan is shown for it.
    if (const FolderOverlap overlap = folderOverlapOf(options.origin, options.destination); refusesRun(overlap)) {
        writeLine(stderr, u"plivra-cli: error: "_s + refusalText(overlap));
        return CliExit::usageError;
    }
    // Printed as planned, so that a plan of a million files is never held whole; counted by the
    // source of their dates as the run counts them.
    DateSourceCounts dateSources;
    if (!options.json) {
        const PlanResult plan = planSelectedFiles(job, [&dateSources](const Placement& placement) {
            dateSources.add(placement.dateOrigin);
            if (placement.skipped) {
                writeLine(stdout, placement.source + u" (skipped: "_s + noCaptureDateReason() + u')');
                return;
            }
            writeLine(stdout, placement.source + u" -> "_s + placement.target +
                                  (placement.alreadyInDestination ? u" (already there)"_s : QString()));
        });
        // Below the files, as the run's summary has it below theirs.
        if (plan.unlistedFolder)
            writeLine(stdout, unlistedFolderWarning(*plan.unlistedFolder));
        if (options.dateSource == DateSource::captureDate)
            writeLine(stdout, dateSourcesLine(dateSources));
        return CliExit::allPlaced;
    }
    JsonWriter json(stdout);
    json.beginObject();
    json.member(u"dryRun", true);
    json.member(u"total", qint64(job.destinationPath ? job.getSelectedFiles().size() : 0));
    json.key(u"placements");
    json.beginArray();
    const PlanResult plan = planSelectedFiles(job, [&json, &dateSources](const Placement& placement) {
        dateSources.add(placement.dateOrigin);
        json.beginObject();
        json.member(u"source", placement.source);
        if (placement.skipped) {
            json.member(u"skipped", true);
            json.member(u"reason", noCaptureDateReason());
        } else {
            json.member(u"target", placement.target);
            writeDate(json, placement.date);
        }
        json.member(u"dateSource", dateOriginKey(placement.dateOrigin));
        if (placement.alreadyInDestination)
            json.member(u"alreadyInDestination", true);
        json.endObject();
    });
    json.endArray();
    writeDateSources(json, dateSources);
    if (plan.unlistedFolder)
        writeUnlistedFolder(json, *plan.unlistedFolder);
    json.endObject();
    return CliExit::allPlaced;
}

int runOrganizeCommand(const CliOptions& options) {
    FileManager job;
    job.originPath = options.origin;
    job.destinationPath = options.destination;
    job.validDestination = true;
    job.organization = options.layout;
    job.moveOption = options.move ? MoveOption::move : MoveOption::copy;
    job.deleteEmptyFolders = options.deleteEmptyFolders;
    job.dateSource = options.dateSource;
    job.undatedFiles = options.undated;
    job.skipIdentical = options.skipIdentical;
    job.skipIdenticalAnywhere = options.skipIdenticalAnywhere;
    job.verifyCopies = options.verify;

    std::optional<FilesByExtension> catalogue = scanOrReport(options.origin);
    if (!catalogue)
        return CliExit::someFailed;
    job.filesByExtension = std::move(*catalogue);
    selectExtensions(job, options.extensions);

    if (options.dryRun)
        return runDryRun(job, options);

    stopOnInterrupt();
    ProgressBar bar(stderr);
    RunObserver observer;
    observer.progress = [&bar](const QString&, qsizetype processed, qsizetype total) { bar.update(processed, total); };
    observer.bytes = [&bar](qint64 bytesDone, qint64 bytesTotal) { bar.updateBytes(bytesDone, bytesTotal); };
    // Opened, checked and begun with its header before anything moves.
    std::unique_ptr<RunJournal> journal;
    if (!options.journal.isEmpty()) {
        QString problem;
        journal = RunJournal::open(options.journal, JournalHeader::forJob(job), problem);
        if (!journal) {
            writeLine(stderr, u"plivra-cli: "_s + problem + u"; nothing was changed"_s);
            return CliExit::usageError;
        }
        // A line that cannot be written stops the run: the origins about to go stay, and the run
        // ends before the next file.
        observer.handled = [&journal](const HandledFile& handled) {
            if (journal->add(handled) != 0)
                stopRequested = true;
        };
        // The intents of a window in one write, before any of its origins goes.
        observer.originsGoing = [&journal](const QList<HandledFile>& going) { return journal->add(going); };
    }
    RunResult result = organizeSelectedFiles(job, observer, stopRequested);
    bar.finish(result.total, result.total);
    if (journal && journal->error() == 0)
        journal->sync();
    // The engine knows only that its observer failed; the journal, its path and the reason are this tool's.
    if (journal && journal->error() != 0) {
        result.journalFailure =
            FileFailure::fromErrno(QString(), u"Cannot write the journal"_s, options.journal, journal->error());
        result.stopped = false;
    }

    return reportRun(result, options, stdout, stderr);
}
int runUndo(const CliOptions& options) {
    QString problem;
    const std::optional<JournalUndo> undo = JournalUndo::read(options.journal, problem);
    if (!undo) {
        writeLine(stderr, u"plivra-cli: "_s + problem);
        return CliExit::usageError;
    }
    if (undo->unreadableLines() > 0)
        writeLine(stderr, u"plivra-cli: %1 lines of the journal cannot be read and are left out"_s.arg(
                              undo->unreadableLines()));
    qsizetype undone = 0;
    QList<JournalUndo::Step> kept;
    std::optional<JsonWriter> json;
    if (options.json) {
        json.emplace(stdout);
        json->beginObject();
        json->member(u"dryRun", options.dryRun);
        json->key(u"steps");
        json->beginArray();
    }
    // A date folder that stays holds files of others: it is said, not counted as kept.
    const bool all = undo->run(options.dryRun, [&](const JournalUndo::Step& step) {
        const bool folder = step.file.action == HandledFile::Action::folderMade;
        if (step.done && !folder)
            ++undone;
        else if (!step.done && !folder)
            kept.append(step);
        if (json) {
            json->beginObject();
            json->member(u"action", RunJournal::actionName(step.file.action));
            if (!folder)
                json->member(u"source", step.file.source);
            json->member(u"target", step.file.target);
            json->member(u"undone", step.done);
            if (!step.done)
                json->member(u"reason", step.reason);
            json->endObject();
        } else if (options.dryRun && step.done) {
            const QString back = step.file.action == HandledFile::Action::copied ? u"(removed)"_s : step.file.source;
            writeLine(stdout, folder ? QString(u"remove when empty: "_s + step.file.target)
                                     : QString(step.file.target + u" -> "_s + back));
        }
    });
    if (json) {
        json->endArray();
        json->endObject();
    } else {
        writeLine(stdout, (options.dryRun ? u"Would undo: "_s : u"Undone: "_s) + QString::number(undone));
        writeLine(stdout, u"Kept: "_s + QString::number(kept.size()));
        for (const JournalUndo::Step& step : std::as_const(kept))
            writeLine(stdout, step.file.target + u": "_s + step.reason);
    }
    return all ? CliExit::allPlaced : CliExit::someFailed;
}
} // namespace

int main(int argc, char* argv[]) {
    // Without TZ, the C library checks /etc/localtime again at every local-time conversion: two
    // system calls per file of a scan. Naming the same zone file once keeps the result and drops them.
#ifndef Q_OS_WIN
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#else
    // Everything is written as UTF-8 (the manifest makes it the program's code page too); a console
    // left on its OEM code page would show the names beyond ASCII garbled. Given back at the end, as
    // the console is the user's.
    const struct ConsoleOutputInUtf8 {
        UINT before = ::GetConsoleOutputCP();
        ConsoleOutputInUtf8() {
            if (before != 0)
                ::SetConsoleOutputCP(CP_UTF8);
        }
        ~ConsoleOutputInUtf8() {
            if (before != 0)
                ::SetConsoleOutputCP(before);
        }
    } consoleOutputInUtf8;
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"plivra-cli"_s);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    QCoreApplication::setOrganizationDomain(u"plivra.app"_s);

    // Paths may be any bytes; take them from argv as they are.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(pathFromNative(argv[i]));

    const CliParseResult parsed = parseCommandLine(arguments);
    if (parsed.helpRequested) {
        writeText(stdout, usageText());
        return CliExit::allPlaced;
    }
    if (parsed.versionRequested) {
        writeLine(stdout, u"plivra-cli "_s + QCoreApplication::applicationVersion());
        return CliExit::allPlaced;
    }
    if (!parsed.options)
        return usageError(parsed.error);
    CliOptions options = *parsed.options;
#ifdef Q_OS_WIN
    for (QString* path : {&options.origin, &options.destination, &options.journal})
        *path = pathFromWindowsArgument(*path);
#endif
    if (options.command == CliOptions::Command::undo)
        return runUndo(options);

    if (auto problem = folderProblem(u"origin"_s, options.origin))
        return usageError(*problem);
    if (options.command == CliOptions::Command::scan)
        return runScan(options);
    if (auto problem = folderProblem(u"destination"_s, options.destination))
        return usageError(*problem);
    return runOrganizeCommand(options);
}
