#pragma once

// A small tmpfs mounted at a folder for the life of the object, to run out of space on purpose.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk final {
public:
    // Mounts a tmpfs of `size` (as mount's "size=" takes it) at `folder`, made here; isMounted() is
    // false where mounting is refused (not root).
    SmallDisk(const QString& folder, const QByteArray& size)
        : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    Q_DISABLE_COPY_MOVE(SmallDisk)

    bool isMounted() const { return m_mounted; }

    // Fills the disk with the file "filler" until `pagesLeft` pages of 4 KiB are free: a file written
    // there later gets that many pages, and its next write fails with "No space left on device".
    bool fillLeaving(int pagesLeft) const {
        const QByteArray path = m_folder + "/filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray page(4096, 'f');
        off_t size = 0;
        ssize_t written = 0;
        while ((written = ::write(fd, page.constData(), size_t(page.size()))) > 0)
            size += written;
        // Whole pages only, then the ones to leave free.
        const off_t kept = (size / 4096 - pagesLeft) * 4096;
        const bool filled = kept >= 0 && ::ftruncate(fd, kept) == 0;
        ::close(fd);
        return filled;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
