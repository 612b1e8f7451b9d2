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

QByteArray JsonWriter::quoted(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out.append('"');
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
    out.append('"');
    return out;
}
