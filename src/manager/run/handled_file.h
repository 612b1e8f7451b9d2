#pragma once

#include <QDateTime>
#include <QString>

// One thing a run did on the disk, as a journal keeps it for undo.
struct HandledFile {
    enum class Action {
        folderMade,         // `target` is a date folder the run made
        copied,             // `source` was copied to `target`
        moved,              // `source` was renamed to `target`
        movedAcrossDevices, // `source` was copied to `target`, checked, and removed
        alreadyThere,       // a copy run left `source`: `target` held the same bytes already
        originRemoved,      // a move removed `source`: `target` held the same bytes already
    };

    Action action = Action::copied;
    QString source;
    QString target;
    qint64 size = 0;
    QDateTime modified;
    QString digest; // of the bytes copied, when the run took one
    // The source was a link the run read through (a copy): undo compares through it too, but never
    // with the copy itself.
    bool sourceIsLink = false;
    // Written before the origin goes, so that a run killed at any moment leaves the line undo needs.
    // A later line for the same source settles it; one left alone (a killed run, or an origin that
    // stayed) is reversed only where the disk shows the origin gone and the file at the target.
    bool intent = false;
    // originRemoved: the removed origin's modification time and that of the file that stood at the
    // target already, in nanoseconds since the epoch (-1 when unknown), so that undo can give the
    // origin back with its own time and tell whether the target changed since.
    qint64 modifiedNs = -1;
    qint64 targetModifiedNs = -1;
};
