#pragma once

#include "journal/journal_header.h"
#include "run/handled_file.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

struct BeneathEntry;

// Reverses the runs written in a journal (RunJournal), newest line first, and never overwrites:
// - a moved file goes back to its origin path, its folders made again; one moved across file systems
//   is copied back, read back and checked, and only then removed from the destination;
// - a copy is removed only while its origin still stands and holds the same bytes, read without
//   following links (an origin replaced by a link to its copy keeps the copy);
// - an origin that a move removed because the destination held it already is copied back from that
//   file, with the origin's own times; the destination's file stays;
// - a date folder the run made is removed when it is empty.
// It acts only on what its run made, reached only through what its run made: each line must name
// paths inside the origin and destination of its run's header (an origin beneath the origin, a
// target in a date folder of the destination, never one file for both), and every folder is opened
// from the real origin or destination down without following a link, so a link planted after the run
// leads nowhere. A file that was changed since the run, a way back that is taken, a link on the way
// or a line that does not fit its run: the step is not done, and kept with the reason. A journal keeps
// the runs of one origin and destination, those of its first header (RunJournal adds no other): the
// lines under a header naming other folders are kept likewise, whatever they name. A journal cut
// short by a killed run is reversed as far as it goes. A journal without a header (written before
// journals had one, or by hand) is refused whole.
class JournalUndo final {
public:
    struct Step {
        HandledFile file;
        bool done = false; // reversed (or, in a dry run, would be)
        QString reason;    // why it stays, when not done
    };

    // Reads the journal; nullopt with `problem` saying why when it cannot be read or is refused.
    // Lines that cannot be read (the last one of a killed run, cut short) are counted in unreadableLines().
    static std::optional<JournalUndo> read(const QString& path, QString& problem);

    qsizetype unreadableLines() const { return m_unreadableLines; }
    qsizetype size() const { return m_files.size(); }

    // Reverses every step, newest first, handing each over as it is done. A dry run changes nothing:
    // it checks each step against the disk as the steps before it would have left it. Gives whether
    // every step was done.
    bool run(bool dryRun, const std::function<void(const Step&)>& onStep) const;

private:
    JournalUndo() = default;

    struct Line {
        HandledFile file;
        qsizetype header = 0; // in m_headers
    };

    // What a dry run's earlier steps would have changed: paths they would have emptied, and paths
    // they would have filled with the bytes of another path (a file brought back from the destination).
    struct Simulation {
        QSet<QString> gone;
        QHash<QString, QString> bytesFrom;
        QString bytesOf(const QString& path) const { return bytesFrom.value(path, path); }
    };

    // One line's step: checked against its run's folders, then reversed by its kind.
    Step undo(const Line& line, bool dryRun, Simulation& simulation) const;
    // A date folder the run made goes when it is empty.
    Step undoFolder(const Line& line, bool dryRun) const;
    // A copy goes while its origin stands and holds the same bytes.
    Step undoCopy(const Line& line, bool dryRun, Simulation& simulation) const;
    // A moved file goes back; an origin removed for its copy in the destination is copied back.
    Step undoFile(const Line& line, bool dryRun, Simulation& simulation) const;

    QList<JournalHeader> m_headers;
    QList<Line> m_files;
    qsizetype m_unreadableLines = 0;
};
