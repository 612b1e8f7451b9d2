#pragma once

#include <cstdio>

struct CliOptions;
struct RunResult;

// What organize says about a finished run: the summary (text or JSON, as the options ask) on `out`,
// warnings on `err`; returns the exit status. A run whose copies could not be written out to the disk
// is a failed run, whatever the count of placed files says.
int reportRun(const RunResult& result, const CliOptions& options, FILE* out, FILE* err);
