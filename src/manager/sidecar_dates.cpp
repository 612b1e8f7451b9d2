#include "sidecar_dates.h"
#include "capture_date_reader.h"
#include "native_path.h"

#include <algorithm>
#include <dirent.h>

namespace {

constexpr size_t keptFolders = 4;

// The name less its last extension; empty for a name without one.
QString stemOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : QString();
}

} // namespace

const SidecarDates::Folder& SidecarDates::folder(const QString& path) {
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it) {
        if (it->path == path) {
            if (it != m_folders.begin())
                std::rotate(m_folders.begin(), it, std::next(it));
            return m_folders.front();
        }
    }
    Folder listed{path, {}};
    // Listed with the names' own bytes, as the scan lists them.
    if (DIR* dir = ::opendir(nativePath(path.isEmpty() ? QStringLiteral(".") : path).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QString name = pathFromNative(entry->d_name);
            if (!captureDates::isMediaFile(name))
                continue;
            listed.mediaByStem[stemOf(name)].append(name);
            listed.mediaByStem[name].append(name);
        }
        ::closedir(dir);
    }
    for (QStringList& names : listed.mediaByStem)
        names.sort();
    m_folders.push_front(std::move(listed));
    if (m_folders.size() > keptFolders)
        m_folders.pop_back();
    return m_folders.front();
}

std::optional<CaptureDate> SidecarDates::dateFor(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folderPath = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const QString stem = stemOf(name);
    if (stem.isEmpty())
        return std::nullopt;
    const QStringList partners = folder(folderPath).mediaByStem.value(stem);
    for (const QString& partnerName : partners) {
        if (partnerName == name)
            continue;
        const QString partner = folderPath + partnerName;
        // A RAW, its JPEG and its sidecars ask for the same partner one after the other.
        if (partner != m_lastPartner) {
            m_lastPartner = partner;
            m_lastPartnerDate = captureDates::read(partner);
        }
        if (m_lastPartnerDate)
            return m_lastPartnerDate;
    }
    return std::nullopt;
}
