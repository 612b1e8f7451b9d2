/*
 * Qt Test cases for small platform pieces that need no window: the version text of the build, the
 * answer to whether the program runs on Android, and a folder picker that replays scripted
 * answers. The Android case works on the process-wide platformServices(), so it puts back what it
 * found. The picker case drives a local object through callbacks.
 */
#include "app_metadata.h"
#include "os_identity.h"
#include "platform_services.h"
#include "scripted_folder_picker.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<OperatingSystem>)

class TestPlatform final : public QObject {
    Q_OBJECT

private slots:
    void buildVersionHasNoBuildNumber() {
        const QString version = BuildAppMetadata().version();
        QVERIFY(!version.isEmpty());
        QVERIFY(!version.contains(QLatin1Char('+')));
    }

    // Every screen asks runsOnAndroid(): it follows the identity registered at start-up (a test's double
    // included) and, with none registered, the system the program runs on, which is Linux here.
    void runsOnAndroidFollowsTheRegisteredIdentity_data() {
        QTest::addColumn<std::optional<OperatingSystem>>("registered");
        QTest::addColumn<bool>("android");
        QTest::newRow("nothing registered, on this Linux machine") << std::optional<OperatingSystem>() << false;
        QTest::newRow("Android registered") << std::optional(OperatingSystem::Android) << true;
        QTest::newRow("Linux registered") << std::optional(OperatingSystem::Linux) << false;
    }

    void runsOnAndroidFollowsTheRegisteredIdentity() {
        QFETCH(std::optional<OperatingSystem>, registered);
        QFETCH(bool, android);
        // The lambda copies the registered identity before the reset below. The guard puts it back
        // on every way out, also when a failed QCOMPARE returns early, so no row leaves its
        // identity to the next.
        const auto restore =
            qScopeGuard([saved = platformServices().osIdentity] { platformServices().osIdentity = saved; });
        platformServices().osIdentity.reset();
        if (registered)
            platformServices().osIdentity = std::make_shared<FixedOsIdentity>(*registered);
        QCOMPARE(runsOnAndroid(), android);
        QCOMPARE(currentOsIdentity().isAndroid(), android);
    }

    void scriptedPickerAnswersInOrderThenCancels() {
        ScriptedFolderPicker picker;
        // One answer for two picks: the first gets "/a", the second finds nothing left and gets
        // nullopt.
        picker.setNextAnswer(QStringLiteral("/a"));
        QList<std::optional<QString>> answers;
        QObject context;
        picker.pickFolder(&context, QString(), [&](std::optional<QString> path) { answers.append(path); });
        picker.pickFolder(&context, QString(), [&](std::optional<QString> path) { answers.append(path); });
        // Runs the event loop while waiting, so the callbacks may come after pickFolder() has
        // returned.
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers.at(0), std::optional<QString>(QStringLiteral("/a")));
        QCOMPARE(answers.at(1), std::nullopt);
        QCOMPARE(picker.pickCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
