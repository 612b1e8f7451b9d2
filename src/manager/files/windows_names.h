#pragma once

#include <QString>
#include <QStringView>

// Windows' rules for the name of one entry of a folder (one component of a path), as its Win32 layer
// and its file systems (NTFS, exFAT, FAT) apply them. Pure functions: the same answers on every
// platform, so a destination on a Windows file system can be checked from anywhere, and the rules
// are tested on Linux too.
namespace windowsNames {

// Why a name cannot be created on Windows. When several rules are broken, the first in this order.
enum class NameProblem {
    none,
    empty,
    // "." and "..": the folder itself and its parent, never an entry of its own.
    folderItself,
    // More than 255 UTF-16 code units, the longest name NTFS and exFAT store.
    tooLong,
    // A character from 1 to 31 (NUL ends the name before any file system sees it).
    controlCharacter,
    // One of < > : " / \ | ? *
    forbiddenCharacter,
    // Win32 removes a final dot or space from every name it is given, so such a name would be
    // written under another name, and could not be opened again under its own.
    trailingDotOrSpace,
    // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 (also with the digits ¹ ² ³), in any case and with any
    // extension: Win32 opens the device instead of a file.
    reservedDeviceName,
};

// NameProblem::none when `name` can be created as a file or folder on Windows, else the first rule it breaks.
NameProblem nameProblem(QStringView name);
inline bool isCreatableName(QStringView name) {
    return nameProblem(name) == NameProblem::none;
}

// Why a file of that name is not placed, as its failure says it: "the name ends with a dot or a space,
// which Windows drops". Empty for NameProblem::none.
QString reasonOf(NameProblem problem);

// The form in which Windows' file systems compare names: each UTF-16 code unit upper-cased through one
// fixed table, whatever the user's language (no Turkish dotted I, no ß to SS, no normalization, so
// "é" and "e" + U+0301 stay different names). Each NTFS and exFAT volume keeps the table of the system
// that formatted it; this one is Unicode's simple upper case less the mappings Windows never made, so
// only letters newer than the formatting system can fold differently there.
QString caseFolded(QStringView name);
// Whether the two names are one name to Windows: "IMG.JPG" and "img.jpg" are.
bool isSameName(QStringView first, QStringView second);

} // namespace windowsNames
