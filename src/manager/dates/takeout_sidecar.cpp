#include "dates/takeout_sidecar.h"

#include "files/file_system.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A take-out's JSON sidecar holds a few kilobytes of text; a JSON file far larger is something else,
// and is not read whole.
constexpr qint64 largestSidecar = 4 * 1024 * 1024;

// The service keeps a sidecar's whole name within this many characters, ".json" included.
constexpr qsizetype longestName = 51;
const QString jsonExtension = u".json"_s;
const QString supplemental = u".supplemental-metadata"_s;

// The sidecar names of the media file named `media`, with `counter` ("(1)", or empty) before ".json".
void addNamesOf(const QString& media, const QString& counter, QStringList& names) {
    names.append(media + counter + jsonExtension);
    // The newer name, then each shortened form of it, down to ".s".
    for (qsizetype length = supplemental.size(); length >= 2; --length)
        names.append(media + supplemental.left(length) + counter + jsonExtension);
    // A name too long even for that is cut inside the media file's own name.
    const qsizetype room = longestName - jsonExtension.size() - counter.size();
    for (const QString& whole : {QString(media + supplemental), media}) {
        if (whole.size() > room)
            names.append(whole.left(room) + counter + jsonExtension);
    }
}

} // namespace

namespace takeoutSidecar {

QStringList jsonNamesFor(const QString& mediaName) {
    QStringList names;
    addNamesOf(mediaName, QString(), names);
    // photo(1).jpg, the second photo.jpg of an album: photo.jpg(1).json.
    static const QRegularExpression counted(u"^(.*)(\\(\\d+\\))(\\.[^.]*)$"_s);
    if (const QRegularExpressionMatch match = counted.match(mediaName); match.hasMatch())
        addNamesOf(match.captured(1) + match.captured(3), match.captured(2), names);
    // photo-edited.jpg, the service's edited copy, shares photo.jpg's sidecar.
    static const QRegularExpression edited(u"^(.*)-edited(\\.[^.]*)$"_s, QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = edited.match(mediaName); match.hasMatch())
        addNamesOf(match.captured(1) + match.captured(2), QString(), names);
    names.removeDuplicates();
    return names;
}

QString mediaNameFor(const QString& jsonName) {
    if (!isJsonName(jsonName))
        return {};
    QString media = jsonName.chopped(jsonExtension.size());
    static const QRegularExpression counted(u"^(.*)(\\(\\d+\\))$"_s);
    QString counter;
    if (const QRegularExpressionMatch match = counted.match(media); match.hasMatch()) {
        media = match.captured(1);
        counter = match.captured(2);
    }
    // photo.jpg.supplemental-metadata, or the same shortened down to ".s".
    const qsizetype last = media.lastIndexOf(u'.');
    if (last > 0 && media.size() - last >= 2 && supplemental.startsWith(QStringView(media).mid(last)))
        media.truncate(last);
    // photo.jpg(1).json belongs to photo(1).jpg.
    const qsizetype dot = media.lastIndexOf(u'.');
    if (!counter.isEmpty() && dot > 0)
        return media.left(dot) + counter + media.mid(dot);
    return media + counter;
}

QString cutMediaNameStart(const QString& jsonName) {
    if (!isJsonName(jsonName) || jsonName.size() != longestName)
        return {};
    QString start = jsonName.chopped(jsonExtension.size());
    static const QRegularExpression counted(u"^(.*)\\(\\d+\\)$"_s);
    if (const QRegularExpressionMatch match = counted.match(start); match.hasMatch())
        start = match.captured(1);
    return start;
}

bool isJsonName(QStringView name) {
    return name.endsWith(jsonExtension, Qt::CaseInsensitive);
}

std::optional<QDateTime> takenTime(const QString& path) {
    // Through the file layer, so that a name that is not UTF-8 opens as well as any other.
    int error = 0;
    const FileHandle file = fileSystem::openToRead(path, error);
    FileStatus status;
    if (!file.isValid() || fileSystem::statusOf(file, status) != 0 || status.size > largestSidecar)
        return std::nullopt;
    QByteArray text(qsizetype(status.size) + 1, Qt::Uninitialized);
    qint64 got = 0;
    if (fileSystem::readAt(file, 0, text.data(), text.size(), got) != 0 || got > largestSidecar)
        return std::nullopt;
    text.truncate(qsizetype(got));
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue timestamp = document.object().value("photoTakenTime"_L1).toObject().value("timestamp"_L1);
    // Written as text ("1550000000"); a number is taken too.
    bool isNumber = false;
    const qint64 seconds =
        timestamp.isString() ? timestamp.toString().toLongLong(&isNumber) : qint64(timestamp.toDouble(0));
    if (timestamp.isDouble())
        isNumber = true;
    if (!isNumber || seconds == 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
}

} // namespace takeoutSidecar
