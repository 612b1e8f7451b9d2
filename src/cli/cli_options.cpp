#include "cli_options.h"

using namespace Qt::StringLiterals;

namespace {
const QStringList layouts = {u"yearMonthDay"_s, u"yearMonth"_s, u"monthDay"_s, u"year"_s, u"month"_s, u"day"_s};

// Takes the value of an option given as "--name value" or "--name=value".
std::optional<QString> takeValue(const QStringList& arguments, qsizetype& index, const QString& name, QString& error) {
    const QString& argument = arguments.at(index);
    if (argument.startsWith(name + u'='))
        return argument.mid(name.size() + 1);
    if (index + 1 >= arguments.size()) {
        error = u"option %1 needs a value"_s.arg(name);
        return std::nullopt;
    }
    return arguments.at(++index);
}
} // namespace

CliParseResult parseCommandLine(const QStringList& arguments) {
    CliParseResult result;
    CliOptions options;
    QStringList positional;
    bool onlyPositional = false;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (onlyPositional || !argument.startsWith(u"--"_s) || argument == u"--"_s) {
            if (argument == u"--"_s && !onlyPositional) {
                onlyPositional = true;
                continue;
            }
            positional.append(argument);
            continue;
        }
        if (argument == u"--help"_s) {
            result.helpRequested = true;
            return result;
        }
        if (argument == u"--json"_s) {
            options.json = true;
        } else if (argument == u"--move"_s) {
            options.move = true;
        } else if (argument == u"--delete-empty-folders"_s) {
            options.deleteEmptyFolders = true;
        } else if (argument == u"--dry-run"_s) {
            options.dryRun = true;
        } else if (argument == u"--layout"_s || argument.startsWith(u"--layout="_s)) {
            const std::optional<QString> layout = takeValue(arguments, i, u"--layout"_s, result.error);
            if (!layout)
                return result;
            if (!layouts.contains(*layout)) {
                result.error = u"unknown layout '%1'; choose one of %2"_s.arg(*layout, layouts.join(u", "_s));
                return result;
            }
            options.layout = *layout;
        } else if (argument == u"--ext"_s || argument.startsWith(u"--ext="_s)) {
            const std::optional<QString> extension = takeValue(arguments, i, u"--ext"_s, result.error);
            if (!extension)
                return result;
            options.extensions.append(*extension);
        } else {
            result.error = u"unknown option '%1'"_s.arg(argument);
            return result;
        }
    }

    if (positional.isEmpty()) {
        result.error = u"missing command: scan or organize"_s;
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
            options.layout != layouts.first()) {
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
        options.origin = positional.at(0);
        options.destination = positional.at(1);
    } else {
        result.error = u"unknown command '%1': use scan or organize"_s.arg(command);
        return result;
    }
    result.options = options;
    return result;
}

QString usageText() {
    return uR"(Usage:
  plivra-cli scan ORIGIN [--json]
  plivra-cli organize ORIGIN DESTINATION [--layout LAYOUT] [--move [--delete-empty-folders]]
                      [--ext EXT]... [--dry-run] [--json]

Organizes the files of the folder ORIGIN (and of every folder below it) into date-named
folders under DESTINATION. Each file goes by the earlier of its creation (status change)
and modification time. A name already taken in a target folder gets a counter:
photo.jpg becomes photo(1).jpg. No file is ever overwritten.

Commands:
  scan       List the files of ORIGIN grouped by extension, in the order first met:
             extension, number of files and total size.
  organize   Copy (or move) the files of ORIGIN into date folders under DESTINATION, then
             print "Copied: N" (or "Moved: N"), "Error files: M" and one line per failure.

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
  --dry-run                Print each file and the target it would get; touch nothing.
  --json                   Print one JSON document instead of text. scan: every file's name,
                           path, extension, size, modified and created time. organize: total,
                           each placement (source, target), each failure (source, text) and,
                           for a move with --delete-empty-folders, the folders removed.
  --help                   Show this text.

On a terminal, organize shows a progress bar on standard error.

Exit status:
  0  every file was placed
  1  some files could not be placed (they stay where they were and are listed)
  2  usage error, or ORIGIN or DESTINATION does not exist or is not a folder
)"_s;
}
