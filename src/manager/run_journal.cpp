#include "run_journal.h"

#include "native_path.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// A batch goes out when it grows past this many bytes or this many milliseconds after the last one.
constexpr qsizetype batchBytes = 64 * 1024;
constexpr qint64 batchMilliseconds = 200;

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
        } else {
            line += QString(c).toUtf8();
        }
    }
    line += '"';
}

void appendMember(QByteArray& line, const char* name, const QString& text) {
    line += ",\"";
    line += name;
    line += "\":";
    appendString(line, text);
}

// Undo may run from another working folder than the run.
QString absolute(const QString& path) {
    return path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
}

QString isoTime(const QDateTime& time) {
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs) : QString();
}
} // namespace

RunJournal::RunJournal(const QString& path)
    : m_fd(::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644)) {
    if (!m_fd.isValid())
        m_error = errno;
    m_sinceFlush.start();
}

RunJournal::~RunJournal() {
    flush();
}

QString RunJournal::actionName(HandledFile::Action action) {
    switch (action) {
    case HandledFile::Action::folderMade:
        return u"folderMade"_s;
    case HandledFile::Action::copied:
        return u"copied"_s;
    case HandledFile::Action::moved:
        return u"moved"_s;
    case HandledFile::Action::movedAcrossDevices:
        return u"movedAcrossDevices"_s;
    case HandledFile::Action::alreadyThere:
        return u"alreadyThere"_s;
    case HandledFile::Action::originRemoved:
        return u"originRemoved"_s;
    }
    return QString();
}

QByteArray RunJournal::lineOf(const HandledFile& handled) {
    QByteArray line = "{\"action\":\"" + actionName(handled.action).toLatin1() + '"';
    if (handled.action != HandledFile::Action::folderMade) {
        appendMember(line, "source", absolute(handled.source));
        appendMember(line, "target", absolute(handled.target));
        line += ",\"size\":" + QByteArray::number(handled.size);
        appendMember(line, "modified", isoTime(handled.modified));
        if (!handled.digest.isEmpty())
            appendMember(line, "digest", handled.digest);
    } else {
        appendMember(line, "target", absolute(handled.target));
    }
    line += '}';
    return line;
}

void RunJournal::add(const HandledFile& handled) {
    m_pending += lineOf(handled);
    m_pending += '\n';
    if (m_pending.size() >= batchBytes || m_sinceFlush.elapsed() >= batchMilliseconds)
        flush();
}

int RunJournal::flush() {
    m_sinceFlush.restart();
    if (m_pending.isEmpty() || !m_fd.isValid())
        return m_error;
    const char* data = m_pending.constData();
    size_t length = size_t(m_pending.size());
    while (length > 0) {
        const ssize_t written = ::write(m_fd.get(), data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (m_error == 0)
                m_error = errno;
            break;
        }
        data += written;
        length -= size_t(written);
    }
    m_pending.clear();
    return m_error;
}
