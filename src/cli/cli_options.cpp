#include "cli_options.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

// plivra-cli has no short options: an argument with one leading dash ("-2024", "-") is a folder or a value,
// as it always was, where QCommandLineParser would take it for an option. Such an argument is handed to
// the parser behind a lone high surrogate and taken back after parsing. No argument converted from argv
// holds a lone high surrogate: valid UTF-8 gives whole surrogate pairs, other bytes U+DC80..U+DCFF.
constexpr QChar standInMark(char16_t(0xD800));

QString standIn(const QString& argument) {
    if (argument.startsWith(u'-') && !argument.startsWith(u"--"))
        return QString(standInMark) + argument;
    return argument;
}

QString original(const QString& parsed) {
    return parsed.size() > 1 && parsed.at(0) == standInMark && parsed.at(1) == u'-' ? parsed.mid(1) : parsed;
}

QStringList originals(QStringList parsed) {
    for (QString& text : parsed)
        text = original(text);
    return parsed;
}

// --skip-identical takes an optional value, which QCommandLineParser cannot: `--skip-identical=folder`
// (what the bare option means) and `--skip-identical=library` reach it as the bare option, and the
// second is noted. Any other value stays, and the parser refuses it.
constexpr QStringView skipIdenticalWithValue = u"--skip-identical=";

QString skipIdenticalScope(const QString& argument, bool& anywhere) {
    if (!argument.startsWith(skipIdenticalWithValue))
        return argument;
    const QStringView value = QStringView(argument).mid(skipIdenticalWithValue.size());
    if (value == u"library")
        anywhere = true;
    else if (value != u"folder")
        return argument;
    return skipIdenticalWithValue.chopped(1).toString();
}

// Every option of both commands; which command takes which is checked once the command is known.
struct OptionTable final {
    const QCommandLineOption help{u"help"_s};
    const QCommandLineOption version{u"version"_s};
    const QCommandLineOption json{u"json"_s};
    const QCommandLineOption move{u"move"_s};
    const QCommandLineOption deleteEmptyFolders{u"delete-empty-folders"_s};
    const QCommandLineOption dryRun{u"dry-run"_s};
    const QCommandLineOption layout{u"layout"_s, QString(), u"LAYOUT"_s};
    const QCommandLineOption extension{u"ext"_s, QString(), u"EXT"_s};
    const QCommandLineOption date{u"date"_s, QString(), u"SOURCE"_s};
    const QCommandLineOption noDate{u"no-date"_s, QString(), u"RULE"_s};
    const QCommandLineOption skipIdentical{u"skip-identical"_s};
    const QCommandLineOption verify{u"verify"_s};
    const QCommandLineOption journal{u"journal"_s, QString(), u"FILE"_s};
    QCommandLineParser parser;

    OptionTable() {
        parser.addOptions({help, version, json, move, deleteEmptyFolders, dryRun, layout, extension, date, noDate,
                           skipIdentical, verify, journal});
    }

    // The argument names an option that takes its value from the next argument.
    bool takesNextValue(const QString& argument) const {
        return argument.startsWith(u"--") &&
               (layout.names() + extension.names() + date.names() + noDate.names() + journal.names())
                   .contains(argument.mid(2));
    }

    std::optional<QString> dateProblem() const {
        for (const QString& value : parser.values(date)) {
            if (!dateSourceOfKey(value))
                return u"unknown date source '%1'; choose file or taken"_s.arg(original(value));
        }
        return std::nullopt;
    }

    std::optional<QString> layoutProblem() const {
        for (const QString& value : parser.values(layout)) {
            if (!dateLayoutOfKey(value))
                return u"unknown layout '%1'; choose one of %2"_s.arg(original(value),
                                                                      dateLayout::_dateFormatsKeys().join(u", "_s));
        }
        return std::nullopt;
    }
};

