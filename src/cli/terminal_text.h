#pragma once

#include <QString>

#include <cstdio>

// Text for a terminal or a pipe, written with the bytes of the names it holds: a name that is not
// UTF-8 comes out as it is on the disk (native_path.h), so a script can use the paths it reads.
void writeText(FILE* out, const QString& text);
void writeLine(FILE* out, const QString& text);
