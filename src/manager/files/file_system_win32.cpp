#include "files/file_system.h"
#include "files/windows_file_layer.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <windows.h>
#include <winioctl.h>

using namespace Qt::StringLiterals;
using windowsFileLayer::extendedPath;
using windowsFileLayer::joined;
using windowsFileLayer::kindFrom;
using windowsFileLayer::lastError;

int FileHandle::closeNative(Native native) {
    return CloseHandle(native) ? 0 : lastError();
}

namespace fileSystem {
namespace {

// Share modes. A file the engine reads may be read by others but written by none while it is open.
// It keeps FILE_SHARE_DELETE because the engine renames or removes a source, and names its own copy,
// while it still holds them open (as POSIX allows): without it Windows would refuse the engine its own
// moves. A folder it works in shares no deletion, so that it cannot be renamed or removed meanwhile.
constexpr DWORD shareReading = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD shareFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// FILETIME counts 100 ns since 1601-01-01; timespec counts from 1970-01-01.
constexpr qint64 ticksPerSecond = 10'000'000;
constexpr qint64 ticksFrom1601To1970 = 116'444'736'000'000'000;

timespec timeFromTicks(qint64 ticks) {
    const qint64 since1970 = ticks - ticksFrom1601To1970;
    qint64 seconds = since1970 / ticksPerSecond;
    qint64 rest = since1970 % ticksPerSecond;
    if (rest < 0) { // before 1970: whole seconds round down, the fraction stays positive
        --seconds;
        rest += ticksPerSecond;
    }
    timespec time{};
    time.tv_sec = time_t(seconds);
    time.tv_nsec = long(rest * 100);
    return time;
}

timespec timeFrom(const FILETIME& time) {
    return timeFromTicks(qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime));
}

FILETIME fileTimeFrom(const timespec& time) {
    const quint64 ticks = quint64(qint64(time.tv_sec) * ticksPerSecond + time.tv_nsec / 100 + ticksFrom1601To1970);
    FILETIME fileTime;
    fileTime.dwLowDateTime = DWORD(ticks);
    fileTime.dwHighDateTime = DWORD(ticks >> 32);
    return fileTime;
}

FileHandle open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags, int& error) {
    FileHandle file(CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr));
    error = file.isValid() ? 0 : lastError();
    if (file.isValid())
        file.setPath(path);
    return file;
}

int attributesOf(const FileHandle& file, DWORD& attributes, DWORD& reparseTag) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(file.native(), FileAttributeTagInfo, &info, sizeof info))
        return lastError();
    attributes = info.FileAttributes;
    reparseTag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? info.ReparseTag : 0;
    return 0;
}

// Opens `path` without following a link at its last component: a link there is refused with ELOOP.
// Other reparse points (cloud placeholders, deduplicated files) are what they hold, and are opened again
// through.
FileHandle openLeavingLinks(const std::wstring& path, DWORD access, DWORD share, int& error) {
    FileHandle file =
        open(path, access, share, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, error);
    if (!file.isValid())
        return file;
    DWORD attributes = 0;
    DWORD tag = 0;
    if ((error = attributesOf(file, attributes, tag)) != 0)
        return {};
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return file;
    file.reset();
    if (kindFrom(attributes, tag) == FileKind::link) {
        error = ELOOP;
        return {};
    }
    return open(path, access, share, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
}

int requireFolder(const FileHandle& folder) {
    DWORD attributes = 0;
    DWORD tag = 0;
    if (const int error = attributesOf(folder, attributes, tag); error != 0)
        return error;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
}

// Opens `path` for its status only: every share mode is compatible with that, so a file another program
// holds without sharing can still be seen.
FileHandle openForStatus(const std::wstring& path, Links links, DWORD access, int& error) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (links == Links::leave)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    return open(path, access, shareAll, OPEN_EXISTING, flags, error);
}

int result(BOOL done) {
    return done ? 0 : lastError();
}

