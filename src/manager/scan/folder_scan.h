#pragma once

#include "scan/file_records.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Why a scan ended early: the folder that could not be listed and the system's reason.
struct ScanError {
    QString path;      // the folder whose listing failed
    int errorCode = 0; // errno
    QString message;   // the whole sentence, naming the folder and the reason
};

// One entry of a folder listing that is not a folder, with its status as read during the listing.
// An entry whose status could not be read (a dangling link, for one) has size -1 and both times 0.
struct FolderEntry {
    // The full path: the listed folder's path joined with the entry's name. A name that is not valid
    // UTF-8 keeps its bytes as escapes (native_path.h), so nativePath() gives the system's name back.
    QString path;
    qint64 size = -1;         // bytes
    qint64 modifiedMSecs = 0; // last modification, milliseconds since 1970-01-01 00:00 UTC
    qint64 createdMSecs = 0;  // last status change, milliseconds since the epoch
};

// How many threads a scan takes: with two, one lists the folders and reads the status of most of
// their entries ahead while the other reads the rest and makes the records. The result is the same
// either way.
enum class ScanThreads { one, two };

using FolderFiles = std::variant<QList<FolderEntry>, ScanError>;
using ScanResult = std::variant<FilesByExtension, ScanError>;

// Lists every entry under `folderPath` that is not a folder, at any depth, following links. Each
// folder's entries come in byte order of their names and a sub-folder's entries come in its place,
// so two listings of the same tree agree on any file system. A folder reached twice through links is
// listed once, which also ends link loops. The first folder that can't be listed ends the listing.
// Blocks; for the command-line tool and worker threads.
FolderFiles listFolderFiles(const QString& folderPath, ScanThreads threads = ScanThreads::two);

// The catalogue of `folderPath`: one selected record per listed regular file (or link to one),
// grouped by extension in the order the listing first met each extension. FIFOs, sockets, devices
// and links that lead nowhere are left out. The folder `leftOut` (the destination, when it lies
// inside the origin) is left out with everything under it, wherever the walk meets it; when it is
// `folderPath` itself, nothing is left out. Blocks, like listFolderFiles().
ScanResult scanFolder(const QString& folderPath, const std::optional<QString>& leftOut = std::nullopt,
                      ScanThreads threads = ScanThreads::two);

// The same two, run on a worker thread. Called on `context`'s thread, where `done` is called later;
// when `context` is destroyed before the work ends, `done` is never called.
void listFolderFilesInBackground(const QString& folderPath, QObject* context, std::function<void(FolderFiles)> done);
void scanFolderInBackground(const QString& folderPath, const std::optional<QString>& leftOut, QObject* context,
                            std::function<void(ScanResult)> done);
