#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What became of one test function of this program run again in a copy of it through setpriv, to drop
// root's rights (as root every folder can be read): `started` false when setpriv is not there or
// refused its arguments; `passed` when the copy ran the test and it passed. `output` is the copy's.
struct TestRerun {
    bool started = false;
    bool passed = false;
    int exitCode = -1;
    QByteArray output;
};

// Runs `testFunction` of the running test object again in a copy of this program through
// `setpriv setprivArguments`, with `marker` set in `environment` so that the copy runs the test itself
// instead of starting another copy.
inline TestRerun rerunThroughSetpriv(const QStringList& setprivArguments, const QString& testFunction,
                                     const char* marker,
                                     QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
    QProcess child;
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                setprivArguments + QStringList{QCoreApplication::applicationFilePath(), testFunction});
    TestRerun rerun;
    if (!child.waitForStarted())
        return rerun;
    const bool finished = child.waitForFinished(120000);
    rerun.output = child.readAll();
    if (rerun.output.startsWith("setpriv:"))
        return rerun;
    rerun.started = true;
    rerun.exitCode = finished ? child.exitCode() : -1;
    // "PASS   : TestClass::testFunction()" on a line of its own.
    const QRegularExpression pass(QStringLiteral("^PASS   : \\w+::") + QRegularExpression::escape(testFunction) +
                                      QStringLiteral("\\(\\)$"),
                                  QRegularExpression::MultilineOption);
    rerun.passed = rerun.exitCode == 0 && pass.match(QString::fromUtf8(rerun.output)).hasMatch();
    return rerun;
}
