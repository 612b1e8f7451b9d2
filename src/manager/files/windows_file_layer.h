#pragma once

#include "files/file_status.h"

#include <QString>

#include <string>

// What the two Win32 files of the file layer (file_system_win32.cpp, folder_listing_win32.cpp) share:
// the one translation of Windows' error codes into the layer's error numbers, and the one reading of
// a file's attributes as a kind.
namespace windowsFileLayer {

// The <cerrno> number for a code of GetLastError(); EIO for a code the engine has no better word for.
int errorFromCode(unsigned long code);
// errorFromCode(GetLastError()).
int lastError();

// A file's kind from its attributes and, for a reparse point, its tag: a reparse point that stands
// for another name (a symbolic link, a junction) is a link; one that does not (a cloud placeholder,
// a deduplicated file) is the file or folder it holds.
FileKind kindFrom(unsigned long attributes, unsigned long reparseTag);

// The engine's text path as Windows' extended-length path: absolute, backslashes, behind \\?\ (or
// \\?\UNC\ for a share), so that its length is not held to 260 characters.
std::wstring extendedPath(const QString& path);
// `name` joined to the path of a folder's handle; empty (which no call opens) for a handle without one.
std::wstring joined(const std::wstring& folder, const QString& name);

} // namespace windowsFileLayer
