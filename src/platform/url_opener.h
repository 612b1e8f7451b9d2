#pragma once

#include <QUrl>

// Has the system open an address with its default handler (web browser, app store).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool canOpen(const QUrl& url) const = 0;
    // True when the system accepted the address.
    virtual bool open(const QUrl& url) = 0;
};

// Remembers what it was asked to open; for tests.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool canOpen(const QUrl& url) const override { return m_openable && url.isValid() && !url.scheme().isEmpty(); }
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
