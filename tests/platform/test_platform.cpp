#include "app_metadata.h"
#include "os_identity.h"
#include "scripted_folder_picker.h"

#include <QSignalSpy>
#include <QTest>

class TestPlatform final : public QObject {
    Q_OBJECT

private slots:
    void buildVersionHasNoBuildNumber() {
        const QString version = BuildAppMetadata().version();
        QVERIFY(!version.isEmpty());
        QVERIFY(!version.contains(QLatin1Char('+')));
    }

    void systemIdentityIsLinuxHere() {
#ifdef Q_OS_LINUX
        QCOMPARE(SystemOsIdentity().operatingSystem(), OperatingSystem::Linux);
#endif
        QVERIFY(FixedOsIdentity(OperatingSystem::Android).isAndroid());
    }

    void scriptedPickerAnswersInOrderThenCancels() {
        ScriptedFolderPicker picker;
        picker.setNextAnswer(QStringLiteral("/a"));
        QList<std::optional<QString>> answers;
        QObject context;
        picker.pickFolder(&context, [&](std::optional<QString> path) { answers.append(path); });
        picker.pickFolder(&context, [&](std::optional<QString> path) { answers.append(path); });
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers.at(0), std::optional<QString>(QStringLiteral("/a")));
        QCOMPARE(answers.at(1), std::nullopt);
        QCOMPARE(picker.pickCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