// QCommandLineParser reads the whole line before it reports, keeps no positions and words its errors its
// own way; plivra-cli stops at the first wrong argument, --help or --version, whichever comes first, and
// names the argument as given. So a line that has a problem, --help or --version is read again one
// argument longer at a time, and the first reading that shows one decides.
CliParseResult firstStop(OptionTable& table, const QStringList& arguments, const QStringList& line) {
    CliParseResult result;
    for (qsizetype count = 1; count <= arguments.size(); ++count) {
        // Each shorter reading passed or only lacked the value that comes next, so whatever stops this
        // reading is its last argument.
        const QString& last = arguments.at(count - 1);
        if (!table.parser.parse(line.first(count + 1))) {
            const bool valueFollows = table.takesNextValue(last);
            if (valueFollows && count < arguments.size())
                continue;
            result.error = valueFollows ? u"option %1 needs a value"_s.arg(last)
                           : last.startsWith(skipIdenticalWithValue)
                               ? u"unknown value '%1' for --skip-identical; choose folder or library"_s.arg(
                                     last.mid(skipIdenticalWithValue.size()))
                               : u"unknown option '%1'"_s.arg(last);
            return result;
        }
        if (table.parser.isSet(table.help)) {
            result.helpRequested = true;
            return result;
        }
        if (table.parser.isSet(table.version)) {
            result.versionRequested = true;
            return result;
        }
        if (const std::optional<QString> problem = table.layoutProblem()) {
            result.error = *problem;
            return result;
        }
        if (const std::optional<QString> problem = table.dateProblem()) {
            result.error = *problem;
            return result;
        }
    }
    Q_UNREACHABLE();
    return result;
}
} // namespace

CliParseResult parseCommandLine(const QStringList& arguments) {
    // QCommandLineParser skips the first element, the program's name.
    QStringList line{u"plivra-cli"_s};
    line.reserve(arguments.size() + 1);
    bool skipAnywhere = false;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        line.append(optionsEnded ? argument : standIn(skipIdenticalScope(argument, skipAnywhere)));
        optionsEnded = optionsEnded || argument == u"--";
    }

    OptionTable table;
    if (!table.parser.parse(line) || table.parser.isSet(table.help) || table.parser.isSet(table.version) ||
        table.layoutProblem() || table.dateProblem())
        return firstStop(table, arguments, line);
    const QCommandLineParser& parser = table.parser;

    CliParseResult result;
    CliOptions options;
    options.json = parser.isSet(table.json);
    options.move = parser.isSet(table.move);
    options.deleteEmptyFolders = parser.isSet(table.deleteEmptyFolders);
    options.dryRun = parser.isSet(table.dryRun);
    if (parser.isSet(table.layout))
        options.layout = *dateLayoutOfKey(parser.value(table.layout));
    options.extensions = originals(parser.values(table.extension));
    if (parser.isSet(table.date))
        options.dateSource = *dateSourceOfKey(parser.value(table.date));
    options.skipIdentical = parser.isSet(table.skipIdentical);
    options.skipIdenticalAnywhere = skipAnywhere;
    options.verify = parser.isSet(table.verify);
    if (parser.isSet(table.journal))
        options.journal = original(parser.value(table.journal));
    if (parser.isSet(table.noDate))
        options.undated = UndatedFiles::ofKey(original(parser.value(table.noDate)));
    const bool organizeOnly = options.skipIdentical || options.verify || !options.journal.isEmpty() ||
                              parser.isSet(table.date) || parser.isSet(table.noDate);

    QStringList positional = originals(parser.positionalArguments());
    if (positional.isEmpty()) {
        result.error = u"missing command: scan, organize or undo"_s;
        return result;
    }
    const QString command = positional.takeFirst();
    if (command == u"scan"_s) {
        options.command = CliOptions::Command::scan;
        if (positional.size() != 1) {
            result.error = u"scan takes one folder: plivra-cli scan ORIGIN"_s;
            return result;
        }
        if (options.move || options.deleteEmptyFolders || options.dryRun || !options.extensions.isEmpty() ||
            options.layout != DateLayout::yearMonthDay || organizeOnly) {
            result.error = u"scan takes no option but --json"_s;
            return result;
        }
        options.origin = positional.at(0);
    } else if (command == u"organize"_s) {
        options.command = CliOptions::Command::organize;
        if (positional.size() != 2) {
            result.error = u"organize takes two folders: plivra-cli organize ORIGIN DESTINATION"_s;
            return result;
        }
        if (options.deleteEmptyFolders && !options.move) {
            result.error = u"--delete-empty-folders needs --move"_s;
            return result;
        }
        if (options.journal.isEmpty() && parser.isSet(table.journal)) {
            result.error = u"option --journal needs a file"_s;
            return result;
        }
        if (options.dryRun && !options.journal.isEmpty()) {
            result.error = u"--journal cannot be used with --dry-run"_s;
            return result;
        }
        // Only capture dates leave files without a date: with file times, every file has one.
        if (parser.isSet(table.noDate) && options.dateSource != DateSource::captureDate) {
            result.error = u"--no-date needs --date taken"_s;
            return result;
        }
        if (options.undated.rule == UndatedFiles::Rule::folder) {
            if (const std::optional<QString> problem = undatedFolderProblem(options.undated.folder)) {
                result.error = u"--no-date: "_s + *problem;
                return result;
            }
        }
        options.origin = positional.at(0);
        options.destination = positional.at(1);
    } else if (command == u"undo"_s) {
        options.command = CliOptions::Command::undo;
        if (positional.size() != 1) {
            result.error = u"undo takes one journal: plivra-cli undo FILE"_s;
            return result;
        }
        if (options.move || options.deleteEmptyFolders || !options.extensions.isEmpty() ||
            options.layout != DateLayout::yearMonthDay || organizeOnly) {
            result.error = u"undo takes no option but --dry-run and --json"_s;
            return result;
        }
        options.journal = positional.at(0);
    } else {
        result.error = u"unknown command '%1': use scan, organize or undo"_s.arg(command);
        return result;
    }
    result.options = options;
    return result;
}

