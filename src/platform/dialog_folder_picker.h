#pragma once

#include "folder_picker.h"

// Qt's own folder dialog (the native one where the system has it), opened without a title, a
// starting folder or a button text, and without blocking the event loop.
class DialogFolderPicker final : public FolderPicker {
public:
    void pickFolder(QObject* context, Answer answer) override;
};
