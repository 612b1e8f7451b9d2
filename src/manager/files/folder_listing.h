#pragma once

#include "files/file_handle.h"
#include "files/file_status.h"

#include <QString>

#include <memory>

// The entries of one folder, one at a time, without "." and "..": readdir on POSIX, FindFirstFileExW
// with large fetches on Windows. The kind comes with the name where the system gives it for free;
// otherwise `kindKnown` is false and statusIn on folder() tells.
class FolderListing final {
public:
    struct Entry {
        QString name;
        FileKind kind = FileKind::other;
        bool kindKnown = false;
    };

    // Lists `folder`, a handle from fileSystem::openFolder or openIn, which the listing then owns.
    explicit FolderListing(FileHandle folder);
    explicit FolderListing(const QString& folder);
    ~FolderListing();
    FolderListing(FolderListing&&) noexcept;
    FolderListing& operator=(FolderListing&&) noexcept;
    Q_DISABLE_COPY(FolderListing)

    // 0, or the error that kept the folder from being opened or listed.
    int error() const;
    // The next entry; false at the end or on an error.
    bool next(Entry& entry);
    // The listed folder, for statusIn, openIn and the like on its entries.
    const FileHandle& folder() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
