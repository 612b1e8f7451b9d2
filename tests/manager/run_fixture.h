#pragma once

// The folders and the job of an engine run, fresh for every case: the tests of whole runs inherit it
// beside QObject, call startRound() in init() and endRound() in cleanup().

#include "file_manager.h"
#include "placement_fixture.h"
#include "run/organize_run.h"
#include "small_disk.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace fixture {

// The day the files of a round are dated by default, and whose date folder m_day is.
inline timespec runDay() {
    return localDate(2024, 5, 17);
}

// The placements of a run and of its plan in one list in plan order, each of its kind.
inline QList<Placement> handledOf(const RunResult& result, const QList<Placement>& plan) {
    QList<Placement> merged;
    qsizetype placed = 0;
    qsizetype skipped = 0;
    for (const Placement& planned : plan) {
        if (planned.alreadyInDestination && skipped < result.alreadyInDestination.size())
            merged.append(result.alreadyInDestination.at(skipped++));
        else if (!planned.alreadyInDestination && placed < result.placements.size())
            merged.append(result.placements.at(placed++));
    }
    merged += result.placements.mid(placed);
    merged += result.alreadyInDestination.mid(skipped);
    return merged;
}

class RunFixture {
protected:
    // A new round folder holding an empty origin and destination, and a job from one to the other.
    bool startRound() {
        m_root = m_dir.path() + QStringLiteral("/round") + QString::number(++m_round);
        m_origin = m_root + QStringLiteral("/origin");
        m_destination = m_root + QStringLiteral("/destination");
        m_day = m_destination + QStringLiteral("/2024/05/17/");
        if (!QDir().mkpath(m_origin) || !QDir().mkpath(m_destination))
            return false;
        m_job = std::make_unique<FileManager>(nullptr, nullptr);
        job().originPath = m_origin;
        job().destinationPath = m_destination;
        return true;
    }

    // Unmounts what the round mounted, deepest first, and drops the job.
    void endRound() {
        while (!m_disks.empty())
            m_disks.pop_back();
        m_job.reset();
    }

    FileManager& job() { return *m_job; }

    // A file of the origin, written with `content` and dated `modified`, in the job's catalogue.
    FileRecordPtr add(const QString& relative, const QByteArray& content = "content",
                      const timespec& modified = runDay()) {
        return addFile(job(), m_origin + u'/' + relative, content, modified);
    }

    // A tmpfs of `size` at `folder` until the round ends; false where mounting is refused (not root).
    bool mountSmallDisk(const QString& folder, const char* size) {
        auto disk = std::make_unique<SmallDisk>(folder, QByteArray(size));
        if (!disk->isMounted())
            return false;
        m_disks.push_back(std::move(disk));
        return true;
    }

    // Moves the origin onto a tmpfs of its own, for moves across file systems.
    bool originOnAnotherDisk(const char* size) {
        const QString other = m_root + QStringLiteral("/other-disk");
        if (!mountSmallDisk(other, size))
            return false;
        m_origin = other;
        job().originPath = other;
        return true;
    }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_origin;
    QString m_destination;
    QString m_day; // the destination's date folder of runDay(), ending with "/"
    std::unique_ptr<FileManager> m_job;

private:
    int m_round = 0;
    std::vector<std::unique_ptr<SmallDisk>> m_disks;
};

} // namespace fixture
