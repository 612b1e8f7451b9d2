#pragma once

#include <QMetaType>
#include <QString>

// Why one file could not be placed, as the file-system layer describes it: the operation that
// failed, the path it worked on and the system's reason. `source` names the file of the run.
struct FileFailure {
    QString source;    // the origin file whose placement failed
    QString operation; // for instance "Cannot copy file to '/d/2024/05/17/a.jpg'"
    QString path;      // the path the operation worked on (the source, or the copy for its times)
    QString osMessage; // the system's message; empty when the system gave no error number
    int errorCode = 0; // errno, 0 when none

    // "<operation>, path = '<path>' (OS Error: <message>, errno = <code>)"; the part in
    // parentheses only when there is an error number.
    QString text() const;

    // A failure of `operation` on `path` with the system's error `errorCode`.
    static FileFailure fromErrno(const QString& source, const QString& operation, const QString& path, int errorCode);

    friend bool operator==(const FileFailure&, const FileFailure&) = default;
};
Q_DECLARE_METATYPE(FileFailure)
