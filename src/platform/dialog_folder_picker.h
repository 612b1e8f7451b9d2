#pragma once

#include "folder_picker.h"

// Qt's own folder dialog (the native one where the system has it), titled with the task, opened without a
// starting folder or a button text, window-modal over the asker's window, and without blocking the event loop.
// The dialog is a top-level window of its own (its transient parent is the asker's window), outside the
// reach of style sheets set on the interface.
class DialogFolderPicker final : public FolderPicker {
public:
    void pickFolder(QObject* context, const QString& title, Answer answer) override;
};
