#include "dates/sidecar_dates.h"
#include "dates/capture_date_reader.h"
#include "dates/name_date.h"
#include "dates/takeout_sidecar.h"
#include "files/folder_listing.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

constexpr size_t keptFolders = 4;

// The name less its last extension; empty for a name without one.
QString stemOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : QString();
}

// The key of a name in a folder among the remembered dates: 64 bits, so that two names of one run
// share one only by a chance too small to count, without keeping every name's text.
size_t rememberedKey(const QString& folderPath, const QString& name) {
    return qHash(QString(folderPath + name));
}

std::optional<CaptureDate> borrowed(std::optional<CaptureDate> date) {
    if (date)
        date->origin = DateOrigin::sidecar;
    return date;
}

} // namespace

SidecarDates::SidecarDates(FilesByExtension catalogue)
    : m_catalogue(std::move(catalogue)) {}

const std::vector<const FileRecord*>& SidecarDates::recordsIn(const QString& path) {
    if (!m_byFolder) {
        m_byFolder.emplace();
        for (const QString& extension : m_catalogue.keys()) {
            for (const FileRecordPtr& record : m_catalogue.value(extension)->files) {
                if (record)
                    (*m_byFolder)[record->folder()].push_back(record.get());
            }
        }
    }
    static const std::vector<const FileRecord*> none;
    const auto found = m_byFolder->constFind(path);
    return found == m_byFolder->cend() ? none : *found;
}

void SidecarDates::addEntry(Folder& folder, const QString& name, const FileRecord* record) {
    if (takeoutSidecar::isJsonName(name))
        folder.jsonNames.insert(name);
    if (!captureDates::isMediaFile(name))
        return;
    folder.mediaByStem[stemOf(name)].append(name);
    folder.mediaByStem[name].append(name);
    folder.mediaNames.append(name);
    if (record)
        folder.modified.insert(name, record->modified);
}

const SidecarDates::Folder& SidecarDates::folder(const QString& path) {
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it) {
        if (it->path == path) {
            if (it != m_folders.begin())
                std::rotate(m_folders.begin(), it, std::next(it));
            return m_folders.front();
        }
    }
    Folder listed{path, {}, {}, {}, {}};
    if (!m_catalogue.isEmpty()) {
        for (const FileRecord* record : recordsIn(path))
            addEntry(listed, record->name(), record);
    } else {
        // Listed with the names' own bytes, as the scan lists them.
        FolderListing listing(path.isEmpty() ? QStringLiteral(".") : path);
        FolderListing::Entry entry;
        while (listing.next(entry))
            addEntry(listed, entry.name, nullptr);
    }
    for (QStringList& names : listed.mediaByStem)
        names.sort();
    listed.mediaNames.sort();
    m_folders.push_front(std::move(listed));
    if (m_folders.size() > keptFolders)
        m_folders.pop_back();
    return m_folders.front();
}

bool SidecarDates::isSidecarFile(QStringView name) {
    static constexpr QStringView extensions[] = {u"xmp", u"aae", u"thm", u"lrv", u"lrf", u"json",
                                                 u"pp3", u"dop", u"cos", u"on1", u"wav"};
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return false;
    const QStringView extension = name.mid(dot + 1);
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [extension](QStringView known) { return extension.compare(known, Qt::CaseInsensitive) == 0; });
}

void SidecarDates::remember(const QString& path, const std::optional<CaptureDate>& own) {
    if (!own || !captureDates::isMediaFile(path))
        return;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folderPath = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const bool photo = captureDates::isPhotoFile(name);
    for (const QString& key : {stemOf(name), name}) {
        if (key.isEmpty())
            continue;
        Remembered& remembered = m_remembered[rememberedKey(folderPath, key)];
        std::optional<CaptureDate>& date = photo ? remembered.photo : remembered.video;
        if (!date)
            date = own;
    }
}

QString SidecarDates::partnerStemOf(const QString& name) {
    const QString media = takeoutSidecar::mediaNameFor(name);
    return media.isEmpty() ? stemOf(name) : media;
}