QString usageText() {
    return uR"(Usage:
  plivra-cli scan ORIGIN [--json]
  plivra-cli organize ORIGIN DESTINATION [--layout LAYOUT] [--move [--delete-empty-folders]]
                      [--ext EXT]... [--date file|taken [--no-date file|skip|FOLDER]]
                      [--skip-identical[=folder|library]] [--verify]
                      [--journal FILE] [--dry-run] [--json]
  plivra-cli undo FILE [--dry-run] [--json]

Organizes the files of the folder ORIGIN (and of every folder below it) into date-named
folders under DESTINATION. Each file goes by the earlier of its creation (status change)
and modification time. A name already taken in a target folder gets a counter:
photo.jpg becomes photo(1).jpg. No file is ever overwritten.

Commands:
  scan       List the files of ORIGIN grouped by extension, in the order first met:
             extension, number of files and total size.
  organize   Copy (or move) the files of ORIGIN into date folders under DESTINATION, then
             print "Copied: N" (or "Moved: N"), "Error files: M" and one line per failure.
  undo       Reverse the run written in the journal FILE, newest first: moved files go back
             to their origin, copies are removed while still identical to what was copied,
             and the date folders the run made are removed when empty; an origin removed by
             --skip-identical is copied back from the destination's file, which stays.
             Nothing is ever overwritten: a file whose way back is taken stays, and is
             listed. Undo touches only paths inside the origin and destination named by the
             journal's first header line, never through a link, and refuses a journal without one.

Options:
  --layout LAYOUT          Date folders to make: yearMonthDay (default, 2024/05/17),
                           yearMonth (2024/05), monthDay (05/17), year (2024),
                           month (05) or day (17).
  --move                   Move the files instead of copying them. Across file systems
                           the file is copied, flushed to disk, then removed at the origin.
  --delete-empty-folders   After a move, delete the folders of ORIGIN left with no file.
  --ext EXT                Take only the files of this extension group, written exactly as
                           scan shows it (case matters: JPG and jpg are two groups).
                           May be given more than once. Default: every file.
  --date file|taken        Which date places each file: file (default), its file times as above;
                           taken: Exif DateTimeOriginal, DateTimeDigitized, XMP DateCreated, CreateDate,
                           for video Apple's creationdate, creation_time (none before 1904 or after
                           the file's modification); then for a photo or video a cloud take-out's
                           JSON (photoTakenTime), then a date in its name (IMG_20230213_184614.jpg,
                           IMG-20190101-WA0001.jpg...); then a sidecar's photo; then file.
  --no-date file|skip|FOLDER
                           With --date taken, what becomes of a file that has no capture date:
                           file (default), placed by its file times; skip, left where it is (a move
                           leaves it in ORIGIN) and listed as skipped, "No capture date", not as a
                           failure; any other value names one folder right under DESTINATION
                           (e.g. Undated) that takes such files with their own names. The summary
                           and --json count the files by the source of their dates.
  --skip-identical[=folder|library]
                           A file whose identical copy (same size, same bytes) already stands
                           in its target folder, under its name or a counter name (folder, the
                           default), or anywhere under DESTINATION, in any folder and under any
                           name (library), is not placed again: a copy leaves it, a move removes
                           its origin. Such files are counted apart: "Already in the
                           destination: N", each listed with the place of its copy.
  --verify                 Read every copy back from the disk and compare it with the original
                           before it counts. A move to another file system always does this
                           before it removes the original.
  --journal FILE           Append a header line (origin, destination, options) and one JSON
                           line per date folder made and per file handled to FILE, for undo;
                           the line of an origin is written before the origin goes. FILE must
                           lie outside ORIGIN and be new, empty or a journal of the same
                           ORIGIN and DESTINATION. A journal that cannot be written stops the
                           run before the next file (exit 1), naming the journal and why.
  --dry-run                Print each file and the target it would get; touch nothing. With
                           --skip-identical, a file already there ends in (already there);
                           with =library, a folder of DESTINATION that cannot be listed is
                           warned of after the files, as the run warns of it.
  --json                   Print one JSON document instead of text. scan: every file's name,
                           path, extension, size, modified and created time. organize: total,
                           each placement (source, target, date, dateSource: exif, xmp, video,
                           sidecar, takeout, name, file, or none in the folder of --no-date,
                           whose date is null), each failure (source, text), skipped (source,
                           reason) and dateSources (the count of files by dateSource; also with
                           --dry-run),
                           flushFailure when the copies could not be written out to the disk,
                           journalFailure when the journal could not be written
                           and, for a move with --delete-empty-folders, the folders removed;
                           alreadyInDestination (source, target) with --skip-identical;
                           unlistedFolder (path, reason) when a folder of DESTINATION could not
                           be listed to look for copies in it (--skip-identical=library; also
                           with --dry-run).
                           A name's bytes that are not UTF-8 are "\udcXX" (Python: surrogateescape).
  --help                   Show this text.
  --version                Print the version.

On a terminal, organize shows a progress bar on standard error: files and bytes
done, the rate and the time left.

Exit status:
  0  every file was placed
  1  some files could not be placed (they stay where they were and are listed), the
     copies could not be written out to the disk (said on standard error), or the
     journal could not be written (the run stopped; said in the summary)
  2  usage error, or ORIGIN or DESTINATION does not exist or is not a folder, or
     DESTINATION is ORIGIN, or lies inside it, under another name (another mount of it);
     nothing is touched
)"_s;
}

QString pathFromWindowsArgument(const QString& argument) {
    QString path = argument;
    path.replace(u'\\', u'/');
    if (path.startsWith(u"//?/UNC/"_s, Qt::CaseInsensitive))
        path = u"//"_s + path.mid(8);
    else if (path.startsWith(u"//?/"_s) && path.size() >= 6 && path.at(5) == u':' && path.at(4).isLetter())
        path = path.mid(4);
    return path;
}