QString textPath(QString path) {
    if (path.startsWith(u"\\\\?\\UNC\\"))
        path = u"\\\\"_s + path.mid(8);
    else if (path.startsWith(u"\\\\?\\"))
        path = path.mid(4);
    return QDir::fromNativeSeparators(path);
}

int finalPath(const FileHandle& file, std::wstring& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.native(), buffer.data(), DWORD(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return lastError();
        if (length < buffer.size()) {
            buffer.resize(length);
            path = std::move(buffer);
            return 0;
        }
        buffer.resize(length); // the size needed, with its terminating null
    }
}

int renameOrRefuse(const std::wstring& from, const std::wstring& to) {
    // Without MOVEFILE_REPLACE_EXISTING a taken name is refused by the move itself; without
    // MOVEFILE_COPY_ALLOWED another volume is refused (EXDEV) instead of copied behind the engine's back.
    return result(MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH));
}

int removeFileAt(const std::wstring& path) {
    if (DeleteFileW(path.c_str()))
        return 0;
    const DWORD code = GetLastError();
    if (code != ERROR_ACCESS_DENIED)
        return windowsFileLayer::errorFromCode(code);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EACCES;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EISDIR;
    // A read-only file (a camera's protected photo) can be removed on POSIX, where its folder decides;
    // Windows wants the attribute off first, and back on when the removal fails all the same.
    if (!(attributes & FILE_ATTRIBUTE_READONLY) ||
        !SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)))
        return EACCES;
    if (DeleteFileW(path.c_str()))
        return 0;
    const int error = lastError();
    SetFileAttributesW(path.c_str(), attributes);
    return error;
}

int setFileTimes(HANDLE file, const FILETIME* modified, const FILETIME* accessed) {
    return result(SetFileTime(file, nullptr, accessed, modified));
}

// The layout of FSCTL_GET_REPARSE_POINT's answer for links and junctions, which the SDK's headers
// keep for drivers.
struct ReparseHeader {
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
    USHORT substituteNameOffset;
    USHORT substituteNameLength;
    USHORT printNameOffset;
    USHORT printNameLength;
};

QString nameIn(const char* names, USHORT offset, USHORT length) {
    return QString::fromWCharArray(reinterpret_cast<const wchar_t*>(names + offset), length / sizeof(wchar_t));
}

} // namespace

// --- Opening ---------------------------------------------------------------------------------------------

FileHandle openToRead(const QString& path, int& error) {
    return open(extendedPath(path), GENERIC_READ, shareReading, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, error);
}

FileHandle openToReadBack(const QString& path, int& error) {
    // The copy being read back may still be open for writing by the engine itself.
    return open(extendedPath(path), GENERIC_READ, shareAll, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, error);
}

