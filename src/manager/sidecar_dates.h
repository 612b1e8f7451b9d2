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
// Only files that exist for the sake of a photo or video borrow: sidecars (isSidecarFile) from a
// photo or a video, and a photo from its twin photo (the JPEG a camera writes beside its RAW). A
// photo or video never borrows from a video: a HEIC without a date is no part of a same-named MOV.
//
// The partners come first from the files the caller read before (remember()), whose dates are those
// they were placed by, wherever a move has taken them since; then from a listing of the folder on
// disk, for files the caller has not reached yet or does not place. A folder is listed only when one
// of its files needs a partner, and the last few listings are kept: files come grouped by extension,
// so the sidecars of one folder come together.
class SidecarDates final {
public:
    // Keeps the capture date `path`'s own metadata gave, for the sidecars and twins read after it.
    void remember(const QString& path, const std::optional<CaptureDate>& own);
    // The date `path` borrows, whose origin is DateOrigin::sidecar; nullopt when it borrows none.
    std::optional<CaptureDate> dateFor(const QString& path);

    // Whether `name` is that of a file kept beside a photo or video for its sake: .xmp, .aae (Apple's
    // edits), .thm (a video's thumbnail), .lrv and .lrf (low-resolution copies of GoPro and DJI
    // videos), .json (a cloud export's metadata), .pp3, .dop, .cos, .on1 (raw developers' settings)
    // and .wav (a camera's voice memo).
    static bool isSidecarFile(QStringView name);

private:
    struct Folder {
        QString path;
        // Each photo or video under its name less its extension and under its whole name.
        QHash<QString, QStringList> mediaByStem;
    };
    // The first dated photo and the first dated video remembered under one name.
    struct Remembered {
        std::optional<CaptureDate> photo;
        std::optional<CaptureDate> video;
    };

    const Folder& folder(const QString& path);

    QHash<size_t, Remembered> m_remembered; // by the hash of the folder and the name or stem
    std::deque<Folder> m_folders;           // latest first
    QString m_lastPartner;
    std::optional<CaptureDate> m_lastPartnerDate;
};
