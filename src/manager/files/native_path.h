#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes, not text. Qt's own conversion replaces bytes that are not UTF-8
// with U+FFFD, so a name like "caf\xe9.jpg" written by an old camera would come back as a path that
// does not exist. These two keep every name: each byte that is not part of valid UTF-8 becomes the
// lone surrogate U+DC80 + (byte - 0x80) in the text and turns back into that byte. Valid UTF-8
// names convert exactly as Qt converts them. (On Windows names are UTF-16 and no such case exists.)
QString pathFromNative(QByteArrayView native);
QByteArray nativePath(QStringView path);
