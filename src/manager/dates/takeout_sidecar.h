#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The JSON files a cloud take-out (Google Photos) writes beside each picture or video it exports,
// whose photoTakenTime is when it was taken, for the files whose own metadata the service stripped.
namespace takeoutSidecar {

// The names the JSON file of the picture or video named `mediaName` may have, the likeliest first:
// photo.jpg.json; photo.jpg.supplemental-metadata.json and the shortened forms the service writes
// when the whole name would pass 51 characters (photo.jpg.supplemental-metada.json,
// photo.jpg.suppl.json, a long name cut after 46 characters); photo.jpg(1).json for photo(1).jpg, the
// second file of that name; and those of photo.jpg for photo-edited.jpg, an edited copy.
QStringList jsonNamesFor(const QString& mediaName);

// The name of the picture or video whose sidecar the JSON file named `jsonName` is, the inverse of
// jsonNamesFor: photo.jpg for photo.jpg.json, photo.jpg.supplemental-metadata.json and its shortened
// forms, photo(1).jpg for photo.jpg(1).json. Empty for a name that is no JSON file's. (A name cut
// inside the picture's own name cannot be turned back: the cut-off end is not known.)
QString mediaNameFor(const QString& jsonName);

// The beginning of the picture's or video's name, when the JSON file named `jsonName` may be one whose
// name the service cut inside the picture's own name (it is as long as the service allows): the name
// less ".json" and less a counter before it ("Summer holidays at the lake with the whole fam" for
// "Summer holidays at the lake with the whole fam.json"). Empty for any other name. Many names may
// begin so: jsonNamesFor tells which of them the JSON file belongs to.
QString cutMediaNameStart(const QString& jsonName);

// Whether `name` is that of a JSON file, which may be such a sidecar.
bool isJsonName(QStringView name);

// photoTakenTime.timestamp (seconds since 1970, UTC, written as text) of the JSON file at `path`, in
// local time; nullopt when the file cannot be read, is no JSON object, holds no such time, holds
// zero, or is larger than any such sidecar is.
std::optional<QDateTime> takenTime(const QString& path);

} // namespace takeoutSidecar
