#pragma once

#include "files/file_handle.h"
#include "files/file_status.h"
#include "files/file_system.h"

#include <QByteArray>
#include <QtGlobal>

#include "files/read_ahead.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// What an entry is once its links are followed. A FIFO, a socket or a device is not a file: reading
// one blocks, never ends or takes the device's contents. A link that leads nowhere is no file either.
enum class EntryKind { regularFile, special, dangling, unread };

// Size, times and kind of an entry; the defaults stand for a status that could not be read.
struct EntryStatus {
    qint64 size = -1;
    qint64 modifiedMSecs = 0;
    qint64 createdMSecs = 0;
    EntryKind kind = EntryKind::unread;
    bool isLink = false; // the entry itself is a symbolic link
};

// One entry of a folder, with its status read through the open folder.
struct FolderChild {
    QByteArray name;
    EntryStatus status;
    bool isFolder = false;
    bool statusPending = false; // left for readPendingStatus()
};

// One folder as the walk needs it: its entries in byte order of their names, each with its status.
struct ReadFolder {
    enum class Outcome { listed, alreadyListed, failed };
    Outcome outcome = Outcome::listed;
    int errorCode = 0; // the error number, when the folder could not be listed
    std::vector<FolderChild> children;
    FileHandle folder; // open while some entries' status is pending
};

// Reads the status of the entries the reading thread left to the walk, through the folder still
// open, and closes it. Those entries were listed as neither folders nor links, and stay no folders.
void readPendingStatus(ReadFolder& folder);

using FolderIdentity = FileIdentity;

// Reads the folders of a tree in the order a depth-first walk of it enters them: the root, then each
// sub-folder (an entry whose status, links followed, is a folder) in name order, each followed by its
// own sub-folders. A folder already listed under another path is read as `alreadyListed` and not
// entered, which also ends link loops; the reading ends after the first folder that fails.
//
// With `readAhead`, a thread of its own reads the folders while the walk takes them, at most a
// bounded number of entries and folders ahead, so the system's work of listing and of reading each
// entry's status runs beside the walk's work on the records; it leaves the status of every third
// plain file to the walk's thread (readPendingStatus()), which has room for them. Without it, next()
// reads each folder, every status included, when it is asked for. Either way the folders come in the
// same order with the same contents. Each folder's handle has one owner: the reading thread,
// then the ReadFolder it hands on.
class FolderReader final {
public:
    // `leftOut`, the identity of a folder to pass over with all it holds, counts as listed once the
    // root is read, so that it is left out unless it is the root itself. Without `followLinks`, a link
    // is never a folder, and the status of every entry is the link's own.
    FolderReader(QByteArray rootNativePath, std::optional<FolderIdentity> leftOut, bool readAhead,
                 bool followLinks = true);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The next folder of the walk: first the root, then one per sub-folder the walk enters. Not to be
    // called again after a folder that failed.
    ReadFolder next();

private:
    // A folder whose sub-folders are being read, and how far.
    struct Level {
        QByteArray nativePath;
        std::vector<QByteArray> subFolders; // names, in order
        std::size_t next = 0;
    };

    // Reads the next folder of the walk; nullopt once there is none left. On the reading thread,
    // with read-ahead.
    std::optional<ReadFolder> readNext();

    std::set<FolderIdentity> m_listed;
    std::optional<FolderIdentity> m_leftOut;
    QByteArray m_rootNativePath;
    bool m_shareStatus = false;
    fileSystem::Links m_links = fileSystem::Links::follow;
    bool m_rootRead = false;
    std::vector<Level> m_levels;
    qsizetype m_taken = 0; // folders taken from the read-ahead

    // Last: its thread reads through the members above, and is stopped and joined before they go.
    std::unique_ptr<ReadAhead<ReadFolder>> m_readAhead;
};
