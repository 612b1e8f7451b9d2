/*
 * Keeps a few files growing on a background thread while another program copies or moves them. The
 * constructor fills the list before it starts the thread, work() appends and counts, and stop()
 * sets an atomic flag and joins. The byte counts are plain integers without a lock, so grown() and
 * total() are to be called after stop().
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Appends 16 KiB of 'W' to each of `paths` in turn, about every 5 ms, until stopped or every file is
// gone; then tells how many bytes each got, as "INDEX BYTES" lines with the index of its header.
class AppendingWriter final {
public:
    explicit AppendingWriter(const QStringList& paths) {
        for (const QString& path : paths) {
            QFile file(path);
            // A file that cannot be opened is left out. The index is the second blank-separated
            // word of the first 64 bytes: "x 17 y" gives 17, and a missing or non-numeric word
            // gives 0.
            if (file.open(QIODevice::ReadOnly))
                m_files.push_back({QFile::encodeName(path), file.read(64).split(' ').value(1).toInt(), 0});
        }
        m_thread = std::thread([this] { work(); });
    }
    ~AppendingWriter() { stop(); }
    Q_DISABLE_COPY_MOVE(AppendingWriter)

    void stop() {
        m_stop = true;
        // Not joinable after the first stop(), so the destructor can call it again.
        if (m_thread.joinable())
            m_thread.join();
    }
    QByteArray grown() const {
        QByteArray lines;
        for (const File& file : m_files)
            lines += QByteArray::number(file.index) + ' ' + QByteArray::number(file.appended) + '\n';
        return lines;
    }
    qint64 total() const {
        qint64 sum = 0;
        for (const File& file : m_files)
            sum += file.appended;
        return sum;
    }

private:
    struct File {
        QByteArray path;
        int index;
        qint64 appended;
    };

    void work() {
        const QByteArray chunk(16384, 'W');
        std::vector<bool> gone(m_files.size(), false);
        while (!m_stop) {
            bool any = false;
            for (size_t i = 0; i < m_files.size(); ++i) {
                if (gone[i])
                    continue;
                // Opened anew by path in each round, and without O_CREAT: a file moved away is
                // noticed and not made again at its old place.
                const int fd = ::open(m_files[i].path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (fd < 0) {
                    gone[i] = true;
                    continue;
                }
                any = true;
                const ssize_t written = ::write(fd, chunk.constData(), size_t(chunk.size()));
                if (written > 0)
                    m_files[i].appended += written;
                ::close(fd);
            }
            if (!any)
                return;
            QThread::msleep(5);
        }
    }

    std::vector<File> m_files;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};