FileHandle openFolder(const QString& path, int& error) {
    FileHandle folder =
        open(extendedPath(path), GENERIC_READ, shareFolder, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
    if (!folder.isValid())
        return folder;
    if ((error = requireFolder(folder)) != 0)
        return {};
    // Names are joined to the folder's own path, not to a link that led to it and could be pointed
    // elsewhere meanwhile.
    if (std::wstring final; finalPath(folder, final) == 0)
        folder.setPath(std::move(final));
    return folder;
}

FileHandle openToAppend(const QString& path, int& error) {
    // Without FILE_WRITE_DATA, every write lands at the end, as O_APPEND.
    return open(extendedPath(path), GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS,
                FILE_ATTRIBUTE_NORMAL, error);
}

FileHandle createNew(const QString& path, int& error) {
    // CREATE_NEW refuses any entry at the name, a link included, without following it.
    return open(extendedPath(path), GENERIC_WRITE | FILE_READ_ATTRIBUTES, shareReading, CREATE_NEW,
                FILE_ATTRIBUTE_NORMAL, error);
}

FileHandle openIn(const FileHandle& folder, const QString& name, Opening opening, int& error) {
    const std::wstring path = joined(folder.path(), name);
    switch (opening) {
    case Opening::fileToRead:
        return openLeavingLinks(path, GENERIC_READ, shareReading, error);
    case Opening::folder: {
        FileHandle opened = openLeavingLinks(path, GENERIC_READ, shareFolder, error);
        if (opened.isValid() && (error = requireFolder(opened)) != 0)
            return {};
        return opened;
    }
    case Opening::fileToRemove:
        return openLeavingLinks(path, FILE_READ_ATTRIBUTES, shareAll, error);
    }
    error = EINVAL;
    return {};
}

FileHandle openToRead(const QString& path, Links links, int& error) {
    if (links == Links::follow)
        return openToRead(path, error);
    return openLeavingLinks(extendedPath(path), GENERIC_READ, shareReading, error);
}

FileHandle createUniquelyNamed(const QString& prefix, QString& path, int& error) {
    static constexpr char16_t characters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int characterCount = int(std::size(characters)) - 1;
    // As mkostemp does: names are tried until a free one is made, and a taken one is never opened.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = prefix;
        for (int index = 0; index < 6; ++index)
            candidate.append(QChar(characters[QRandomGenerator::system()->bounded(characterCount)]));
        FileHandle file = open(extendedPath(candidate), GENERIC_READ | GENERIC_WRITE, shareReading, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, error);
        if (file.isValid()) {
            path = candidate;
            return file;
        }
        if (error != EEXIST)
            return {};
    }
    error = EEXIST;
    return {};
}

QString pathOfUnnamed(const FileHandle&) {
    return {}; // Windows makes no unnamed files
}

std::basic_string<NativeChar> nativeFormOf(const QString& path) {
    return extendedPath(path);
}

int removeNativeFile(const NativeChar* path) noexcept {
    return DeleteFileW(path) ? 0 : lastError();
}

FileHandle openInFollowingLink(const FileHandle& folder, const QString& name, int& error) {
    return open(joined(folder.path(), name), GENERIC_READ, shareReading, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, error);
}

FileHandle duplicate(const FileHandle& file, int& error) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, file.native(), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        error = lastError();
        return {};
    }
    error = 0;
    FileHandle duplicated(copy);
    duplicated.setPath(file.path());
    return duplicated;
}

QString heldPath(const FileHandle& handle) {
    // The handle keeps what it holds from being renamed or removed, so its path still leads to it.
    return textPath(QString::fromStdWString(handle.path()));
}

FileHandle createUnnamedIn(const QString&, quint32, int& error) {
    error = EOPNOTSUPP;
    return {};
}

int nameUnnamed(const FileHandle&, const QString&) {
    return EOPNOTSUPP;
}

bool canCreateUnnamed() {
    return false;
}

// --- Status ----------------------------------------------------------------------------------------------

int statusOf(const FileHandle& file, FileStatus& status) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.native(), &info))
        return lastError();
    DWORD reparseTag = 0;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        DWORD attributes = 0;
        if (const int error = attributesOf(file, attributes, reparseTag); error != 0)
            return error;
    }
    status.kind = kindFrom(info.dwFileAttributes, reparseTag);
    if (status.kind == FileKind::file && GetFileType(file.native()) != FILE_TYPE_DISK)
        status.kind = FileKind::other;
    status.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    status.modified = timeFrom(info.ftLastWriteTime);
    status.accessed = timeFrom(info.ftLastAccessTime);
    status.created = timeFrom(info.ftCreationTime);
    status.hasCreated = true;
    // The change time is NTFS's own; FAT and exFAT keep none, and their modification time stands in.
    FILE_BASIC_INFO basic{};
    status.changed = GetFileInformationByHandleEx(file.native(), FileBasicInfo, &basic, sizeof basic) &&
                             basic.ChangeTime.QuadPart != 0
                         ? timeFromTicks(basic.ChangeTime.QuadPart)
                         : status.modified;
    status.permissions = 0;
    status.owner = 0;
    status.group = 0;
    status.links = info.nNumberOfLinks;
    status.identity = {info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return 0;
}

