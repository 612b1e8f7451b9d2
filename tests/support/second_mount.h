#pragma once

// A second way to a folder: the folder mounted again at another path, as a bind mount (the same file
// system, the same device and inode numbers) or through bindfs (a FUSE file system of its own, whose
// device numbers differ, as a network share mounted twice shows them).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class SecondMount final {
public:
    enum class Kind { bind, readOnlyBind, bindfs };

    SecondMount() = default;
    ~SecondMount() { unmount(); }
    Q_DISABLE_COPY_MOVE(SecondMount)

    // Mounts `folder` again at `mountPoint`, made here. False with the reason in `whyNot` when this
    // machine cannot (not root, no /dev/fuse, bindfs missing); the caller skips then.
    bool mount(Kind kind, const QString& folder, const QString& mountPoint, QString& whyNot) {
        if (::geteuid() != 0) {
            whyNot = QStringLiteral("needs root to mount a folder again");
            return false;
        }
        if (!QDir().mkpath(mountPoint)) {
            whyNot = QStringLiteral("cannot make the mount point");
            return false;
        }
        m_mountPoint = mountPoint;
        if (kind != Kind::bindfs) {
            if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(mountPoint).constData(), nullptr,
                        MS_BIND, nullptr) != 0) {
                whyNot = QStringLiteral("mount --bind refused: ") + QString::fromLocal8Bit(::strerror(errno));
                return false;
            }
            m_mounted = true;
            // A bind mount takes its read-only flag only when mounted again.
            if (kind == Kind::readOnlyBind && ::mount(nullptr, QFile::encodeName(mountPoint).constData(), nullptr,
                                                      MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                whyNot = QStringLiteral("read-only bind mount refused: ") + QString::fromLocal8Bit(::strerror(errno));
                return false;
            }
            return true;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            whyNot = QStringLiteral("no usable /dev/fuse");
            return false;
        }
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            whyNot = QStringLiteral("bindfs is not installed (scripts/setup installs it)");
            return false;
        }
        QProcess process;
        process.start(bindfs, {folder, mountPoint});
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            whyNot = QStringLiteral("bindfs failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        m_mounted = true;
        // bindfs forks into the background; wait until the folder is the new file system.
        for (int tries = 0; tries < 100 && !differsFrom(folder); ++tries)
            QThread::msleep(20);
        if (!differsFrom(folder)) {
            whyNot = QStringLiteral("bindfs did not mount ") + folder;
            return false;
        }
        return true;
    }

    QString path() const { return m_mountPoint; }

    void unmount() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        m_mounted = false;
    }

private:
    bool differsFrom(const QString& folder) const {
        struct stat mounted {};
        struct stat original {};
        return ::stat(QFile::encodeName(m_mountPoint).constData(), &mounted) == 0 &&
               ::stat(QFile::encodeName(folder).constData(), &original) == 0 && mounted.st_dev != original.st_dev;
    }

    QString m_mountPoint;
    bool m_mounted = false;
};
