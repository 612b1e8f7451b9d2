#pragma once

#include <QString>
#include <QStringView>

class QLocale;

// A number of bytes as text for people: "0 Byte", "1.00 Bytes", "1.13 KB", "953.67 MB", with base
// 1024 for every unit and two decimals, a half hundredth rounding up. Sizes of 1024 TB and more stay
// in TB. A negative size (a group holding entries whose status could not be read) is shown as its
// magnitude with a leading "-", such as "-1.00 Bytes".
QString bytesToSize(qint64 bytes);
// The same with the decimal point of `locale`: "1,50 MB" in Spanish.
QString bytesToSize(qint64 bytes, const QLocale& locale);

// Whether a file group's extension is one shown with the picture or the film icon. Exact and
// case-sensitive: "jpg" is an image, "JPG" is not.
bool isImage(QStringView extension);
bool isVideo(QStringView extension);
