/*
 * Reads a folder through a readdir stream on a duplicate of its descriptor, so the handle given by
 * folder() stays open beside the stream. The constructor from a path opens the folder and hands
 * over to the one from a handle. When either fails, the error is stored and the stream stays null,
 * so next() gives false at once. As next() also gives false at the end, error() tells the two
 * apart afterwards.
 */
#include "files/file_system.h"
#include "files/folder_listing.h"
#include "files/native_path.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

struct FolderListing::State {
    FileHandle folder; // the descriptor the stream reads, owned here; the stream does not close it
    DIR* stream = nullptr;
    int error = 0;

    ~State() {
        // closedir closes the descriptor it was given: hand it a duplicate, keep our own.
        if (stream)
            ::closedir(stream);
    }
};

FolderListing::FolderListing(FileHandle folder)
    : m_state(std::make_unique<State>()) {
    m_state->folder = std::move(folder);
    if (!m_state->folder.isValid()) {
        m_state->error = EBADF;
        return;
    }
    const int duplicate = ::fcntl(m_state->folder.native(), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        m_state->error = errno;
        return;
    }
    m_state->stream = ::fdopendir(duplicate);
    if (!m_state->stream) {
        // Read before close, which may set errno itself. The duplicate is still ours here, as
        // fdopendir takes it over only on success.
        m_state->error = errno;
        ::close(duplicate);
    }
}

FolderListing::FolderListing(const QString& folder)
    : m_state(std::make_unique<State>()) {
    int error = 0;
    FileHandle handle = fileSystem::openFolder(folder, error);
    if (!handle.isValid()) {
        m_state->error = error;
        return;
    }
    *this = FolderListing(std::move(handle));
}

// Defaulted here because unique_ptr needs the complete State to destroy it.
FolderListing::~FolderListing() = default;
FolderListing::FolderListing(FolderListing&&) noexcept = default;
FolderListing& FolderListing::operator=(FolderListing&&) noexcept = default;

int FolderListing::error() const {
    return m_state->error;
}

const FileHandle& FolderListing::folder() const {
    return m_state->folder;
}

bool FolderListing::next(Entry& entry) {
    if (!m_state->stream)
        return false;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end:
        // cleared first, 0 means the end.
        errno = 0;
        const dirent* read = ::readdir(m_state->stream);
        if (!read) {
            m_state->error = errno;
            return false;
        }
        const char* name = read->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        entry.name = pathFromNative(name);
        // DT_UNKNOWN ends in `default` below: `other` with kindKnown false, whereas a socket gives
        // `other` with kindKnown true.
        entry.kindKnown = read->d_type != DT_UNKNOWN;
        switch (read->d_type) {
        case DT_REG:
            entry.kind = FileKind::file;
            break;
        case DT_DIR:
            entry.kind = FileKind::folder;
            break;
        case DT_LNK:
            entry.kind = FileKind::link;
            break;
        default:
            entry.kind = FileKind::other;
            break;
        }
        return true;
    }
}
