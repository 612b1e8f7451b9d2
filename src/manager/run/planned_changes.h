#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// What a planned run will have changed on the disk by the time each file comes: the entries it
// placed and the origins it moved away, latest change first. A change is held as a 64-bit hash of
// its path and the record it belongs to, not as the path, so a plan of a million files costs a few
// dozen bytes per file; a path whose hash is held is rebuilt and compared before it counts, so a
// hash collision cannot make a free name look taken.
class PlannedChanges final {
public:
    enum class Change : qint8 { none, placed, removed };

    // Rebuilds the clean path of a change: the target of `record` with counter `counter`, or, for a
    // negative counter, the record's origin.
    using PathOf = std::function<QString(qint32 record, qint32 counter)>;
    // The hash under which a path is held; tests pass a poor one to force collisions.
    using HashOf = quint64 (*)(const QString& cleanPath);

    explicit PlannedChanges(PathOf pathOf, HashOf hashOf = &PlannedChanges::hashOf);

    static quint64 hashOf(const QString& cleanPath);

    void reserve(qsizetype changes) { m_byHash.reserve(changes); }

    // The latest change at `cleanPath`, a path as QDir::cleanPath gives it.
    Change changeAt(const QString& cleanPath) const;
    // The record whose placement is the latest change at `cleanPath`; nullopt for none or a removal.
    std::optional<qint32> placedRecordAt(const QString& cleanPath) const;
    // Each change names its path and the record and counter from which PathOf rebuilds that path.
    // The target of `record` with `counter` now holds that file.
    void placed(const QString& cleanPath, qint32 record, qint32 counter);
    // The origin of `record` has been moved away.
    void removed(const QString& cleanPath, qint32 record);

private:
    struct Entry {
        qint32 record = 0;
        qint32 counter = -1; // negative: the record's origin, moved away
    };

    void set(const QString& cleanPath, Entry entry);
    const Entry* find(const QString& cleanPath) const;

    PathOf m_pathOf;
    HashOf m_hashOf;
    QHash<quint64, Entry> m_byHash;
    // The rare paths whose hash another path already holds.
    QHash<QString, Entry> m_collided;
};
