#pragma once

#include "folder_picker.h"

#include <memory>

// The folder chooser of this system: on Linux the desktop's file-chooser service when the session
// has one, else Qt's folder dialog; elsewhere the native folder dialog.
std::shared_ptr<FolderPicker> makeSystemFolderPicker();
