#pragma once

#include "capture_date.h"
#include "date_layout.h"
#include "undated_files.h"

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

// Exit statuses.
namespace CliExit {
inline constexpr int allPlaced = 0;
inline constexpr int someFailed = 1;
inline constexpr int usageError = 2;
} // namespace CliExit
