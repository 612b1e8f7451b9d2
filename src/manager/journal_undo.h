#pragma once

#include "handled_file.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Reverses the run written in a journal (RunJournal), newest line first, and never overwrites:
// - a moved file goes back to its origin path, its folders made again; one moved across file systems
//   is copied back, read back and checked, and only then removed from the destination;
// - a copy is removed only while its origin still stands and holds the same bytes;
// - an origin that a move removed because the destination held it already is copied back;
// - a date folder the run made is removed when it is empty.
// A file that was changed since the run, or whose way back is taken, stays where it is and is kept
// with the reason. A journal cut short by a killed run is reversed as far as it goes.
class JournalUndo final {
public:
    struct Step {
        HandledFile file;
        bool done = false; // reversed (or, in a dry run, would be)
        QString reason;    // why it stays, when not done
    };

    // Reads the journal; nullopt with `error` set when it cannot be read. Lines that cannot be read
    // (the last one of a killed run, cut short) are counted in unreadableLines().
    static std::optional<JournalUndo> read(const QString& path, int& error);

    qsizetype unreadableLines() const { return m_unreadableLines; }
    qsizetype size() const { return m_files.size(); }

    // Reverses every step, newest first, handing each over as it is done. A dry run changes nothing:
    // it checks each step against the disk as the steps before it would have left it. Gives whether
    // every step was done.
    bool run(bool dryRun, const std::function<void(const Step&)>& onStep) const;

private:
    JournalUndo() = default;

    // What a dry run's earlier steps would have changed: paths they would have emptied, and paths
    // they would have filled with the bytes of another path (a file brought back from the destination).
    struct Simulation {
        QSet<QString> gone;
        QHash<QString, QString> bytesFrom;
        bool exists(const QString& path) const;
        QString bytesOf(const QString& path) const { return bytesFrom.value(path, path); }
    };

    Step undo(const HandledFile& file, bool dryRun, Simulation& simulation) const;

    QList<HandledFile> m_files;
    qsizetype m_unreadableLines = 0;
};
