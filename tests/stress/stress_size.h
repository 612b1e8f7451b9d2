#pragma once

// How hard the stress cases push: "quick" (the default, run by CTest) or "full" (PLIVRA_STRESS_SIZE=full,
// run by scripts/stress), which makes trees ten times larger, kills runs at many random moments and adds
// the million-file case.

#include <QByteArray>
#include <QtGlobal>

struct StressSize {
    bool full = false;
    int killFiles = 2000;    // files of a run killed on one disk
    int crossFiles = 200;    // files of a run killed while it moves across devices
    int killTrials = 3;      // kills per tree: at 15, 50 and 85 % when quick, at random moments when full
    int undoFiles = 200;     // files of a run that is undone
    int changeFiles = 2000;  // files of a move whose origin changes under it
    int parallelFiles = 300; // files of one origin moved by two runs at once
    int exfatFiles = 50;     // files of each of four parallel moves into exFAT
    int growingFiles = 4;    // files appended to while they are copied
    int growingSize = 8 << 20;

    static const StressSize& current() {
        static const StressSize size = qgetenv("PLIVRA_STRESS_SIZE") == "full" ? fullSize() : StressSize{};
        return size;
    }

private:
    static StressSize fullSize() {
        StressSize size;
        size.full = true;
        size.killFiles = 20000;
        size.crossFiles = 2000;
        size.killTrials = 20;
        size.undoFiles = 500;
        size.changeFiles = 20000;
        size.parallelFiles = 2000;
        size.exfatFiles = 1500;
        size.growingFiles = 8;
        size.growingSize = 16 << 20;
        return size;
    }
};
