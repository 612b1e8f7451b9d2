#include "file_failure.h"

#include <cstring>

QString FileFailure::text() const {
    QString result = operation + u", path = '" + path + u'\'';
    if (errorCode != 0)
        result += u" (OS Error: " + osMessage + u", errno = " + QString::number(errorCode) + u')';
    return result;
}

FileFailure FileFailure::fromErrno(const QString& source, const QString& operation, const QString& path,
                                   int errorCode) {
    return FileFailure{source, operation, path, systemErrorMessage(errorCode), errorCode};
}

QString systemErrorMessage(int errorCode) {
    char buffer[256];
    // The GNU strerror_r gives a pointer that may or may not be the buffer.
    const char* message = strerror_r(errorCode, buffer, sizeof buffer);
    return QString::fromLocal8Bit(message);
}
