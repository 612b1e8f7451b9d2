#pragma once

#include "dates/date_layout.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

struct FileFailure;

// Whether date folders can be named after `date`: a valid time whose local year lies from 1 to 9999.
// A file dated outside that range (a modification time set far into the future or the past) is not
// placed; it fails with "The file's date cannot be used for a folder".
bool isFolderDate(const QDateTime& date);

// The names a file may take in a folder, in turn, so that it never replaces an entry there: its own
// name (counter 0), then the name with a counter placed after the text before its first ".":
// photo(1).jpg, archive(1).tar.gz, README(1)., (1).profile. The run, its plan and the search for an
// identical copy all walk these names.
class CounterName final {
public:
    static QString of(const QString& name, int counter);
    // The path in `folder` of the name with `counter`.
    static QString in(const QString& folder, const QString& name, int counter) {
        return folder + u'/' + of(name, counter);
    }
};

// The date folders and free names of the files of one run (or of its plan). Within the run it
// remembers which date folders exist, and for each folder and name the lowest counter that is not
// yet known to be taken, so that a name taken n times is not tested n + 1 times again for every
// further file of that name. Every guess is still checked against the disk, and what the run frees
// (a file moved out of a folder) makes it forget what it knew about that folder, so the names are
// those that testing every counter from 0 would give.
class TargetNames final {
public:
    TargetNames(QString destination, DateLayout organization);

    // A file with no date (an invalid date, DateOrigin::none) goes into this one folder right under
    // the destination (UndatedFiles::folderFor); without it such a file has no folder.
    void setUndatedFolder(const QString& name);
    // Whether a file dated `date` has a folder: a folder date, or no date and an undated folder.
    bool hasFolderFor(const QDateTime& date) const;

    // The deepest date folder of `date`, joined with "/" under the destination; no disk access.
    QString folderOf(const QDateTime& date) const;

    // Makes the date folders of `date` that this run has not yet seen and gives the deepest one,
    // or an empty text with the reason in `failure` (also when hasFolderFor(date) is false).
    QString makeFolders(const QDateTime& date, FileFailure& failure);
    // Told the path of each folder level that makeFolders makes (not those it finds).
    void setFolderMadeHook(std::function<void(const QString& folder)> hook) { m_folderMade = std::move(hook); }
    // Forgets every folder seen, for when one vanished during the run.
    void forgetFolders();

    // The first candidate in `folder` for `name` that `exists` says is free, searching from the
    // lowest counter not known to be taken; `counter` receives its counter.
    QString freeName(const QString& folder, const QString& name, int& counter,
                     const std::function<bool(const QString&)>& exists);
    // The candidate with this counter is taken (a placement found it taken, or placed a file there).
    void markTaken(const QString& folder, const QString& name, int counter);
    // An entry of `folder` went away: nothing known about its names holds any more.
    void forgetNames(const QString& folder);

    // The folder that holds the entry at `path`.
    static QString parentFolder(const QString& path);

private:
    // The same folder however it is spelled ("a//b/", "a/b").
    static QString folderKey(const QString& folder);

    // Makes one folder level this run has not seen yet; false with `failure` set.
    bool makeLevel(const QString& path, FileFailure& failure);

    QString m_destination;
    DateLayout m_organization;
    QString m_undatedFolder; // the path of the folder of undated files; empty when the run has none
    QSet<QString> m_knownFolders;
    // Julian day -> its deepest date folder, made or seen in this run.
    QHash<qint64, QString> m_folderOfDay;
    // Folder key -> name -> lowest counter not known to be taken.
    QHash<QString, QHash<QString, int>> m_firstUntested;
    std::function<void(const QString&)> m_folderMade;
};