QString SidecarDates::cutJsonPartner(const Folder& listed, const QString& jsonName) {
    const QString start = takeoutSidecar::cutMediaNameStart(jsonName);
    if (start.isEmpty())
        return {};
    QStringList partners;
    for (auto it = std::lower_bound(listed.mediaNames.cbegin(), listed.mediaNames.cend(), start);
         it != listed.mediaNames.cend() && it->startsWith(start); ++it) {
        if (takeoutSidecar::jsonNamesFor(*it).contains(jsonName))
            partners.append(*it);
    }
    // photo-edited.jpg shares photo.jpg's JSON file, and goes where photo.jpg goes.
    if (partners.size() > 1) {
        const QStringList all = partners;
        partners.removeIf([&all](const QString& partner) {
            const qsizetype edited = partner.lastIndexOf(u"-edited."_s, -1, Qt::CaseInsensitive);
            return edited > 0 && all.contains(partner.left(edited) + partner.mid(edited + 7));
        });
    }
    // Two pictures whose names begin alike: which one the file was written for cannot be told.
    return partners.size() == 1 ? partners.first() : QString();
}

std::optional<CaptureDate> SidecarDates::dateFor(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folderPath = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    QString stem = partnerStemOf(name);
    const bool sidecar = isSidecarFile(name);
    if (stem.isEmpty() || (!sidecar && !captureDates::isPhotoFile(name)))
        return std::nullopt;
    // A take-out JSON file whose name was cut inside its picture's: the picture's whole name.
    if (!takeoutSidecar::cutMediaNameStart(name).isEmpty()) {
        const Folder& listed = folder(folderPath);
        if (!listed.mediaByStem.contains(stem)) {
            if (const QString partner = cutJsonPartner(listed, name); !partner.isEmpty())
                stem = partner;
        }
    }
    // A partner read before: its date is the one it was placed by, even when it has been moved since.
    const auto remembered = m_remembered.constFind(rememberedKey(folderPath, stem));
    if (remembered != m_remembered.cend()) {
        if (remembered->photo)
            return borrowed(remembered->photo);
        if (sidecar && remembered->video)
            return borrowed(remembered->video);
    }
    const Folder& listed = folder(folderPath);
    const QStringList partners = listed.mediaByStem.value(stem);
    for (const QString& partnerName : partners) {
        if (partnerName == name || (!sidecar && !captureDates::isPhotoFile(partnerName)))
            continue;
        const QString partner = folderPath + partnerName;
        // A RAW, its JPEG and its sidecars ask for the same partner one after the other. A partner
        // not read before is one the run has not reached: it still lies where the scan found it,
        // with the record's modification time.
        if (partner != m_lastPartner) {
            m_lastPartner = partner;
            const auto known = listed.modified.constFind(partnerName);
            m_lastPartnerDate = ownDate(folderPath, partnerName,
                                        known != listed.modified.cend() ? *known : QFileInfo(partner).lastModified());
        }
        if (m_lastPartnerDate)
            return borrowed(m_lastPartnerDate);
    }
    return std::nullopt;
}

std::optional<CaptureDate> SidecarDates::dateOf(const QString& path, const QDateTime& modified) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folderPath = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    // A take-out's JSON file is read when the run reaches it: a move may take it away before its
    // picture comes, and the picture must get the date the plan gave it.
    if (takeoutSidecar::isJsonName(name)) {
        if (const std::optional<QDateTime> time = takeoutSidecar::takenTime(path))
            m_takeoutTimes.insert(rememberedKey(folderPath, name), time->toMSecsSinceEpoch());
    }
    std::optional<CaptureDate> own = ownDate(folderPath, name, modified);
    remember(path, own);
    return own ? own : dateFor(path);
}

std::optional<CaptureDate> SidecarDates::ownDate(const QString& folderPath, const QString& name,
                                                 const QDateTime& modified) {
    std::optional<CaptureDate> own = captureDates::read(folderPath + name);
    if (own && !isPlausibleCaptureDate(own->date, modified))
        own.reset();
    if (own || !captureDates::isMediaFile(name))
        return own;
    if (const std::optional<QDateTime> time = takeoutTime(folderPath, name);
        time && isPlausibleCaptureDate(*time, modified))
        return CaptureDate{*time, DateOrigin::takeout};
    if (const std::optional<QDateTime> time = NameDate::of(name))
        return CaptureDate{*time, DateOrigin::name};
    return std::nullopt;
}

std::optional<QDateTime> SidecarDates::takeoutTime(const QString& folderPath, const QString& name) {
    const QStringList candidates = takeoutSidecar::jsonNamesFor(name);
    const Folder* listed = nullptr;
    for (const QString& candidate : candidates) {
        const auto read = m_takeoutTimes.constFind(rememberedKey(folderPath, candidate));
        if (read != m_takeoutTimes.cend())
            return QDateTime::fromMSecsSinceEpoch(*read, Qt::UTC).toLocalTime();
        if (!listed)
            listed = &folder(folderPath);
        if (listed->jsonNames.contains(candidate))
            return takeoutSidecar::takenTime(folderPath + candidate);
    }
    return std::nullopt;
}
