#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// What a finished program left: its exit code (-1 when it did not finish in time) and its output.
struct ProgramOutcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ProgramOutcome runProgram(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}
