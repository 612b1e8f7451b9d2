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
};
