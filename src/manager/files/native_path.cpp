/*
 * Converts names between bytes and text in both directions without losing a byte. Each direction
 * first looks for anything out of the ordinary and leaves plain names to Qt. Otherwise
 * pathFromNative goes sequence by sequence and escapes what validSequenceLength refuses, and
 * nativePath copies the runs between escapes and turns each escape back into its byte.
 */
#include "files/native_path.h"

namespace {
constexpr char16_t escapeBase = 0xDC00;

// Starts at 0x80, as a byte below that is valid UTF-8 by itself and is never escaped.
bool isEscape(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at `p` (1 to 4), or 0 when the bytes there are not one.
int validSequenceLength(const unsigned char* p, qsizetype left) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80)
        return 1;
    auto continuation = [&](int i) { return i < left && (p[i] & 0xC0) == 0x80; };
    // 0xC0 and 0xC1 could only begin overlong forms; they fall through to 0, as does a stray
    // continuation byte.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if (b0 == 0xE0 && p[1] < 0xA0) // overlong
            return 0;
        if (b0 == 0xED && p[1] >= 0xA0) // an encoded surrogate
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if (b0 == 0xF0 && p[1] < 0x90) // overlong
            return 0;
        if (b0 == 0xF4 && p[1] >= 0x90) // beyond U+10FFFF
            return 0;
        return 4;
    }
    return 0;
}
} // namespace

QString pathFromNative(QByteArrayView native) {
    if (native.isValidUtf8())
        return QString::fromUtf8(native);

    QString path;
    path.reserve(native.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(native.data());
    const qsizetype size = native.size();
    for (qsizetype i = 0; i < size;) {
        const int length = validSequenceLength(bytes + i, size - i);
        if (length == 0) {
            // One byte at a time: a cut-off E2 82 at the end becomes DCE2 DC82.
            path.append(QChar(char16_t(escapeBase + bytes[i])));
            ++i;
        } else {
            path.append(QString::fromUtf8(native.sliced(i, length)));
            i += length;
        }
    }
    return path;
}

QByteArray nativePath(QStringView path) {
    bool escaped = false;
    for (const QChar c : path) {
        if (isEscape(c.unicode())) {
            escaped = true;
            break;
        }
    }
    if (!escaped)
        return path.toUtf8();

    QByteArray native;
    native.reserve(path.size() * 3);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        // A low surrogate after a high one is half of a real character: U+1F480 is D83D DC80, and
        // its DC80 must not become the byte 0x80.
        const bool pairedLow = i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode());
        if (isEscape(c) && !pairedLow) {
            native.append(path.sliced(runStart, i - runStart).toUtf8());
            native.append(char(c - escapeBase));
            runStart = i + 1;
        }
    }
    // The text after the last escape, empty when the path ends with one.
    native.append(path.sliced(runStart).toUtf8());
    return native;
}
