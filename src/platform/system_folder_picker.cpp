#include "system_folder_picker.h"

#include "dialog_folder_picker.h"
#include "portal_folder_picker.h"

std::shared_ptr<FolderPicker> makeSystemFolderPicker() {
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    if (PortalFolderPicker::isAvailable())
        return std::make_shared<PortalFolderPicker>(std::make_shared<DialogFolderPicker>());
#endif
    return std::make_shared<DialogFolderPicker>();
}
