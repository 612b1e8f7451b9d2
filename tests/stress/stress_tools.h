#pragma once

// What the stress cases use to drive plivra-cli and judge what it left: the programs it runs, the trees
// of plivra_stress_tree (whose files carry their own index) and their check, the runs' reports, and
// snapshots of trees.

#include "program_run.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

using Outcome = ProgramOutcome;

// A program to its end (two minutes at most).
Outcome run(const QString& program, const QStringList& arguments);

// The plivra-cli under trial: PLIVRA_CLI when set, else the one built beside the test.
QString cliPath();
Outcome runCli(const QStringList& arguments);
// plivra-cli as the unprivileged user 65534.
Outcome runCliAsNobody(const QStringList& arguments);
// Whether this machine can run a program as that user (root and setpriv).
bool canRunAsNobody();
// Gives the tree under `root` to the user 65534.
bool chownTree(const QString& root);

// COUNT files numbered from FIRST; their names (and dates) numbered from NAMEFIRST.
bool makeTree(const QString& folder, int count, int size, int folders, int first = 0, int nameFirst = -1);

// The checker's counts: files, lost, damaged, duplicates, renamed, leftover, origin, destination.
// `gone`: a file of indices not looked for; `grown`: a file of "INDEX BYTES" appended during the run.
QHash<QString, int> check(const QString& mode, int count, const QString& origin, const QString& destination,
                          const QString& gone = QStringLiteral("-"), const QString& grown = QString());
// What `check` found wrong: files lost, damaged or present twice; empty when every file is there once, whole.
QByteArray lossIn(const QHash<QString, int>& counts);

bool hasPython();
// What the runs' reports say against the disk: reports, placed, failed, mismatches (stress/report_check.py).
// `before` lists the destination's entries before the runs (a snapshot in a file), or is "-".
QHash<QString, int> reportCheck(const QString& mode, const QString& destination, const QString& before,
                                const QStringList& reports);
// stress/undo_tamper.py ARGUMENTS: what it did to the trees or the journal, as "name=number" pairs.
QHash<QString, int> tamper(const QStringList& arguments);

// One line per entry under `folder`, sorted, links not followed, `exclude` (sub-folders) left out: the
// hex of its path, its type, a link's target, a device's number, a regular file's size and SHA-256,
// and with `withTimes` each file's modification time in nanoseconds.
QByteArray snapshot(const QString& folder, const QStringList& exclude = {}, bool withTimes = false);
// The lines of `after` that are not in `before`, and those of `before` that are gone from `after`.
QPair<QList<QByteArray>, QList<QByteArray>> difference(const QByteArray& before, const QByteArray& after);
// Snapshot lines with their paths decoded, for a message.
QByteArray readable(const QList<QByteArray>& lines);
// The links under `folder` whose target exists.
QStringList resolvingLinks(const QString& folder);

bool writeFile(const QString& path, const QByteArray& bytes);
// The JSON a run printed, kept in a file for report_check.py.
QString keepReport(const QString& path, const Outcome& outcome);

int placementCount(const QByteArray& json);
// How many placements of a run's report name a target other than their source: those that changed the disk.
int placementsThatMoved(const QByteArray& json);
QStringList failureTexts(const QByteArray& json);

// The steps of an undo's --json report on files (not date folders): how many were undone and how
// many kept, with the reasons of those kept.
struct UndoSteps {
    int undone = 0;
    int kept = 0;
    QStringList reasons;
};
UndoSteps undoStepsOf(const QByteArray& json);

// A temporary folder removed by rm, which also removes names that are not valid UTF-8 and folders
// left without permissions.
class ScratchDir final {
public:
    ScratchDir();
    ~ScratchDir();
    Q_DISABLE_COPY_MOVE(ScratchDir)
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The peak resident memory, in KiB, of `program` run to its end with its output thrown away; -1 when it
// could not run or did not end well.
qint64 peakMemoryKiB(const QString& program, const QStringList& arguments);
