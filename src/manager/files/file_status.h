#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <cstddef>
#include <ctime>
#include <functional>

// What a file is, as the file layer (file_system.h) reads it on every system.
enum class FileKind : quint8 { file, folder, link, other };

// What tells one file from every other on a machine: device and inode on POSIX, the volume's serial
// number and the file's index on Windows. Two names with the same identity are one file.
struct FileIdentity {
    quint64 device = 0;
    quint64 file = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend bool operator<(const FileIdentity& a, const FileIdentity& b) {
        return a.device != b.device ? a.device < b.device : a.file < b.file;
    }
};

inline size_t qHash(const FileIdentity& identity, size_t seed = 0) noexcept {
    return qHashMulti(seed, identity.device, identity.file);
}

template <> struct std::hash<FileIdentity> {
    size_t operator()(const FileIdentity& identity) const noexcept {
        return std::hash<quint64>()(identity.device) * 31 + std::hash<quint64>()(identity.file);
    }
};

// A file's status. Times keep the system's own precision: nanoseconds on Linux, 100 ns on NTFS, two
// seconds for a FAT modification time.
struct FileStatus {
    FileKind kind = FileKind::other;
    qint64 size = 0;
    timespec modified{};
    timespec accessed{};
    // When the file's status last changed (its ctime) on POSIX; Windows' change time, which NTFS keeps
    // the same way, or the modification time where the file system keeps none.
    timespec changed{};
    // When the file was made, where the system says (Windows always, Linux through statx where the file
    // system keeps it); hasCreated says whether it did.
    timespec created{};
    bool hasCreated = false;
    quint32 permissions = 0; // the rwx bits of POSIX; 0 on Windows, which keeps none
    quint32 owner = 0;
    quint32 group = 0;
    quint64 links = 1; // how many names the file has
    FileIdentity identity;

    bool isFile() const { return kind == FileKind::file; }
    bool isFolder() const { return kind == FileKind::folder; }
    bool isLink() const { return kind == FileKind::link; }
};

inline bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether `onDisk`, a time read back from a file, is `wantedMSecs` (milliseconds since the epoch) as
// the file's system could keep it. Each keeps a time to a step of its own: NTFS to 100 ns, exFAT to
// 10 ms, FAT's modification time to two seconds; drivers round down or up. A time that is a whole number
// of one of these steps and lies less than that step from the wanted one is taken for it.
inline bool keptAsWritten(const timespec& onDisk, qint64 wantedMSecs) {
    const qint64 nanoseconds = qint64(onDisk.tv_sec) * 1000000000 + onDisk.tv_nsec;
    // Floored, as times before 1970 are.
    const qint64 milliseconds = nanoseconds >= 0 ? nanoseconds / 1000000 : -((-nanoseconds + 999999) / 1000000);
    if (milliseconds == wantedMSecs)
        return true;
    for (const qint64 step : {qint64(10), qint64(1000), qint64(2000)}) {
        const qint64 difference = milliseconds > wantedMSecs ? milliseconds - wantedMSecs : wantedMSecs - milliseconds;
        if (nanoseconds % (step * 1000000) == 0 && difference < step)
            return true;
    }
    return false;
}

// The time a file's placement reads as its creation: Windows' creation time, and elsewhere the status
// change time, which every POSIX file system keeps (a creation time only some do).
inline const timespec& creationTimeForPlacement(const FileStatus& status) {
#ifdef Q_OS_WIN
    if (status.hasCreated)
        return status.created;
#endif
    return status.changed;
}
