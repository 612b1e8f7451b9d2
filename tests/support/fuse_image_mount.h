#pragma once

// A real FAT or exFAT file system for a test: an image file on a loop device, mounted through its FUSE
// driver, as a user's memory card would be. The kernel here has no driver of its own for either, so
// these are the file systems without a refusing rename, hard links or unnamed files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class FuseImageMount final {
public:
    enum class Kind { exfat, fat };

    FuseImageMount() = default;
    ~FuseImageMount() { unmount(); }
    Q_DISABLE_COPY_MOVE(FuseImageMount)

    // Makes a file system of `sizeMiB` MiB and mounts it. False with the reason in `whyNot` when this
    // machine cannot (not root, no /dev/fuse, no loop device, a tool missing); the caller skips then.
    bool mount(Kind kind, int sizeMiB, QString& whyNot) {
        if (::geteuid() != 0) {
            whyNot = QStringLiteral("needs root to attach a loop device and mount it");
            return false;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            whyNot = QStringLiteral("no usable /dev/fuse");
            return false;
        }
        const QString makeTool = kind == Kind::exfat ? QStringLiteral("mkfs.exfat") : QStringLiteral("mkfs.vfat");
        const QString driver = kind == Kind::exfat ? QStringLiteral("mount.exfat-fuse") : QStringLiteral("fusefat");
        const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                               QStringLiteral("/bin")};
        const QString makeProgram = QStandardPaths::findExecutable(makeTool, sbin);
        const QString driverProgram = QStandardPaths::findExecutable(driver, sbin);
        const QString losetup = QStandardPaths::findExecutable(QStringLiteral("losetup"), sbin);
        for (const auto& [program, package] : {std::pair{makeProgram, makeTool}, std::pair{driverProgram, driver},
                                               std::pair{losetup, QStringLiteral("losetup")}}) {
            if (program.isEmpty()) {
                whyNot = package + QStringLiteral(" is not installed (scripts/setup installs it)");
                return false;
            }
        }
        if (!m_dir.isValid()) {
            whyNot = QStringLiteral("no temporary folder");
            return false;
        }
        const QString image = m_dir.filePath(QStringLiteral("image"));
        m_mountPoint = m_dir.filePath(QStringLiteral("mount"));
        QFile file(image);
        if (!QDir().mkpath(m_mountPoint) || !file.open(QIODevice::WriteOnly) || !file.resize(qint64(sizeMiB) << 20)) {
            whyNot = QStringLiteral("cannot make the image file");
            return false;
        }
        file.close();
        if (!run(makeProgram, {image}, whyNot))
            return false;
        QByteArray device;
        if (!run(losetup, {QStringLiteral("--find"), QStringLiteral("--show"), image}, whyNot, &device)) {
            whyNot = QStringLiteral("no loop device: ") + whyNot;
            return false;
        }
        m_loopDevice = QString::fromLocal8Bit(device.trimmed());
        m_losetup = losetup;
        QStringList arguments{m_loopDevice, m_mountPoint};
        if (kind == Kind::fat)
            // Read-only unless told; one request at a time, as its directory updates are not safe
            // against each other (parallel creations leave broken names behind).
            arguments << QStringLiteral("-o") << QStringLiteral("rw+") << QStringLiteral("-s");
        if (!run(driverProgram, arguments, whyNot))
            return false;
        m_mounted = true;
        // The driver forks into the background; wait until the folder is the new file system.
        for (int tries = 0; tries < 100 && !isMountPoint(); ++tries)
            QThread::msleep(20);
        if (!isMountPoint()) {
            whyNot = driver + QStringLiteral(" did not mount ") + m_loopDevice;
            return false;
        }
        return true;
    }

    // The mounted file system's root folder.
    QString path() const { return m_mountPoint; }

    void unmount() {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
            m_mounted = false;
        }
        if (!m_loopDevice.isEmpty()) {
            // The driver may still hold the device for a moment after the unmount: detaching marks it
            // to go once free.
            QProcess::execute(m_losetup, {QStringLiteral("--detach"), m_loopDevice});
            m_loopDevice.clear();
        }
    }

private:
    static bool run(const QString& program, const QStringList& arguments, QString& whyNot, QByteArray* out = nullptr) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            whyNot = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        if (out)
            *out = process.readAllStandardOutput();
        return true;
    }

    bool isMountPoint() const {
        struct stat inside {};
        struct stat parent {};
        return ::stat(QFile::encodeName(m_mountPoint).constData(), &inside) == 0 &&
               ::stat(QFile::encodeName(m_dir.path()).constData(), &parent) == 0 && inside.st_dev != parent.st_dev;
    }

    QTemporaryDir m_dir;
    QString m_mountPoint;
    QString m_loopDevice;
    QString m_losetup;
    bool m_mounted = false;
};
