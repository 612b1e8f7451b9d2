#pragma once

#include "folder_picker.h"

#include <QString>

// The desktop's file-chooser service (the XDG desktop portal's FileChooser over the session bus),
// asked for one folder. Works for sandboxed and plain desktops alike and shows the desktop's own dialog.
class PortalFolderPicker final : public FolderPicker {
public:
    // True when the session bus has the portal running or can start it.
    static bool isAvailable();

    void pickFolder(QObject* context, Answer answer) override;

    // The local path of a "file://" address from the portal's answer, or nullopt when it names no local folder.
    static std::optional<QString> localPathFromUri(const QString& uri);
};