int statusOf(const QString& path, FileStatus& status, Links links) {
    int error = 0;
    const FileHandle file = openForStatus(extendedPath(path), links, FILE_READ_ATTRIBUTES, error);
    return file.isValid() ? statusOf(file, status) : error;
}

int statusIn(const FileHandle& folder, const QString& name, FileStatus& status, Links links) {
    int error = 0;
    const FileHandle file = openForStatus(joined(folder.path(), name), links, FILE_READ_ATTRIBUTES, error);
    return file.isValid() ? statusOf(file, status) : error;
}

int realPath(const QString& path, QString& real) {
    int error = 0;
    const FileHandle file = openForStatus(extendedPath(path), Links::follow, FILE_READ_ATTRIBUTES, error);
    if (!file.isValid())
        return error;
    std::wstring final;
    if ((error = finalPath(file, final)) != 0)
        return error;
    real = textPath(QString::fromStdWString(final));
    return 0;
}

// --- Reading and writing -----------------------------------------------------------------------------------

int readSome(const FileHandle& file, char* buffer, qint64 length, qint64& got) {
    DWORD read = 0;
    got = 0;
    if (ReadFile(file.native(), buffer, DWORD(qMin<qint64>(length, 1 << 30)), &read, nullptr)) {
        got = read;
        return 0;
    }
    const DWORD code = GetLastError();
    return code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE ? 0 : windowsFileLayer::errorFromCode(code);
}

int readAt(const FileHandle& file, qint64 offset, char* buffer, qint64 length, qint64& got) {
    got = 0;
    // A read at an offset moves a synchronous handle's position, which pread leaves: it is put back, for
    // the readSome and copyAll that go on from there.
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file.native(), LARGE_INTEGER{}, &position, FILE_CURRENT))
        return lastError();
    int error = 0;
    while (got < length) {
        OVERLAPPED at{};
        const quint64 from = quint64(offset + got);
        at.Offset = DWORD(from);
        at.OffsetHigh = DWORD(from >> 32);
        DWORD read = 0;
        if (!ReadFile(file.native(), buffer + got, DWORD(qMin<qint64>(length - got, 1 << 30)), &read, &at)) {
            if (GetLastError() != ERROR_HANDLE_EOF)
                error = lastError();
            break;
        }
        if (read == 0)
            break;
        got += read;
    }
    if (!SetFilePointerEx(file.native(), position, nullptr, FILE_BEGIN) && error == 0)
        error = lastError();
    return error;
}

int writeAll(const FileHandle& file, const char* data, qint64 length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteFile(file.native(), data, DWORD(qMin<qint64>(length, 1 << 30)), &written, nullptr))
            return lastError();
        data += written;
        length -= written;
    }
    return 0;
}

int copyAll(const FileHandle& in, const FileHandle& out, qint64 expectedSize, const StopRequest& stop) {
    constexpr qint64 blockSize = 1 << 20;
    // One per thread: a fresh megabyte per file would be faulted in and given back every time.
    thread_local const std::unique_ptr<char[]> buffer(new char[blockSize]);
    qint64 left = expectedSize > 0 ? expectedSize : std::numeric_limits<qint64>::max();
    // A stop is seen after a whole block, when more may follow: a file of one block is finished.
    for (bool blockFilled = false; left > 0;) {
        if (blockFilled && stop.requested())
            return ECANCELED;
        qint64 got = 0;
        if (const int error = readSome(in, buffer.get(), qMin(left, blockSize), got); error != 0)
            return error;
        blockFilled = got == blockSize;
        if (got == 0)
            return 0;
        if (const int error = writeAll(out, buffer.get(), got); error != 0)
            return error;
        left -= got;
    }
    return 0;
}

// --- Making sure it is on the disk ---------------------------------------------------------------------------

