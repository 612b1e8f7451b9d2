#include "system_error.h"

#include <cstring>

QString systemErrorMessage(int errorCode) {
    char buffer[256];
#ifdef Q_OS_WIN
    strerror_s(buffer, sizeof buffer, errorCode);
    const char* message = buffer;
#else
    // The GNU strerror_r gives a pointer that may or may not be the buffer.
    const char* message = strerror_r(errorCode, buffer, sizeof buffer);
#endif
    return QString::fromLocal8Bit(message);
}
