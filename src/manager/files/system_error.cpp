#include "files/system_error.h"

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

QString systemErrorMessage(int errorCode) {
#ifdef Q_OS_WIN
    // Windows' C library knows only C's own numbers and calls those POSIX added "Unknown error": the ones
    // the file layer gives are worded here, in English as the engine's other failures are.
    switch (errorCode) {
    case ETXTBSY: // the file layer's word for a file another program holds open without sharing it
        return u"The file is open in another program"_s;
    case EWOULDBLOCK:
        return u"Resource temporarily unavailable"_s;
    case ELOOP:
        return u"Too many levels of symbolic links"_s;
    case EOPNOTSUPP:
    case ENOTSUP:
        return u"Operation not supported"_s;
    default:
        return QString::fromLocal8Bit(std::strerror(errorCode));
    }
#else
    char buffer[256];
#ifdef Q_OS_WIN
    strerror_s(buffer, sizeof buffer, errorCode);
    const char* message = buffer;
#else
    // The GNU strerror_r gives a pointer that may or may not be the buffer.
    const char* message = strerror_r(errorCode, buffer, sizeof buffer);
#endif
    return QString::fromLocal8Bit(message);
#endif
}
