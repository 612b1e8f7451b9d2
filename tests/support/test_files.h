#pragma once

// Real files for the tests: written, read back and dated. QtCore only, so that the engine's tests can use them.

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

// Writes `content` to `path`, replacing any file there and making the folders above it. False when a step failed.
bool writeFile(const QString& path, const QByteArray& content = {});

// As above, then gives the file `modified` as its modification and access time (whole seconds).
bool writeFile(const QString& path, const QByteArray& content, const QDateTime& modified);

// The whole content of the file at `path`; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Every file under `root`, hidden ones too, by its path below it, with its content.
QMap<QString, QByteArray> filesUnder(const QString& root);
