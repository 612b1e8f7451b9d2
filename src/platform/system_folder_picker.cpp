#include "system_folder_picker.h"

#include "dialog_folder_picker.h"

#ifdef PLIVRA_FILE_CHOOSER_PORTAL
#include "portal_folder_picker.h"
#endif

std::shared_ptr<FolderPicker> makeSystemFolderPicker() {
#ifdef PLIVRA_FILE_CHOOSER_PORTAL
    if (PortalFolderPicker::isAvailable())
        return std::make_shared<PortalFolderPicker>(std::make_shared<DialogFolderPicker>());
#endif
    return std::make_shared<DialogFolderPicker>();
}
