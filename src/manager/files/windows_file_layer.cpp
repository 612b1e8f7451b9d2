#include "files/windows_file_layer.h"

#include <QDir>

#include <cerrno>
#include <cxxabi.h>
#include <windows.h>

namespace {

void nothingToDestroy(void*) {}

// mingw's C++ runtime destroys a thread's thread_local objects from one thread-exit key, and frees their
// storage from another; the keys run in the order they were made, and the storage's is made at the first
// thread_local object anywhere. Made after it, the destructors would run on freed storage: a thread that
// read a photo with Exiv2 and then matched a regular expression frees Qt's matching stack twice as it
// ends, and the process hangs at its exit. Registered here, before main, the destructors' key comes first.
const bool destructorsBeforeStorage = [] {
    __cxxabiv1::__cxa_thread_atexit(nothingToDestroy, nullptr, nullptr);
    return true;
}();

} // namespace

namespace windowsFileLayer {

int errorFromCode(unsigned long code) {
    switch (code) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING: // the name goes once its last holder closes it
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    // Another program holds the file open without sharing it: the one refusal a user can act on by
    // closing that program, which systemErrorMessage words that way.
    case ERROR_SHARING_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return ETXTBSY;
    case ERROR_LOCK_VIOLATION:
        return EWOULDBLOCK;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD:
        return EPERM;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_DIRECTORY: // a folder was asked for and a file found
        return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_A_REPARSE_POINT:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return EOPNOTSUPP;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_CANT_RESOLVE_FILENAME: // too many links in a row
        return ELOOP;
    case ERROR_TOO_MANY_LINKS:
        return EMLINK;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
        return ENODEV;
    default:
        return EIO;
    }
}

int lastError() {
    return errorFromCode(GetLastError());
}

FileKind kindFrom(unsigned long attributes, unsigned long reparseTag) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(reparseTag))
        return FileKind::link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileKind::folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return FileKind::other;
    return FileKind::file;
}

std::wstring extendedPath(const QString& path) {
    if (path.isEmpty())
        return {};
    QString text = QDir::fromNativeSeparators(path);
    if (text.startsWith(u"//?/") || text.startsWith(u"//./")) // already a path for the system as it is
        return QDir::toNativeSeparators(text).toStdWString();
    // Resolved here, as text, rather than by GetFullPathNameW, which would also take a trailing dot or
    // space off a name and turn a name like CON into the console: \\?\ paths reach the file system as
    // they are written.
    text = QDir::cleanPath(QDir::isRelativePath(text) ? QDir::current().absoluteFilePath(text) : text);
    if (text.startsWith(u"//"))
        return L"\\\\?\\UNC\\" + QDir::toNativeSeparators(text.mid(2)).toStdWString();
    return L"\\\\?\\" + QDir::toNativeSeparators(text).toStdWString();
}

std::wstring joined(const std::wstring& folder, const QString& name) {
    // A handle that holds no folder gives no path, never one relative to the current folder.
    if (folder.empty())
        return {};
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path + name.toStdWString();
}

} // namespace windowsFileLayer
