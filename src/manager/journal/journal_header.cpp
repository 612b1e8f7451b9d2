#include "journal/journal_header.h"

#include "file_manager.h"
#include "files/file_system.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView headerKey = "{\"plivraJournal\":";

void appendString(QByteArray& line, const QString& text) {
    line += '"';
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'"' || unit == u'\\') {
            line += '\\';
            line += char(unit);
        } else if (unit < 0x20 || c.isSurrogate()) {
            // Surrogates too: a lone one stands for a byte of a name that is not UTF-8, and a pair
            // written as two escapes reads back as the same character.
            line += "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        } else if (unit < 0x80) {
            // Most of a path: its UTF-8 is itself, with no conversion per character.
            line += char(unit);
        } else {
            line += QString(c).toUtf8();
        }
    }
    line += '"';
}

void appendBool(QByteArray& line, const char* name, bool value) {
    line += ",\"";
    line += name;
    line += value ? "\":true" : "\":false";
}

} // namespace

void appendJsonMember(QByteArray& line, const char* name, const QString& text) {
    line += ",\"";
    line += name;
    line += "\":";
    appendString(line, text);
}

QString journalPath(const QString& path) {
    return QDir::cleanPath(path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path);
}

QString realFolder(const QString& path, int* error) {
    QString real;
    const int failure = fileSystem::realPath(path, real);
    if (error)
        *error = failure;
    return failure == 0 ? real : QString();
}

JournalHeader JournalHeader::forJob(const FileManager& job) {
    JournalHeader header;
    header.origin = journalPath(job.originPath.value_or(QString()));
    header.destination = journalPath(job.destinationPath.value_or(QString()));
    header.originReal = realFolder(header.origin);
    header.destinationReal = realFolder(header.destination);
    header.layout = job.organization;
    header.move = job.moveOption == MoveOption::move;
    header.skipIdentical = job.skipIdentical;
    header.skipIdenticalAnywhere = job.skipIdentical && job.skipIdenticalAnywhere;
    header.verify = job.verifyCopies;
    header.deleteEmptyFolders = job.deleteEmptyFolders;
    return header;
}

bool JournalHeader::looksLikeHeader(QByteArrayView line) {
    return line.startsWith(headerKey);
}

std::optional<JournalHeader> JournalHeader::of(QByteArrayView line) {
    if (!looksLikeHeader(line))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(u"plivraJournal").toInt() != version)
        return std::nullopt;
    JournalHeader header;
    header.origin = object.value(u"origin").toString();
    header.destination = object.value(u"destination").toString();
    header.originReal = object.value(u"originReal").toString();
    header.destinationReal = object.value(u"destinationReal").toString();
    const std::optional<DateLayout> layout = dateLayoutOfKey(object.value(u"layout").toString());
    header.move = object.value(u"move").toBool();
    header.skipIdentical = object.value(u"skipIdentical").toBool();
    header.skipIdenticalAnywhere = object.value(u"skipIdenticalAnywhere").toBool();
    header.verify = object.value(u"verify").toBool();
    header.deleteEmptyFolders = object.value(u"deleteEmptyFolders").toBool();
    // Every folder absolute and clean, as a run writes them: anything else was not written by one.
    for (const QString& folder : {header.origin, header.destination, header.originReal, header.destinationReal}) {
        if (!folder.startsWith(u'/') || QDir::cleanPath(folder) != folder)
            return std::nullopt;
    }
    if (!layout)
        return std::nullopt;
    header.layout = *layout;
    return header;
}

QByteArray JournalHeader::line() const {
    QByteArray line = headerKey.toByteArray() + QByteArray::number(version);
    appendJsonMember(line, "origin", origin);
    appendJsonMember(line, "destination", destination);
    appendJsonMember(line, "originReal", originReal);
    appendJsonMember(line, "destinationReal", destinationReal);
    appendJsonMember(line, "layout", dateLayoutKey(layout));
    appendBool(line, "move", move);
    appendBool(line, "skipIdentical", skipIdentical);
    if (skipIdenticalAnywhere)
        appendBool(line, "skipIdenticalAnywhere", true);
    appendBool(line, "verify", verify);
    appendBool(line, "deleteEmptyFolders", deleteEmptyFolders);
    line += '}';
    return line;
}

bool JournalHeader::namesTheSameFolders(const JournalHeader& other) const {
    return origin == other.origin && destination == other.destination && originReal == other.originReal &&
           destinationReal == other.destinationReal;
}
