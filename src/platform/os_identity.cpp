#include "os_identity.h"

OperatingSystem SystemOsIdentity::operatingSystem() const {
#if defined(Q_OS_ANDROID)
    return OperatingSystem::Android;
#elif defined(Q_OS_LINUX)
    return OperatingSystem::Linux;
#elif defined(Q_OS_WIN)
    return OperatingSystem::Windows;
#elif defined(Q_OS_MACOS)
    return OperatingSystem::MacOS;
#else
    return OperatingSystem::Other;
#endif
}
