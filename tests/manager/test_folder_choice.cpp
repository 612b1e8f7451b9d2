/*
 * Checks how a FileManager turns the folder picker's answer into its stored paths and into the
 * answer its caller gets. The tests queue scripted answers before the call, wait for the callback
 * in the event loop, and then compare the value it received with originPath, destinationPath and
 * validDestination. The operating system is passed in, so the Android rule for destinations is
 * tested on whatever host runs the tests. Two tests change the process-wide platformServices(),
 * and they put it back as soon as their manager is built, because later tests share it.
 */
#include "file_manager.h"
#include "os_identity.h"
#include "platform_services.h"
#include "scripted_folder_picker.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Answer = std::optional<QString>;

// Keeps a second handle on the picker so that a test can queue answers after the manager has been
// built. The picker must be declared before the manager: members are initialised in declaration
// order, and the manager's initialiser reads the picker.
struct Job {
    explicit Job(OperatingSystem system)
        : picker(std::make_shared<ScriptedFolderPicker>())
        , manager(picker, std::make_shared<FixedOsIdentity>(system)) {}
    std::shared_ptr<ScriptedFolderPicker> picker;
    FileManager manager;
};

} // namespace

class TestFolderChoice final : public QObject {
    Q_OBJECT

private slots:
    // The plain choice only reports the folder: both stored paths and the destination flag keep
    // the values they had at construction.
    void selectDirectoryWritesNoField() {
        Job job(OperatingSystem::Linux);
        job.picker->setNextAnswer(u"/home/ana/Fotos"_s);
        QList<Answer> answers;
        job.manager.selectDirectory(this, QString(), [&](Answer path) { answers.append(path); });
        // The wait runs the event loop until the callback has appended its answer. It also guards
        // the at(0) below, since a failed comparison leaves the test here.
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0), Answer(u"/home/ana/Fotos"_s));
        QCOMPARE(job.manager.originPath, std::nullopt);
        QCOMPARE(job.manager.destinationPath, std::nullopt);
        QCOMPARE(job.manager.validDestination, false);
    }

    // Two answers are queued and used up in order: the first call gets the Pictures folder, the
    // second the cancel.
    void originIsStoredAndACancelClearsIt() {
        Job job(OperatingSystem::Windows);
        job.picker->setNextAnswer(u"C:\\Users\\ana\\Pictures"_s);
        job.picker->setNextAnswer(std::nullopt);
        // A marker group, so that clearing the catalogue would be noticed at the end.
        job.manager.filesByExtension.insert(u"jpg"_s, std::make_shared<ExtensionGroup>());

        QList<Answer> answers;
        job.manager.selectOriginDirectory(this, QString(), [&](Answer path) { answers.append(path); });
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0), Answer(u"C:\\Users\\ana\\Pictures"_s));
        QCOMPARE(job.manager.originPath, answers.at(0));

        job.manager.selectOriginDirectory(this, QString(), [&](Answer path) { answers.append(path); });
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers.at(1), std::nullopt);
        QCOMPARE(job.manager.originPath, std::nullopt);
        // The choice doesn't scan: the earlier catalogue stays until the next scan.
        QVERIFY(job.manager.filesByExtension.contains(u"jpg"_s));
        QCOMPARE(job.manager.validDestination, false);
    }

    void desktopAcceptsEveryDestination_data() {
        QTest::addColumn<OperatingSystem>("system");
        QTest::addColumn<Answer>("picked");
        QTest::newRow("Linux folder") << OperatingSystem::Linux << Answer(u"/srv/archive/Download"_s);
        QTest::newRow("Linux cancel") << OperatingSystem::Linux << Answer();
        QTest::newRow("Windows folder") << OperatingSystem::Windows << Answer(u"D:\\Copia"_s);
        QTest::newRow("Windows cancel") << OperatingSystem::Windows << Answer();
        QTest::newRow("other system") << OperatingSystem::Other << Answer(u"/Volumes/Backup"_s);
    }

    void desktopAcceptsEveryDestination() {
        QFETCH(OperatingSystem, system);
        QFETCH(Answer, picked);
        Job job(system);
        // An earlier destination is in place, so the cancel rows prove that the path is cleared
        // and not merely left unset.
        job.manager.destinationPath = u"/earlier/choice"_s;
        job.picker->setNextAnswer(picked);
        QList<Answer> answers;
        job.manager.selectDestinationDirectory(this, QString(), [&](Answer path) { answers.append(path); });
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0), picked);
        QCOMPARE(job.manager.destinationPath, picked);
        // The flag is true even after a cancel, where destinationPath is nullopt. Outside Android
        // it therefore doesn't show that a destination exists; code that needs one has to look at
        // the path too.
        QCOMPARE(job.manager.validDestination, true);
    }

    // The accepted rows pin down how loose the match is: letter case is ignored, the word may be
    // part of a longer name (MyMusicBackup), and it may stand anywhere in the path
    // (/storage/Movies/clips/2020). Pic/tures fails because the separator breaks up the word.
    void androidDestinationMustBeAMediaStoreFolder_data() {
        QTest::addColumn<Answer>("picked");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("DCIM") << Answer(u"/storage/emulated/0/DCIM"_s) << true;
        QTest::newRow("dcim in lower case") << Answer(u"/storage/emulated/0/dcim/Camera"_s) << true;
        QTest::newRow("Pictures") << Answer(u"/storage/emulated/0/Pictures"_s) << true;
        QTest::newRow("MUSIC in upper case") << Answer(u"/storage/emulated/0/MUSIC"_s) << true;
        QTest::newRow("Documents") << Answer(u"/storage/emulated/0/Documents/Old"_s) << true;
        QTest::newRow("word inside a longer name") << Answer(u"/storage/emulated/0/MyMusicBackup"_s) << true;
        QTest::newRow("word higher up the path") << Answer(u"/storage/Movies/clips/2020"_s) << true;
        QTest::newRow("Download") << Answer(u"/storage/emulated/0/Download"_s) << false;
        QTest::newRow("word split by a separator") << Answer(u"/storage/emulated/0/Pic/tures"_s) << false;
        QTest::newRow("cancel") << Answer() << false;
    }

    void androidDestinationMustBeAMediaStoreFolder() {
        QFETCH(Answer, picked);
        QFETCH(bool, accepted);
        Job job(OperatingSystem::Android);
        // The job starts with a valid destination, so a refused folder or a cancel has to reset
        // both the path and the flag.
        job.manager.destinationPath = u"/storage/emulated/0/DCIM"_s;
        job.manager.validDestination = true;
        job.picker->setNextAnswer(picked);
        QList<Answer> answers;
        job.manager.selectDestinationDirectory(this, QString(), [&](Answer path) { answers.append(path); });
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(job.manager.validDestination, accepted);
        // A refused folder looks like a cancel to the caller: picking Download stores nullopt and
        // also answers nullopt, so the caller never receives the refused path.
        const Answer expected = accepted ? picked : Answer();
        QCOMPARE(job.manager.destinationPath, expected);
        QCOMPARE(answers.at(0), expected);
    }

    void mediaStoreTestReadsTheWholePath_data() {
        QTest::addColumn<Answer>("destination");
        QTest::addColumn<bool>("valid");
        // Each of these ten words is enough by itself when it ends an otherwise neutral path. The
        // Camera row below shows that the shared prefix doesn't match on its own.
        const QStringList words = {u"DCIM"_s,       u"Pictures"_s, u"Documents"_s, u"Movies"_s,    u"Alarms"_s,
                                   u"Audiobooks"_s, u"Music"_s,    u"Podcasts"_s,  u"Ringtones"_s, u"Notifications"_s};
        for (const QString& word : words)
            QTest::addRow("%s", qPrintable(word)) << Answer(u"/storage/emulated/0/"_s + word) << true;
        QTest::newRow("none of the words") << Answer(u"/storage/emulated/0/Camera"_s) << false;
        QTest::newRow("absent") << Answer() << false;
    }

    void mediaStoreTestReadsTheWholePath() {
        QFETCH(Answer, destination);
        QFETCH(bool, valid);
        // No picker is needed here, because the destination is set directly and only the check on
        // it is called.
        FileManager manager(nullptr, std::make_shared<FixedOsIdentity>(OperatingSystem::Android));
        manager.destinationPath = destination;
        QCOMPARE(manager.validMediaStoreFolders(), valid);
    }

    void registeredServicesAreTheDefault() {
        // A copy, not a reference: the registry is overwritten below and restored from this value.
        const PlatformServices saved = platformServices();
        auto picker = std::make_shared<ScriptedFolderPicker>();
        picker->setNextAnswer(u"/storage/emulated/0/Download"_s);
        platformServices().folderPicker = picker;
        platformServices().osIdentity = std::make_shared<FixedOsIdentity>(OperatingSystem::Android);

        FileManager manager;
        // The registry is restored before the choice is made. The pick count of 1 and the refused
        // Download folder below show that the manager goes on using the services it found at
        // construction.
        platformServices() = saved;
        bool answered = false;
        manager.selectDestinationDirectory(this, QString(), [&](Answer) { answered = true; });
        QTRY_VERIFY(answered);
        QCOMPARE(picker->pickCount(), 1);
        QCOMPARE(manager.validDestination, false); // the Android rule applied
        QCOMPARE(manager.destinationPath, std::nullopt);
    }

    void withoutAPickerTheChoiceIsACancel() {
        const PlatformServices saved = platformServices();
        platformServices() = PlatformServices();
        FileManager manager;
        platformServices() = saved;
        manager.originPath = u"/before"_s;
        QList<Answer> answers;
        // The expected warning has to be announced before the call that logs it; QtTest fails the
        // test if it doesn't appear.
        QTest::ignoreMessage(QtWarningMsg, "No folder chooser is registered; the folder choice counts as cancelled");
        manager.selectOriginDirectory(this, QString(), [&](Answer path) { answers.append(path); });
        // Checked before the event loop runs again, so an answer given inside the call itself
        // would show up here.
        QCOMPARE(answers.size(), 0); // never answered before the caller goes on
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(manager.originPath, std::nullopt);
    }

    // Both halves share one flag: first the context object is destroyed before its answer arrives,
    // then the manager itself. Neither callback may run.
    void nothingArrivesWhenTheContextOrTheJobIsGone() {
        Job job(OperatingSystem::Linux);
        job.picker->setNextAnswer(u"/a"_s);
        auto context = std::make_unique<QObject>();
        bool called = false;
        job.manager.selectOriginDirectory(context.get(), QString(), [&](Answer) { called = true; });
        context.reset();

        auto picker = std::make_shared<ScriptedFolderPicker>();
        picker->setNextAnswer(u"/b"_s);
        auto manager = std::make_unique<FileManager>(picker, std::make_shared<FixedOsIdentity>(OperatingSystem::Linux));
        manager->selectDestinationDirectory(this, QString(), [&](Answer) { called = true; });
        manager.reset();

        // Answers come in order, so once a later call has run the earlier ones have had their turn.
        bool pumped = false;
        QTimer::singleShot(0, this, [&] { pumped = true; });
        QTRY_VERIFY(pumped);
        QVERIFY(!called);
        // With the context gone the answer is dropped entirely: the path isn't stored on the
        // manager either, although the manager still exists.
        QCOMPARE(job.manager.originPath, std::nullopt);
    }
};

// Starts the tests with a QCoreApplication, which provides the event loop the waits depend on
// without needing a display.
QTEST_GUILESS_MAIN(TestFolderChoice)
#include "test_folder_choice.moc"
