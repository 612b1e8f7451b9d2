#pragma once

// Real files and hand-made catalogues for the tests of placing files.

#include "file_manager.h"
#include "files/file_status.h"
#include "scan/file_records.h"
#include "test_files.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixture {

inline QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

inline timespec seconds(qint64 secondsSinceEpoch, long nanoseconds = 0) {
    timespec time{};
    time.tv_sec = time_t(secondsSinceEpoch);
    time.tv_nsec = nanoseconds;
    return time;
}

inline bool setTimes(const QString& path, const timespec& accessed, const timespec& modified) {
    const timespec times[2] = {accessed, modified};
    return ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline struct stat status(const QString& path) {
    struct stat result {};
    ::lstat(native(path).constData(), &result);
    return result;
}

// The engine's own comparison of two times, to the nanosecond.
using ::sameTime;

inline QDateTime localTime(const timespec& time) {
    // Milliseconds, rounded down, as a listing reads them.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

// A record as the scan makes it: the file's modification and status-change times.
inline FileRecordPtr recordOf(const QString& path) {
    const struct stat file = status(path);
    auto record = std::make_shared<FileRecord>();
    record->setPath(path);
    record->size = file.st_size;
    record->modified = localTime(file.st_mtim);
    record->created = localTime(file.st_ctim);
    return record;
}

// Appends the record to the group of its extension, making the group when it is new.
inline void addToCatalogue(FileManager& job, const FileRecordPtr& record) {
    const QString extension = record->extension();
    ExtensionGroupPtr group = job.filesByExtension.value(extension);
    if (!group) {
        group = std::make_shared<ExtensionGroup>();
        job.filesByExtension.insert(extension, group);
    }
    group->files.append(record);
    group->totalFiles += 1;
    group->totalSize += record->size;
}

// Writes a file modified at `modified` and adds its record to the catalogue.
inline FileRecordPtr addFile(FileManager& job, const QString& path, const QByteArray& content,
                             const timespec& modified) {
    writeFile(path, content);
    setTimes(path, modified, modified);
    FileRecordPtr record = recordOf(path);
    addToCatalogue(job, record);
    return record;
}

// Every entry under `root`, as paths relative to it, folders with a trailing "/".
inline QSet<QString> entriesUnder(const QString& root) {
    QSet<QString> entries;
    const QDir base(root);
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QList<QString> folders{root};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeFirst();
        const QFileInfoList list = QDir(folder).entryInfoList(filters);
        for (const QFileInfo& info : list) {
            if (info.isDir() && !info.isSymLink()) {
                entries.insert(base.relativeFilePath(info.filePath()) + u'/');
                folders.append(info.filePath());
            } else {
                entries.insert(base.relativeFilePath(info.filePath()));
            }
        }
    }
    return entries;
}

// 2024-05-17 12:00 local time, and other fixed dates, as system times.
inline timespec localDate(int year, int month, int day, int hour = 12) {
    const QDateTime date(QDate(year, month, day), QTime(hour, 0));
    return seconds(date.toSecsSinceEpoch());
}

// A live process other than this one that holds the lock of `path`, as a run writing its staging
// file does, until this object goes.
class LockHolder final {
public:
    explicit LockHolder(const QString& path) {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const QByteArray nativePath = native(path);
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            const char held = 'h';
            if (::write(ready[1], &held, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        m_holding = m_child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'h';
        ::close(ready[0]);
    }
    ~LockHolder() {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool isHolding() const { return m_holding; }

private:
    pid_t m_child = -1;
    bool m_holding = false;
};

} // namespace fixture
