#include "build_settings.h"
#include "common/theme.h"
#include "desktop_url_opener.h"
#include "platform_services.h"
#include "restartable_root.h"
#include "supabase.h"
#include "system_folder_picker.h"

#include <QApplication>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>

namespace {
// Runs one registration; a failure is reported with the facility's name and does not stop the next one.
void registerFacility(const char* name, const std::function<void()>& registration) {
    try {
        registration();
    } catch (const std::exception& error) {
        qWarning("Start-up: the %s could not be registered: %s", name, error.what());
    } catch (...) {
        qWarning("Start-up: the %s could not be registered: unknown error", name);
    }
}

// The system's folder chooser, made at its first use: finding the desktop's chooser service needs the
// application object, which registration comes before.
class DeferredFolderPicker final : public FolderPicker {
public:
    void pickFolder(QObject* context, const QString& title, Answer answer) override {
        if (!m_picker)
            m_picker = makeSystemFolderPicker();
        m_picker->pickFolder(context, title, std::move(answer));
    }

private:
    std::shared_ptr<FolderPicker> m_picker;
};

void registerPlatformFacilities() {
    PlatformServices& services = platformServices();
    registerFacility("folder selection dialog",
                     [&services] { services.folderPicker = std::make_shared<DeferredFolderPicker>(); });
    registerFacility("application metadata",
                     [&services] { services.appMetadata = std::make_shared<BuildAppMetadata>(); });
    registerFacility("operating-system identity",
                     [&services] { services.osIdentity = std::make_shared<SystemOsIdentity>(); });
    registerFacility("permission service",
                     [&services] { services.permissionService = std::make_shared<DesktopPermissionService>(); });
    registerFacility("URL opener", [&services] { services.urlOpener = std::make_shared<DesktopUrlOpener>(); });
}
} // namespace

int main(int argc, char* argv[]) {
    // Answered before anything starts, so that it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("plivra %s\n", BuildSettings::appVersion);
            return 0;
        }
    }

#ifndef Q_OS_WIN
    // Without TZ, the C library checks /etc/localtime again at every local-time conversion (two system
    // calls per file of a scan or a run). Naming the same zone file once keeps the result and drops them.
    // (Windows' C library reads the zone from the system and would take this for a zone of its own.)
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif

    // 1. The system's facilities.
    registerPlatformFacilities();

    // 2. The interface toolkit. Qt reads its own standard options (-platform, ...); the program has none.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plivra"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    QApplication::setOrganizationDomain(QStringLiteral("plivra.app"));
    QApplication::setDesktopFileName(QStringLiteral("app.plivra.Plivra"));
    applyAppTheme(app);

    // 3. The backend client; its set-up is finished when the call returns.
    initializeSupabase(QUrl(QString::fromLatin1(BuildSettings::supabaseUrl)),
                       QString::fromLatin1(BuildSettings::supabaseAnonKey));

    // 4. The interface.
    RestartableRoot root;
    root.show();
    return QApplication::exec();
}
