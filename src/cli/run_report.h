#pragma once

#include <cstdio>

class JsonWriter;
class QString;
struct CliOptions;
struct FileFailure;
struct RunResult;

// What organize says about a finished run: the summary (text or JSON, as the options ask) on `out`,
// warnings on `err`; returns the exit status. A run whose copies could not be written out to the disk
// is a failed run, whatever the count of placed files says.
int reportRun(const RunResult& result, const CliOptions& options, FILE* out, FILE* err);

// The summary's warning for a folder of the destination that could not be listed, where copies were
// not looked for; the dry run prints the same line.
QString unlistedFolderWarning(const FileFailure& unlisted);
// The same folder as --json gives it, the run's and the dry run's: "unlistedFolder": {path, reason}.
void writeUnlistedFolder(JsonWriter& json, const FileFailure& unlisted);
