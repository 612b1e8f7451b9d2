#pragma once

#include "dates/capture_date.h"
#include "dates/date_layout.h"
#include "dates/undated_files.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asked for.
struct CliOptions {
    enum class Command { scan, organize, undo };

    Command command = Command::scan;
    QString origin;
    QString destination;
    DateLayout layout = DateLayout::yearMonthDay;
    bool move = false;
    bool deleteEmptyFolders = false;
    DateSource dateSource = DateSource::fileTimes;
    UndatedFiles undated; // --no-date: with --date taken, what becomes of a file without a capture date
    bool dryRun = false;
    bool json = false;
    bool skipIdentical = false;
    bool skipIdenticalAnywhere = false; // --skip-identical=library: a copy anywhere under DESTINATION
    bool verify = false;
    QString journal;        // organize: the journal file to append to; undo: the journal to reverse
    QStringList extensions; // empty: every group
};

struct CliParseResult {
    std::optional<CliOptions> options; // absent on --help, --version or an error
    bool helpRequested = false;
    bool versionRequested = false;
    QString error; // a usage error, one sentence
};

// `arguments` excludes the program name. main() converts them from argv with pathFromNative(), never
// through QCoreApplication::arguments(), so that a name that is not UTF-8 keeps its bytes.
CliParseResult parseCommandLine(const QStringList& arguments);

// The text of --help.
QString usageText();

// A folder or file as Windows' command line names it, in the form the engine takes: "/" between names
// (so that no path it prints mixes the two), and without the "\\?\" of an extended-length path, which
// the engine puts back for every path it opens: "\\?\C:\Photos" is "C:/Photos", "\\?\UNC\server\share"
// is "//server/share". Relative paths and other forms only change their separators.
QString pathFromWindowsArgument(const QString& argument);

// Exit statuses.
namespace CliExit {
inline constexpr int allPlaced = 0;
inline constexpr int someFailed = 1;
inline constexpr int usageError = 2;
} // namespace CliExit
