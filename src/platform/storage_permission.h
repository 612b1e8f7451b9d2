#pragma once

#include <functional>

class QObject;

// The storage-permission step that runs before a folder choice on systems with runtime permissions, through the
// registered PermissionService: reads the status of the storage permission and, when it is not granted, asks
// for it (an answer without a status counts as denied). A denied or permanently denied permission opens the
// application's page in the system settings and reads the status once more when that returns.
//
// `done` gets whether the permission is granted in the end; it runs later, unless `context` is destroyed first.
// With no service registered there is nobody to ask: a warning is written and `done(false)` runs at once.
void askForStoragePermission(QObject* context, std::function<void(bool granted)> done);
