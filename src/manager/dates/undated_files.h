#pragma once

#include "dates/capture_date.h"

#include <QString>
#include <QStringView>

#include <optional>

// What becomes of a file that has no capture date when files go by their capture dates: placed by its
// file times (as such files always were), left where it is, or put with its own name into one folder
// right under the destination.
struct UndatedFiles {
    enum class Rule : quint8 { fileTimes, skip, folder };

    Rule rule = Rule::fileTimes;
    QString folder; // with Rule::folder: the folder's name, one component

    // "file" and "skip" name their rules; any other text is a folder's name, as the command line
    // writes them. The name is not checked: undatedFolderProblem says whether it can be used.
    static UndatedFiles ofKey(const QString& key);

    // Whether a run that takes its dates from `source` leaves such files where they are, and the
    // folder it puts them into (empty when it has none). With file times every file has a date.
    bool skips(DateSource source) const { return source == DateSource::captureDate && rule == Rule::skip; }
    QString folderFor(DateSource source) const {
        return source == DateSource::captureDate && rule == Rule::folder ? folder : QString();
    }

    friend bool operator==(const UndatedFiles&, const UndatedFiles&) = default;
};

// Why `name` cannot be the folder of undated files, one sentence naming it; nullopt when it can. It is
// made right under the destination on any file system, so it must be one name that Windows' rules
// allow as well: not empty, not "." or "..", no "/" or "\" (no path, absolute or not), no reserved
// device name.
std::optional<QString> undatedFolderProblem(QStringView name);

// Why a file was left where it was by the rule Rule::skip.
QString noCaptureDateReason();
