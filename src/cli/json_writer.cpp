#include "json_writer.h"

void JsonWriter::separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasElement.empty()) {
        if (m_hasElement.back())
            std::fputc(',', m_out);
        m_hasElement.back() = true;
    }
}

void JsonWriter::beginObject() {
    separate();
    std::fputc('{', m_out);
    m_hasElement.push_back(false);
}

void JsonWriter::endObject() {
    m_hasElement.pop_back();
    std::fputc('}', m_out);
    if (m_hasElement.empty())
        std::fputc('\n', m_out);
}

void JsonWriter::beginArray() {
    separate();
    std::fputc('[', m_out);
    m_hasElement.push_back(false);
}

void JsonWriter::endArray() {
    m_hasElement.pop_back();
    std::fputc(']', m_out);
}

void JsonWriter::key(QStringView name) {
    separate();
    write(quoted(name));
    std::fputc(':', m_out);
    m_afterKey = true;
}

void JsonWriter::value(QStringView text) {
    separate();
    write(quoted(text));
}

void JsonWriter::value(qint64 number) {
    separate();
    write(QByteArray::number(number));
}

void JsonWriter::value(bool flag) {
    separate();
    std::fputs(flag ? "true" : "false", m_out);
}

void JsonWriter::null() {
    separate();
    std::fputs("null", m_out);
}

namespace {
// The UTF-8 of `text`, which holds no lone surrogate, escaped for a JSON string.
void appendEscaped(QByteArray& out, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out.append(escaped);
            } else {
                out.append(c);
            }
        }
    }
}

// A surrogate that is not half of a pair: UTF-8 has no form for it, JSON's \u escape has.
bool isLoneSurrogate(QStringView text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode());
    if (QChar::isLowSurrogate(c))
        return i == 0 || !QChar::isHighSurrogate(text.at(i - 1).unicode());
    return false;
}
} // namespace

QByteArray JsonWriter::quoted(QStringView text) {
    // A file name that is not UTF-8 holds each stray byte as a lone surrogate U+DC80..U+DCFF
    // (native_path.h). Written as "\udcXX" it survives: a reader that decodes names the same way
    // (Python's surrogateescape) gets the original bytes back.
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLoneSurrogate(text, i))
            continue;
        appendEscaped(out, text.sliced(runStart, i - runStart));
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(text.at(i).unicode()));
        out.append(escaped);
        runStart = i + 1;
    }
    appendEscaped(out, text.sliced(runStart));
    out.append('"');
    return out;
}
