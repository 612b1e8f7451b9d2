#pragma once

#include <QString>

// A new path for the journal of one run of the window, in a temporary folder of the application's own:
// made at first use, removed with everything in it when the application ends. Empty when no temporary
// folder can be made. The journal refuses a path inside the run's origin (RunJournal::open).
QString newRunJournalPath();
