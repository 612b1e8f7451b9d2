/*
 * Turns the text key for undated files into a rule and, separately, explains why a folder name
 * cannot be used. The key is taken unchecked, so a caller has to pass the folder name through the
 * check before making the folder. The check gives a whole sentence to show, or nullopt for a
 * usable name.
 */
#include "dates/undated_files.h"

#include "files/windows_names.h"

using namespace Qt::StringLiterals;

UndatedFiles UndatedFiles::ofKey(const QString& key) {
    if (key == u"file")
        return UndatedFiles{};
    if (key == u"skip")
        return UndatedFiles{Rule::skip, QString()};
    // The comparisons above are exact, so "Skip" or an empty key also ends here as a folder name;
    // undatedFolderProblem then refuses the empty one.
    return UndatedFiles{Rule::folder, key};
}

std::optional<QString> undatedFolderProblem(QStringView name) {
    using windowsNames::NameProblem;
    const QString quoted = u"'"_s + name + u"'"_s;
    // A separator first: "/Undated" and "a/b" are paths, whatever else is wrong with them.
    if (name.contains(u'/') || name.contains(u'\\'))
        return u"the folder for files without a date must be one name, not a path: %1"_s.arg(quoted);
    switch (windowsNames::nameProblem(name)) {
    case NameProblem::none:
        return std::nullopt;
    case NameProblem::empty:
        return u"the folder for files without a date needs a name"_s;
    case NameProblem::folderItself:
        return u"the folder for files without a date cannot be %1"_s.arg(quoted);
    case NameProblem::tooLong:
        return u"the folder name %1 is longer than 255 characters"_s.arg(quoted);
    case NameProblem::controlCharacter:
    case NameProblem::forbiddenCharacter:
        return u"the folder name %1 holds a character that Windows does not allow (< > : \" | ? * or a control "
               u"character)"_s.arg(quoted);
    case NameProblem::trailingDotOrSpace:
        return u"the folder name %1 ends with a dot or a space, which Windows drops"_s.arg(quoted);
    case NameProblem::reservedDeviceName:
        return u"the folder name %1 is reserved by Windows for a device"_s.arg(quoted);
    }
    return std::nullopt;
}

QString noCaptureDateReason() {
    return u"No capture date"_s;
}
