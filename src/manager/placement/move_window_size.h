#pragma once

#include <QtGlobal>

// How many moves across file systems a window holds before its copies are written out and read back
// together. Two write-outs per window instead of two per file; the bounds keep the descriptors (two
// per copy, two windows at a time) and the memory the kernel holds for unwritten pages within reason.
struct MoveWindowSize {
    qsizetype files = 64;
    qint64 bytes = qint64(64) << 20;
};
