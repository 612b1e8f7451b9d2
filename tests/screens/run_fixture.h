#pragma once

// Real trees of files and a gate that holds the run at a chosen file, for the tests of the run's screens.

#include "manager/file_manager.h"
#include "manager/scan/folder_scan.h"
#include "screens/moving.h"
#include "test_files.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <variant>

namespace runfixture {

struct TreeFile {
    QString relativePath;
    QByteArray content;
    QDate modified; // at noon, local time
};

inline QDateTime noonOf(QDate date) {
    return QDateTime(date, QTime(12, 0));
}

inline bool writeTree(const QString& root, const QList<TreeFile>& files) {
    for (const TreeFile& file : files) {
        if (!writeFile(root + u'/' + file.relativePath, file.content, noonOf(file.modified)))
            return false;
    }
    return true;
}

inline QDateTime modificationTime(const QString& path) {
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// An organizing job over `origin` with its catalogue from a real scan, as the select-folders screen
// leaves it.
inline std::shared_ptr<FileManager> scannedJob(const QString& origin, const QString& destination,
                                               MoveOption option = MoveOption::copy, bool deleteEmptyFolders = false) {
    auto job = std::make_shared<FileManager>();
    job->originPath = origin;
    job->destinationPath = destination;
    job->validDestination = true;
    ScanResult scan = scanFolder(origin);
    if (auto* catalogue = std::get_if<FilesByExtension>(&scan))
        job->filesByExtension = *catalogue;
    job->moveOption = option;
    job->deleteEmptyFolders = deleteEmptyFolders;
    return job;
}

// Holds every run of the moving screen at the start of each file until the test lets it go on. The
// hook runs on the run's worker thread, after the run has recorded the file's progress.
class RunGate final {
public:
    RunGate()
        : m_state(std::make_shared<State>()) {
        MyMoving::setFileStartedHook([state = m_state](qsizetype processed) {
            state->started.store(processed);
            state->permits.acquire();
        });
    }
    ~RunGate() {
        openAll();
        MyMoving::setFileStartedHook({});
    }
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;

    // Lets `files` more files start.
    void allow(int files = 1) { m_state->permits.release(files); }
    // Lets every file start from now on, in this run and in later ones.
    void openAll() { m_state->permits.release(1 << 20); }
    // The number of the file that started last (0 before the first).
    qsizetype started() const { return m_state->started.load(); }

private:
    struct State {
        QSemaphore permits;
        std::atomic<qsizetype> started = 0;
    };
    std::shared_ptr<State> m_state;
};

} // namespace runfixture
