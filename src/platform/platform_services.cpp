#include "platform_services.h"

PlatformServices& platformServices() {
    static PlatformServices services;
    return services;
}

const OsIdentity& currentOsIdentity() {
    if (const OsIdentity* registered = platformServices().osIdentity.get())
        return *registered;
    static const SystemOsIdentity builtFor;
    return builtFor;
}

bool runsOnAndroid() {
    return currentOsIdentity().isAndroid();
}
