#pragma once

#include "capture_date.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

// The date a file without a capture date of its own borrows from the photo or video it belongs to:
// the one in the same folder whose name, less its extension, equals the file's name less its
// extension (IMG_0001.xmp, IMG_0001.aae, IMG_0001.thm beside IMG_0001.CR2), or equals the file's name
// less its extension as a whole (IMG_0001.CR2.xmp beside IMG_0001.CR2). Editing programs find a
// sidecar beside its picture, so the two must land in the same folder.
//
// Lists a folder only when one of its files needs a partner, and keeps the last few listings: files
// come grouped by extension, so the sidecars of one folder come together.
class SidecarDates final {
public:
    std::optional<CaptureDate> dateFor(const QString& path);

private:
    struct Folder {
        QString path;
        // Each photo or video under its name less its extension and under its whole name.
        QHash<QString, QStringList> mediaByStem;
    };

    const Folder& folder(const QString& path);

    std::deque<Folder> m_folders; // latest first
    QString m_lastPartner;
    std::optional<CaptureDate> m_lastPartnerDate;
};
