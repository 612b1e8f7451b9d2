/*
 * Builds a failure from an error number and words it as one line.
 */
#include "run/file_failure.h"

#include "files/system_error.h"

QString FileFailure::text() const {
    QString result = operation + u", path = '" + path + u'\'';
    // With code 0 the text ends at the path: Cannot delete file, path = '/a/b.jpg'.
    if (errorCode != 0)
        result += u" (OS Error: " + osMessage + u", errno = " + QString::number(errorCode) + u')';
    return result;
}

FileFailure FileFailure::fromErrno(const QString& source, const QString& operation, const QString& path,
                                   int errorCode) {
    return FileFailure{source, operation, path, systemErrorMessage(errorCode), errorCode};
}
