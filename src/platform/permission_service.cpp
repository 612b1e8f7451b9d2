#include "permission_service.h"

#include <QTimer>

void DesktopPermissionService::storageStatus(QObject* context, StatusAnswer answer) {
    QTimer::singleShot(0, context, [answer = std::move(answer)] { answer(PermissionStatus::Granted); });
}

void DesktopPermissionService::requestStorage(QObject* context, RequestAnswer answer) {
    QTimer::singleShot(0, context, [answer = std::move(answer)] { answer(PermissionStatus::Granted); });
}

void DesktopPermissionService::openAppSettings(QObject* context, Done done) {
    QTimer::singleShot(0, context, std::move(done));
}
