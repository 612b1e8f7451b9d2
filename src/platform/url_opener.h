#pragma once

#include <QUrl>

// Has the system open an address with its default handler (web browser, app store).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // The system's answer: true when it accepted the address, false when it has no handler for it or the
    // handler could not be started.
    virtual bool open(const QUrl& url) = 0;
};

// Remembers what it was asked to open and answers as told; for tests.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        m_opened.append(url);
        return m_openable;
    }
    void setOpenable(bool openable) { m_openable = openable; }
    const QList<QUrl>& opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
    bool m_openable = true;
};
