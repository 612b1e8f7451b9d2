#include "storage_permission.h"

#include "platform_services.h"

#include <QtGlobal>

void askForStoragePermission(QObject* context, std::function<void(bool granted)> done) {
    const std::shared_ptr<PermissionService> service = platformServices().permissionService;
    if (!service) {
        qWarning("No permission service is registered; the folder choice goes on without asking");
        done(false);
        return;
    }
    // Denied answers send the user to the system's page of the application, then the status is read again.
    // Restricted and limited answers are final.
    const auto settle = [context, service, done](PermissionStatus status) {
        if (status == PermissionStatus::Denied || status == PermissionStatus::PermanentlyDenied) {
            service->openAppSettings(context, [context, service, done] {
                service->storageStatus(context,
                                       [done](PermissionStatus again) { done(again == PermissionStatus::Granted); });
            });
            return;
        }
        done(status == PermissionStatus::Granted);
    };
    service->storageStatus(context, [context, service, settle](PermissionStatus status) {
        if (status == PermissionStatus::Granted) {
            settle(status);
            return;
        }
        service->requestStorage(context, [settle](std::optional<PermissionStatus> answer) {
            settle(answer.value_or(PermissionStatus::Denied));
        });
    });
}
