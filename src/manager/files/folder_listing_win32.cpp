#include "files/file_system.h"
#include "files/folder_listing.h"
#include "files/windows_file_layer.h"

#include <cerrno>
#include <windows.h>

struct FolderListing::State {
    FileHandle folder; // held open, so that the folder listed cannot be renamed or removed meanwhile
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found{};
    bool pending = false; // `found` holds an entry not yet given out
    int error = 0;

    ~State() {
        if (search != INVALID_HANDLE_VALUE)
            FindClose(search);
    }
};

FolderListing::FolderListing(FileHandle folder)
    : m_state(std::make_unique<State>()) {
    m_state->folder = std::move(folder);
    if (!m_state->folder.isValid()) {
        m_state->error = EBADF;
        return;
    }
    // The basic information leaves out the short 8.3 names, and large fetches ask for many entries per
    // call: the scan of a big card's folder is dominated by these calls.
    const std::wstring pattern = windowsFileLayer::joined(m_state->folder.path(), QStringLiteral("*"));
    m_state->search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &m_state->found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (m_state->search != INVALID_HANDLE_VALUE) {
        m_state->pending = true;
        return;
    }
    // A drive's root has no "." or "..": empty, it has no entry at all.
    if (const DWORD code = GetLastError(); code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES)
        m_state->error = windowsFileLayer::errorFromCode(code);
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
    State& state = *m_state;
    for (;;) {
        if (!state.pending) {
            if (state.search == INVALID_HANDLE_VALUE)
                return false;
            if (!FindNextFileW(state.search, &state.found)) {
                if (const DWORD code = GetLastError(); code != ERROR_NO_MORE_FILES)
                    state.error = windowsFileLayer::errorFromCode(code);
                return false;
            }
        }
        state.pending = false;
        const wchar_t* name = state.found.cFileName;
        if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0')))
            continue;
        entry.name = QString::fromWCharArray(name);
        // dwReserved0 holds the reparse tag of a reparse point.
        entry.kind = windowsFileLayer::kindFrom(state.found.dwFileAttributes, state.found.dwReserved0);
        entry.kindKnown = true;
        return true;
    }
}
