#include "files/windows_names.h"

#include <QChar>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace windowsNames {

namespace {

constexpr qsizetype longestName = 255;

bool isForbidden(QChar c) {
    static constexpr std::array<char16_t, 9> forbidden{u'<', u'>', u':', u'"', u'/', u'\\', u'|', u'?', u'*'};
    return std::find(forbidden.begin(), forbidden.end(), c.unicode()) != forbidden.end();
}

bool isDeviceDigit(QChar c) {
    // Win32 takes the superscripts ¹ ² ³ for digits too: its best-fit mapping to the ANSI code page
    // turns them into 1, 2 and 3.
    return (c >= u'1' && c <= u'9') || c == u'\u00b9' || c == u'\u00b2' || c == u'\u00b3';
}

// Win32 takes the part before the first dot, less the spaces ending it, for the device's name:
// "nul.txt", "NUL .tar.gz" and "Com1.jpg" all name a device. Windows 11 opens a file for some of these
// forms again, but a name must work on every Windows that may read the card or disk.
bool isReservedDeviceName(QStringView name) {
    const qsizetype dot = name.indexOf(u'.');
    QStringView stem = dot < 0 ? name : name.first(dot);
    while (stem.endsWith(u' '))
        stem.chop(1);
    static constexpr std::array<QStringView, 4> plainDevices{u"CON", u"PRN", u"AUX", u"NUL"};
    for (const QStringView device : plainDevices) {
        if (stem.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    return stem.size() == 4 &&
           (stem.first(3).compare(u"COM", Qt::CaseInsensitive) == 0 ||
            stem.first(3).compare(u"LPT", Qt::CaseInsensitive) == 0) &&
           isDeviceDigit(stem.at(3));
}

// Characters whose Unicode upper case is another letter that Windows' table leaves alone: the micro
// sign, the dotless i, the long s, the Greek symbol forms (beta, theta, phi, pi, kappa, rho, lunate
// epsilon), the iota subscript and its spacing form, the long s with dot, and the old Cyrillic letter
// forms U+1C80-U+1C88. "fıle" and "FILE" are two names on NTFS, as are "µm" and "ΜM".
bool keepsItsCase(char16_t c) {
    static constexpr std::array<char16_t, 13> kept{u'\u00b5', u'\u0131', u'\u017f', u'\u0345', u'\u03d0',
                                                   u'\u03d1', u'\u03d5', u'\u03d6', u'\u03f0', u'\u03f1',
                                                   u'\u03f5', u'\u1e9b', u'\u1fbe'};
    return (c >= u'\u1c80' && c <= u'\u1c88') || std::find(kept.begin(), kept.end(), c) != kept.end();
}

QChar upperCase(QChar c) {
    // Code unit by code unit: the table has one entry per UTF-16 unit, so a surrogate half stays as it is
    // and letters beyond the Basic Multilingual Plane are never folded.
    if (c.isSurrogate() || keepsItsCase(c.unicode()))
        return c;
    // QChar's simple case mapping is Unicode's, the same in every locale, and one unit for one unit.
    return c.toUpper();
}

} // namespace

NameProblem nameProblem(QStringView name) {
    if (name.isEmpty())
        return NameProblem::empty;
    if (name == u"." || name == u"..")
        return NameProblem::folderItself;
    if (name.size() > longestName)
        return NameProblem::tooLong;
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 32; }))
        return NameProblem::controlCharacter;
    if (std::any_of(name.begin(), name.end(), isForbidden))
        return NameProblem::forbiddenCharacter;
    if (name.endsWith(u'.') || name.endsWith(u' '))
        return NameProblem::trailingDotOrSpace;
    if (isReservedDeviceName(name))
        return NameProblem::reservedDeviceName;
    return NameProblem::none;
}

QString reasonOf(NameProblem problem) {
    switch (problem) {
    case NameProblem::none:
        return QString();
    case NameProblem::empty:
    case NameProblem::folderItself:
        return u"the name is not one that Windows gives a file"_s;
    case NameProblem::tooLong:
        return u"the name is longer than 255 characters, the most that Windows allows"_s;
    case NameProblem::controlCharacter:
    case NameProblem::forbiddenCharacter:
        return u"the name holds a character that Windows does not allow (< > : \" / \\ | ? * or a control "
               u"character)"_s;
    case NameProblem::trailingDotOrSpace:
        return u"the name ends with a dot or a space, which Windows drops"_s;
    case NameProblem::reservedDeviceName:
        return u"the name is reserved by Windows for a device"_s;
    }
    return QString();
}

QString caseFolded(QStringView name) {
    QString folded(name.size(), Qt::Uninitialized);
    std::transform(name.begin(), name.end(), folded.begin(), upperCase);
    return folded;
}

bool isSameName(QStringView first, QStringView second) {
    return first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin(),
                                                       [](QChar a, QChar b) { return upperCase(a) == upperCase(b); });
}

} // namespace windowsNames
