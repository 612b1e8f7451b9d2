/*
 * Remembers what a plan has already done to each path. Writes go through set and reads through
 * find; both try the collision table first and then the slot of the path's hash, where an entry
 * counts only if m_pathOf rebuilds the same path. Entries are overwritten but not erased, so the
 * first path to take a hash keeps that slot.
 */
#include "run/planned_changes.h"

PlannedChanges::PlannedChanges(PathOf pathOf, HashOf hashOf)
    : m_pathOf(std::move(pathOf))
    , m_hashOf(hashOf) {}

quint64 PlannedChanges::hashOf(const QString& cleanPath) {
    // A fixed seed keeps plans of the same tree alike from one process to the next.
    return qHash(QStringView(cleanPath), size_t(0x9e3779b97f4a7c15ULL));
}

const PlannedChanges::Entry* PlannedChanges::find(const QString& cleanPath) const {
    if (!m_collided.isEmpty()) {
        if (const auto collided = m_collided.constFind(cleanPath); collided != m_collided.cend())
            return &*collided;
    }
    const auto held = m_byHash.constFind(m_hashOf(cleanPath));
    // The record and counter given with a change must rebuild exactly the path given with it, or
    // the change is not found again.
    if (held == m_byHash.cend() || m_pathOf(held->record, held->counter) != cleanPath)
        return nullptr;
    return &*held;
}

PlannedChanges::Change PlannedChanges::changeAt(const QString& cleanPath) const {
    const Entry* entry = find(cleanPath);
    if (!entry)
        return Change::none;
    // Counter 0 is a placement too; only a negative one marks a moved origin.
    return entry->counter < 0 ? Change::removed : Change::placed;
}

std::optional<qint32> PlannedChanges::placedRecordAt(const QString& cleanPath) const {
    const Entry* entry = find(cleanPath);
    if (!entry || entry->counter < 0)
        return std::nullopt;
    return entry->record;
}

void PlannedChanges::placed(const QString& cleanPath, qint32 record, qint32 counter) {
    set(cleanPath, Entry{record, counter});
}

void PlannedChanges::removed(const QString& cleanPath, qint32 record) {
    set(cleanPath, Entry{record, -1});
}

void PlannedChanges::set(const QString& cleanPath, Entry entry) {
    if (const auto collided = m_collided.find(cleanPath); collided != m_collided.end()) {
        *collided = entry;
        return;
    }
    const quint64 hash = m_hashOf(cleanPath);
    const auto held = m_byHash.find(hash);
    // If A and B share hash 7, A takes slot 7 and B goes to m_collided. A later change of A
    // rewrites slot 7.
    if (held == m_byHash.end())
        m_byHash.insert(hash, entry);
    else if (m_pathOf(held->record, held->counter) == cleanPath)
        *held = entry;
    else
        m_collided.insert(cleanPath, entry);
}
