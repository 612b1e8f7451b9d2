#pragma once

// Shared set-up of the wizard screen tests: a live interface with doubles for the folder chooser, the
// permission service and the system identity, a log of the message bars, and small builders of folders and
// catalogues.

#include "app/restartable_root.h"
#include "app_root.h"
#include "bar_log.h"
#include "common/message_bar_host.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "manager/file_manager.h"
#include "manager/run/organize_run.h"
#include "manager/scan/file_records.h"
#include "model/locale_model.h"
#include "platform_services.h"
#include "scripted_folder_picker.h"
#include "scripted_permission_service.h"
#include "test_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <memory>

class WizardFixture {
public:
    // A fresh interface at 1280 × 720 with the doubles registered for `system`.
    void setUp(OperatingSystem system = OperatingSystem::Linux) {
        applyTestTheme();
        MessageBarHost::setDurations({std::chrono::minutes(5), std::chrono::minutes(5), std::chrono::minutes(5)});
        picker = std::make_shared<ScriptedFolderPicker>();
        permissions = std::make_shared<ScriptedPermissionService>();
        os = std::make_shared<FixedOsIdentity>(system);
        platformServices().folderPicker = picker;
        platformServices().permissionService = permissions;
        platformServices().osIdentity = os;
        root = makeShownRoot(RootWindow::Active);
        QVERIFY(root);
        bars = std::make_unique<BarLog>(host());
    }

    void tearDown() {
        bars.reset();
        root.reset();
        // A run whose window went on finishing its file in hand: ended before the test's folders go.
        OrganizeRun::finishedRunsJoined();
        platformServices() = PlatformServices{};
        MessageBarHost::setDurations({});
    }

    MyApp* app() const { return root->app(); }
    Navigator* navigator() const { return app()->navigator(); }
    MessageBarHost* host() const { return app()->messageBarHost(); }
    template <typename T> T* top() const { return qobject_cast<T*>(navigator()->topScreen()); }
    void setLanguage(const QString& code) const { app()->localeModel().set(QLocale(code)); }

    std::shared_ptr<ScriptedFolderPicker> picker;
    std::shared_ptr<ScriptedPermissionService> permissions;
    std::shared_ptr<FixedOsIdentity> os;
    std::unique_ptr<RestartableRoot> root;
    std::unique_ptr<BarLog> bars;
};

// One record of an in-memory catalogue.
inline FileRecordPtr makeRecord(const QString& path, qint64 size) {
    auto record = std::make_shared<FileRecord>();
    record->setPath(path);
    record->size = size;
    record->modified = QDateTime(QDate(2024, 5, 17), QTime(12, 0));
    record->created = record->modified;
    return record;
}

// A group of the given records, all selected, with its totals.
inline ExtensionGroupPtr makeGroup(const QList<FileRecordPtr>& records) {
    auto group = std::make_shared<ExtensionGroup>();
    group->files = records;
    for (const FileRecordPtr& record : records)
        group->totalSize += record->size;
    group->totalFiles = records.size();
    return group;
}
