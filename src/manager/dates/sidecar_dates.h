#pragma once

#include "dates/capture_date.h"
#include "scan/file_records.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// The capture date of each file of a run, decided in the run's order (dateOf): the file's own, else
// the one it borrows.
//
// A file's own date is its metadata's, when that can be a capture date (isPlausibleCaptureDate); for
// a photo or video without one, the time in the JSON file a cloud take-out wrote beside it
// (takeout_sidecar.h), then the date in its name (name_date.h).
//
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
// they were placed by, wherever a move has taken them since; then, for files the caller has not
// reached yet or does not place, from the catalogue's records of the folder (as the scan found
// them: a run that moves files changes nothing the plan did not see), or, without a catalogue, from
// a listing of the folder on disk. A folder is looked at only when one of its files needs a
// partner, and the last few are kept: files come grouped by extension, so the sidecars of one
// folder come together.
class SidecarDates final {
public:
    // `catalogue`: every record of the scan; empty, the folders are listed on the disk.
    explicit SidecarDates(FilesByExtension catalogue = {});

    // The date that places `path`, last modified at `modified`, and where it came from; nullopt when
    // the file has none and is placed by its file times.
    std::optional<CaptureDate> dateOf(const QString& path, const QDateTime& modified);

    // Keeps the capture date `path`'s own metadata gave, for the sidecars and twins read after it.
    void remember(const QString& path, const std::optional<CaptureDate>& own);
    // The date `path` borrows, whose origin is DateOrigin::sidecar; nullopt when it borrows none.
    std::optional<CaptureDate> dateFor(const QString& path);

    // Whether `name` is that of a file kept beside a photo or video for its sake: .xmp, .aae (Apple's
    // edits), .thm (a video's thumbnail), .lrv and .lrf (low-resolution copies of GoPro and DJI
    // videos), .json (a cloud export's metadata), .pp3, .dop, .cos, .on1 (raw developers' settings)
    // and .wav (a camera's voice memo).
    static bool isSidecarFile(QStringView name);
    // The name, less its extension or whole, of the photo or video the file named `name` belongs to:
    // its own name less its extension (IMG_0001 for IMG_0001.xmp, IMG_0001.CR2 for IMG_0001.CR2.xmp),
    // and for a take-out's JSON file the picture it was written for (photo.jpg for
    // photo.jpg.supplemental-metadata.json and its shortened forms, photo(1).jpg for photo.jpg(1).json).
    static QString partnerStemOf(const QString& name);

private:
    struct Folder {
        QString path;
        // Each photo or video under its name less its extension and under its whole name.
        QHash<QString, QStringList> mediaByStem;
        QSet<QString> jsonNames; // the JSON files, which may be take-out sidecars
        QStringList mediaNames;  // every photo and video, sorted, for names that begin alike
        // The modification times of the catalogue's media files, by name; none from a listing.
        QHash<QString, QDateTime> modified;
    };
    // The first dated photo and the first dated video remembered under one name.
    struct Remembered {
        std::optional<CaptureDate> photo;
        std::optional<CaptureDate> video;
    };

    const Folder& folder(const QString& path);
    void addEntry(Folder& folder, const QString& name, const FileRecord* record);
    // The catalogue's records of each folder, by the folder's path as records hold it: made at the
    // first folder looked at, pointers only (the records are the catalogue's).
    const std::vector<const FileRecord*>& recordsIn(const QString& path);
    std::optional<CaptureDate> ownDate(const QString& folderPath, const QString& name, const QDateTime& modified);
    std::optional<QDateTime> takeoutTime(const QString& folderPath, const QString& name);
    // The one photo or video of `listed` whose take-out JSON file the one named `jsonName` is, its
    // name cut inside the picture's own; empty when none is, or when more than one could be.
    static QString cutJsonPartner(const Folder& listed, const QString& jsonName);

    const FilesByExtension m_catalogue;
    std::optional<QHash<QString, std::vector<const FileRecord*>>> m_byFolder;
    QHash<size_t, Remembered> m_remembered; // by the hash of the folder and the name or stem
    // The take-out times of the JSON files read so far, in milliseconds since 1970, by the hash of
    // the folder and the name: read when the run reaches them, for the pictures after them, which a
    // move would otherwise find without them.
    QHash<size_t, qint64> m_takeoutTimes;
    std::deque<Folder> m_folders; // latest first
    QString m_lastPartner;
    std::optional<CaptureDate> m_lastPartnerDate;
};