int flush(const FileHandle& file) {
    return result(FlushFileBuffers(file.native()));
}

int flushData(const FileHandle& file) {
    return flush(file);
}

int flushFileSystem(const FileHandle& file) {
    // A handle without write access could have changed nothing, and Windows refuses to flush through it.
    if (FlushFileBuffers(file.native()))
        return 0;
    const DWORD code = GetLastError();
    return code == ERROR_ACCESS_DENIED ? 0 : windowsFileLayer::errorFromCode(code);
}

int flushFileSystemOf(const QString& path) {
    // Flushing a whole volume needs administrator rights; the engine flushes every file it writes on
    // its own, so what is left to tell is whether the path is there.
    FileStatus status;
    return statusOf(path, status, Links::follow);
}

int flushFolder(const QString&) {
    return 0;
}

bool advise(const FileHandle&, CacheAdvice) {
    return false;
}

bool startWritingOut(const FileHandle&, qint64, qint64) {
    // Windows has no call that starts writing part of a file and returns: FlushFileBuffers writes
    // the whole file and waits for the disk, and the cache's own writer picks its time. The flush
    // that follows the copy writes it.
    return false;
}

// --- Locks, times, permissions -----------------------------------------------------------------------------

int lockExclusive(const FileHandle& file) {
    OVERLAPPED whole{};
    return result(
        LockFileEx(file.native(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole));
}

int setTimes(const FileHandle& file, const timespec* modified, const timespec* accessed) {
    if (!modified && !accessed)
        return 0;
    // A time left out is written back as it is read now: Wine sets a left-out access time to the
    // present instead of leaving it.
    FILETIME accessedTime;
    FILETIME modifiedTime;
    if ((!modified || !accessed) && !GetFileTime(file.native(), nullptr, &accessedTime, &modifiedTime))
        return lastError();
    if (modified)
        modifiedTime = fileTimeFrom(*modified);
    if (accessed)
        accessedTime = fileTimeFrom(*accessed);
    const int error = setFileTimes(file.native(), &modifiedTime, &accessedTime);
    if (error != EACCES)
        return error;
    // A handle opened for reading may not write attributes: one more handle to the same file may.
    const FileHandle writable(ReOpenFile(file.native(), FILE_WRITE_ATTRIBUTES, shareAll, FILE_FLAG_BACKUP_SEMANTICS));
    return writable.isValid() ? setFileTimes(writable.native(), &modifiedTime, &accessedTime) : lastError();
}

int setLinkTimes(const QString& path, const timespec& modified, const timespec& accessed) {
    int error = 0;
    const FileHandle link = openForStatus(extendedPath(path), Links::leave, FILE_WRITE_ATTRIBUTES, error);
    if (!link.isValid())
        return error;
    const FILETIME modifiedTime = fileTimeFrom(modified);
    const FILETIME accessedTime = fileTimeFrom(accessed);
    return setFileTimes(link.native(), &modifiedTime, &accessedTime);
}

int setPermissions(const FileHandle&, quint32) {
    return 0;
}

int setOwner(const FileHandle&, quint32, quint32) {
    return 0;
}

quint32 creationMask() {
    return 0;
}

// --- Names -------------------------------------------------------------------------------------------------

int renameNoReplace(const QString& from, const QString& to) {
    return renameOrRefuse(extendedPath(from), extendedPath(to));
}

int renameNoReplaceIn(const FileHandle& fromFolder, const QString& fromName, const FileHandle& toFolder,
                      const QString& toName) {
    return renameOrRefuse(joined(fromFolder.path(), fromName), joined(toFolder.path(), toName));
}

int hardLink(const QString& existing, const QString& newName) {
    return result(CreateHardLinkW(extendedPath(newName).c_str(), extendedPath(existing).c_str(), nullptr));
}

int removeFile(const QString& path) {
    return removeFileAt(extendedPath(path));
}

int removeFileIn(const FileHandle& folder, const QString& name) {
    return removeFileAt(joined(folder.path(), name));
}

int removeFolder(const QString& path) {
    return result(RemoveDirectoryW(extendedPath(path).c_str()));
}

int removeFolderIn(const FileHandle& folder, const QString& name) {
    return result(RemoveDirectoryW(joined(folder.path(), name).c_str()));
}

int makeFolder(const QString& path) {
    return result(CreateDirectoryW(extendedPath(path).c_str(), nullptr));
}

int makeFolderIn(const FileHandle& folder, const QString& name) {
    return result(CreateDirectoryW(joined(folder.path(), name).c_str(), nullptr));
}

int readLink(const QString& path, QString& content) {
    int error = 0;
    const FileHandle link = openForStatus(extendedPath(path), Links::leave, FILE_READ_ATTRIBUTES, error);
    if (!link.isValid())
        return error;
    const std::unique_ptr<char[]> data(new char[MAXIMUM_REPARSE_DATA_BUFFER_SIZE]);
    DWORD length = 0;
    if (!DeviceIoControl(link.native(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.get(),
                         MAXIMUM_REPARSE_DATA_BUFFER_SIZE, &length, nullptr))
        return lastError(); // ERROR_NOT_A_REPARSE_POINT: EINVAL, as readlink says of a file
    ReparseHeader header;
    if (length < sizeof header)
        return EINVAL;
    memcpy(&header, data.get(), sizeof header);
    // A symbolic link's names follow a word of flags; a junction's follow the header.
    const char* names = data.get() + sizeof header;
    if (header.tag == IO_REPARSE_TAG_SYMLINK)
        names += sizeof(ULONG);
    else if (header.tag != IO_REPARSE_TAG_MOUNT_POINT)
        return EINVAL;
    const char* end = data.get() + length;
    if (names + header.printNameOffset + header.printNameLength > end ||
        names + header.substituteNameOffset + header.substituteNameLength > end)
        return EINVAL;
    QString target = nameIn(names, header.printNameOffset, header.printNameLength);
    if (target.isEmpty()) {
        // The name as the system resolves it: \??\C:\… or \??\UNC\server\…
        target = nameIn(names, header.substituteNameOffset, header.substituteNameLength);
        if (target.startsWith(u"\\??\\UNC\\"))
            target = u"\\\\"_s + target.mid(8);
        else if (target.startsWith(u"\\??\\"))
            target = target.mid(4);
    }
    content = textPath(target);
    return 0;
}

int makeLink(const QString& content, const QString& path) {
    // A link to a folder is a different kind of link on Windows: the target decides, as it is now.
    const QString target = QDir::isRelativePath(content) ? QDir::cleanPath(path + u"/../"_s + content) : content;
    const DWORD attributes = GetFileAttributesW(extendedPath(target).c_str());
    DWORD flags = (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                      ? SYMBOLIC_LINK_FLAG_DIRECTORY
                      : 0;
    const std::wstring link = extendedPath(path);
    const std::wstring linkContent = QDir::toNativeSeparators(content).toStdWString();
    // Developer mode lets a user without administrator rights make links; systems that predate the
    // flag refuse it as a parameter, and are asked again without.
    if (!CreateSymbolicLinkW(link.c_str(), linkContent.c_str(), flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        if (GetLastError() != ERROR_INVALID_PARAMETER)
            return lastError();
        if (!CreateSymbolicLinkW(link.c_str(), linkContent.c_str(), flags))
            return lastError();
    }
    // Wine's CreateSymbolicLinkW says it made the link and makes nothing: a link that is not there was
    // not made.
    const DWORD made = GetFileAttributesW(link.c_str());
    return made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_REPARSE_POINT) ? 0 : EOPNOTSUPP;
}

// --- The process -------------------------------------------------------------------------------------------

qint64 processId() {
    return qint64(GetCurrentProcessId());
}

} // namespace fileSystem
