#pragma once

#include <QObject>

#include <functional>
#include <optional>

// The runtime-permission service of mobile systems. Only the storage permission is ever asked for.
enum class PermissionStatus { Denied, Granted, Restricted, Limited, PermanentlyDenied };

class PermissionService {
public:
    using StatusAnswer = std::function<void(PermissionStatus)>;
    // The request's answer may hold no status for the storage permission at all.
    using RequestAnswer = std::function<void(std::optional<PermissionStatus>)>;
    using Done = std::function<void()>;

    virtual ~PermissionService() = default;

    // Each answer arrives later, on the calling thread, unless `context` is destroyed first.
    virtual void storageStatus(QObject* context, StatusAnswer answer) = 0;
    virtual void requestStorage(QObject* context, RequestAnswer answer) = 0;
    virtual void openAppSettings(QObject* context, Done done) = 0;
};

// Desktop systems have no runtime permissions: storage is always granted.
class DesktopPermissionService final : public PermissionService {
public:
    void storageStatus(QObject* context, StatusAnswer answer) override;
    void requestStorage(QObject* context, RequestAnswer answer) override;
    void openAppSettings(QObject* context, Done done) override;
};
