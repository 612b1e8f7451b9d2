#pragma once

#include "folder_picker.h"

#include <QPointer>
#include <QString>
#include <QtGui/qwindowdefs.h>

#include <memory>

class PortalRequest;

// The desktop's file-chooser service (the XDG desktop portal's FileChooser over the session bus),
// asked for one folder. Works for sandboxed and plain desktops alike and shows the desktop's own dialog,
// attached to the asker's window. One choice at a time: a pick while another is pending is ignored (no
// answer), and the pending one is closed when its asker goes away. Any answer of the chooser without a
// folder (cancelled, Escape, its window closed) is the user's "no"; only when the service itself fails (no
// FileChooser behind the name, a backend that cannot start, an error answer to the call) does the choice go
// to `fallback` instead.
class PortalFolderPicker final : public FolderPicker {
public:
    explicit PortalFolderPicker(std::shared_ptr<FolderPicker> fallback);
    ~PortalFolderPicker() override;

    // True when the session bus has the portal running or can start it.
    static bool isAvailable();

    void pickFolder(QObject* context, const QString& title, Answer answer) override;

    // The local path of a "file://" address from the portal's answer, or nullopt when it names no local folder.
    static std::optional<QString> localPathFromUri(const QString& uri);
    // How the portal names a parent window of the windowing system `platformName` (Qt's platform plugin):
    // "x11:" and the window's id in hexadecimal on X11; empty where Qt gives no handle to export.
    static QString parentWindowHandle(const QString& platformName, WId window);

private:
    std::shared_ptr<FolderPicker> m_fallback;
    QPointer<PortalRequest> m_pending;
};
