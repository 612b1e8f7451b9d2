#pragma once

#include <QString>

#include <cstdio>
#include <vector>

// Writes one JSON document to a stream as it goes, so a catalogue of a million files never has to
// sit in memory as a document. Strings are escaped; a lone surrogate (the form a byte of a file name
// that is not UTF-8 takes, native_path.h) is written as its own "\uXXXX" escape, so no byte is lost.
class JsonWriter final {
public:
    explicit JsonWriter(FILE* out)
        : m_out(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QStringView name);
    void value(QStringView text);
    void value(qint64 number);
    void value(bool flag);
    void null();

    template <typename T> void member(QStringView name, const T& v) {
        key(name);
        value(v);
    }

    static QByteArray quoted(QStringView text);

private:
    void separate();
    void write(const QByteArray& bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out); }

    FILE* m_out;
    // One entry per open object or array: whether it already holds an element.
    std::vector<bool> m_hasElement;
    bool m_afterKey = false;
};
