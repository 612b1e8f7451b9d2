#pragma once

#include "app_metadata.h"
#include "folder_picker.h"
#include "os_identity.h"
#include "permission_service.h"
#include "url_opener.h"

#include <memory>

// The facilities of the operating system that the application uses, registered once at start-up
// (tests register doubles instead). Every member may be null until it is registered.
struct PlatformServices {
    std::shared_ptr<FolderPicker> folderPicker;
    std::shared_ptr<const OsIdentity> osIdentity;
    std::shared_ptr<PermissionService> permissionService;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<const AppMetadata> appMetadata;
};

// The registered set; lives for the whole process.
PlatformServices& platformServices();

// The registered OS identity, or the system the program was built for while none is registered.
const OsIdentity& currentOsIdentity();
// The program runs on Android, as currentOsIdentity() tells.
bool runsOnAndroid();
