#include "terminal_text.h"

#include "files/native_path.h"

void writeText(FILE* out, const QString& text) {
    const QByteArray bytes = nativePath(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

void writeLine(FILE* out, const QString& text) {
    writeText(out, text);
    std::fputc('\n', out);
}
