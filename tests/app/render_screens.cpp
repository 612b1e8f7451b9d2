// Drives the real interface offscreen at 1280 × 720 and saves one picture per screen and language:
// DIR/<screen>-<language>.png. Each screen is reached the way a user reaches it, by clicks from a fresh
// home screen, after the language was forced through the LocaleModel.
//
// To add a screen, add a row to screens() below: its name, a function that brings a fresh interface
// to that screen (clicks through findChild + QTest::mouseClick, a ScriptedFolderPicker answering with
// folders of the scenario's temporary directory, waits with waitFor()) and, for a picture of the keyboard
// focus, the object name of the control that holds it.

#include "app_root.h"
#include "common/message_bar_host.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"
#include "manager/file_manager.h"
#include "manager/run/organize_run.h"
#include "manager/run/run_preview.h"
#include "model/locale_model.h"
#include "platform_services.h"
#include "postgrest_server.h"
#include "screens/files_table_list.h"
#include "screens/home.h"
#include "screens/move.h"
#include "screens/moving.h"
#include "screens/preview.h"
#include "screens/select_folders.h"
#include "screens/select_organization.h"
#include "screens/update_dialog.h"
#include "screens/version_check.h"
#include "scripted_folder_picker.h"
#include "supabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// What a scenario may use on its way to its screen.
struct Scenario {
    RestartableRoot& root;
    QTemporaryDir& scratch;       // empty folder for trees the scenario makes
    ScriptedFolderPicker& picker; // answers the folder chooser
};

using Reach = std::function<bool(Scenario&)>;

struct ScreenEntry {
    QString name;
    Reach reach;
    QString focused = {}; // the control of the top screen that takes the keyboard focus, if any
};

Screen* topScreen(Scenario& scenario) {
    return scenario.root.app()->navigator()->topScreen();
}

// Waits until `condition` holds, at most five seconds.
[[maybe_unused]] bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 5000)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Clicks the button named `objectName` of the top screen.
[[maybe_unused]] bool click(Scenario& scenario, const QString& objectName) {
    auto* button = topScreen(scenario)->findChild<QAbstractButton*>(objectName);
    if (!button || !button->isVisible() || !button->isEnabled()) {
        qWarning("render_screens: no visible, enabled button \"%s\" on screen \"%s\"", qUtf8Printable(objectName),
                 qUtf8Printable(topScreen(scenario)->objectName()));
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Clicks `objectName` and waits for the screen named `next` to be on top.
[[maybe_unused]] bool clickTo(Scenario& scenario, const QString& objectName, const QString& next) {
    return click(scenario, objectName) && waitFor([&] { return topScreen(scenario)->objectName() == next; });
}

// Makes a file of `size` bytes at `path`, with its folders.
bool writeSample(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size, 'x')) == size;
}

// From home to the select-folders screen with both folders chosen: an origin of sample photos, videos and
// documents (a group of 12 pictures, a long name, an upper-case extension) and an empty destination
// (`destinationName` under the scratch folder).
bool chooseFoldersWith(Scenario& scenario, const QString& destinationName) {
    const QString origin = scenario.scratch.filePath(u"Photos"_s);
    bool written = true;
    for (int i = 1; i <= 12; ++i)
        written =
            writeSample(origin + u"/2024/IMG_%1.jpg"_s.arg(i, 4, 10, QLatin1Char('0')), 180000 + i * 3000) && written;
    written = writeSample(origin + u"/Camera/DSC_0042.JPG"_s, 2400000) && written;
    written =
        writeSample(origin + u"/Videos/birthday party in the garden with the whole family.mp4"_s, 52000000) && written;
    written = writeSample(origin + u"/Documents/Invoice 2024-03 electricity and water for the flat in town (copy "
                                   "sent to the bank for the yearly statement).pdf"_s,
                          84000) &&
              written;
    written = writeSample(origin + u"/Documents/notes.txt"_s, 900) && written;
    written = writeSample(origin + u"/Documents/budget.txt"_s, 1500) && written;
    const QString destination = scenario.scratch.filePath(destinationName);
    if (!written || !QDir().mkpath(destination) || !clickTo(scenario, u"nextStepButton"_s, u"selectFolders"_s))
        return false;
    auto* screen = qobject_cast<MySelectFolders*>(topScreen(scenario));
    MessageBarHost* bars = scenario.root.app()->messageBarHost();
    // As the system's folder dialog gives them: with "\" on Windows.
    scenario.picker.setNextAnswer(QDir::toNativeSeparators(origin));
    if (!click(scenario, u"originButton"_s) ||
        !waitFor([&] { return screen->chosenOrigin() && !bars->isShowingBar(); }))
        return false;
    scenario.picker.setNextAnswer(QDir::toNativeSeparators(destination));
    return click(scenario, u"destinationButton"_s) && waitFor([&] { return screen->canContinue(); });
}

bool chooseFolders(Scenario& scenario) {
    return chooseFoldersWith(scenario, u"Sorted"_s);
}

// A destination of 302 characters, as deep folders of long names.
bool chooseFoldersLongPath(Scenario& scenario) {
    QString name = u"Sorted"_s;
    const int base = static_cast<int>(scenario.scratch.path().size()) + 1;
    while (base + name.size() < 302)
        name += u"/an archive of family pictures sorted by date"_s;
    name.truncate(302 - base);
    return chooseFoldersWith(scenario, name);
}

bool reachSelectOrganizationLongPath(Scenario& scenario) {
    return chooseFoldersLongPath(scenario) && clickTo(scenario, u"nextStepButton"_s, u"selectFiles"_s) &&
           clickTo(scenario, u"nextStepButton"_s, u"selectOrganization"_s);
}

bool reachSelectFiles(Scenario& scenario) {
    return chooseFolders(scenario) && clickTo(scenario, u"nextStepButton"_s, u"selectFiles"_s);
}

// The select-files screen scrolled to its last tables.
bool reachSelectFilesEnd(Scenario& scenario) {
    if (!reachSelectFiles(scenario))
        return false;
    auto* list = topScreen(scenario)->findChild<FilesTableList*>();
    QTest::qWait(100); // the page takes its final size first
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    return true;
}

bool reachSelectOrganization(Scenario& scenario) {
    return reachSelectFiles(scenario) && clickTo(scenario, u"nextStepButton"_s, u"selectOrganization"_s);
}

bool reachMove(Scenario& scenario) {
    return reachSelectOrganization(scenario) && clickTo(scenario, u"nextStepButton"_s, u"move"_s);
}

// The capture-date box ticked, with the choices for files that have no capture date open under it.
bool reachSelectOrganizationByCaptureDate(Scenario& scenario, const QString& undatedChoice) {
    if (!reachSelectOrganization(scenario) || !click(scenario, u"captureDateCheckBox"_s) ||
        !click(scenario, undatedChoice))
        return false;
    // With the counts by date source, once the files are read.
    auto* screen = qobject_cast<MySelectOrganization*>(topScreen(scenario));
    return screen && waitFor([screen] { return screen->dateSourceCounts().has_value(); });
}

// The loopback backend of the pictures: no version is published unless a scenario publishes one.
PostgrestServer& backend() {
    static PostgrestServer* server = [] {
        auto* made = new PostgrestServer(QCoreApplication::instance());
        initializeSupabase(made->endpoint(), PostgrestServer::defaultKey());
        return made;
    }();
    return *server;
}

// Restarts the interface as the application starts it, with its metadata and a backend, in the language
// chosen before; the new home screen reads the version and runs its update check.
bool startWithBackend(Scenario& scenario) {
    backend();
    platformServices().appMetadata = std::make_shared<BuildAppMetadata>();
    const QString language = scenario.root.app()->languageCode();
    restartFromRoot(scenario.root.app());
    scenario.root.app()->localeModel().set(QLocale(language));
    auto* home = qobject_cast<MyHome*>(topScreen(scenario));
    return home && waitFor([home] { return !home->appVersion().isEmpty(); }) &&
           waitFor([] { return supabase()->pendingRequests() == 0; });
}

bool reachSettings(Scenario& scenario) {
    return startWithBackend(scenario) && clickTo(scenario, u"settingsButton"_s, u"settings"_s);
}

// The update dialog over the home screen: the backend publishes another version for this system.
bool reachUpdateDialog(Scenario& scenario) {
    const UpdateTarget target = updateTargetFor(currentOsIdentity());
    backend().publishVersion(target.platformKey, u"9.9.9"_s);
    const bool reached = startWithBackend(scenario) && waitFor([&scenario] {
                             auto* dialog = scenario.root.app()->findChild<UpdateDialog*>();
                             return dialog && dialog->isVisible();
                         });
    backend().withdrawVersion(target.platformKey);
    return reached;
}

// The run, caught at the start of its ninth file: the worker waits there for two seconds, long enough for
// the picture, short enough for the window's end, which waits for the file in flight.
bool reachMoving(Scenario& scenario) {
    if (!reachMove(scenario))
        return false;
    MyMoving::setFileStartedHook([](qsizetype processed) {
        if (processed == 9)
            QThread::sleep(2);
    });
    const bool reached = click(scenario, u"copyButton"_s) && waitFor([&] {
                             auto* counter = topScreen(scenario)->findChild<QLabel*>(u"movingCounter"_s);
                             return counter && counter->text().startsWith(u"9/"_s);
                         });
    MyMoving::setFileStartedHook({});
    return reached;
}

// The run stopped with its Stop button at its ninth file: the summary counts the files never reached.
bool reachCompleteStopped(Scenario& scenario) {
    if (!reachMove(scenario))
        return false;
    MyMoving::setFileStartedHook([](qsizetype processed) {
        if (processed == 9)
            QThread::msleep(500);
    });
    const bool reached = click(scenario, u"copyButton"_s) && waitFor([&] {
                             auto* counter = topScreen(scenario)->findChild<QLabel*>(u"movingCounter"_s);
                             return counter && counter->text().startsWith(u"9/"_s);
                         }) &&
                         clickTo(scenario, u"movingStopButton"_s, u"complete"_s);
    MyMoving::setFileStartedHook({});
    return reached;
}

bool reachComplete(Scenario& scenario) {
    return reachMove(scenario) && clickTo(scenario, u"copyButton"_s, u"complete"_s);
}

// Two files of the catalogue are gone by the time of the run: they fail.
bool reachCompleteWithErrors(Scenario& scenario) {
    const QString origin = scenario.scratch.filePath(u"Photos"_s);
    return reachMove(scenario) && QFile::remove(origin + u"/2024/IMG_0003.jpg"_s) &&
           QFile::remove(origin + u"/Documents/notes.txt"_s) && clickTo(scenario, u"copyButton"_s, u"complete"_s);
}

// A run by capture dates that leaves the files without one where they are: the summary counts them.
bool reachCompleteByCaptureDate(Scenario& scenario) {
    return reachSelectOrganizationByCaptureDate(scenario, u"undatedSkipButton"_s) &&
           clickTo(scenario, u"nextStepButton"_s, u"move"_s) && clickTo(scenario, u"copyButton"_s, u"complete"_s);
}

// The preview of a copy by capture dates, once its plan is on view.
bool reachPreview(Scenario& scenario) {
    return reachSelectOrganizationByCaptureDate(scenario, u"undatedByFileTimesButton"_s) &&
           clickTo(scenario, u"nextStepButton"_s, u"move"_s) && clickTo(scenario, u"previewButton"_s, u"preview"_s) &&
           waitFor([&scenario] { return qobject_cast<MyPreview*>(topScreen(scenario))->preview() != nullptr; });
}

#ifndef Q_OS_WIN
// The preview of a copy that looks for copies anywhere in the destination, one folder of which cannot
// be listed: the red line under the counts.
bool reachPreviewUnlistedFolder(Scenario& scenario) {
    if (!reachMove(scenario) || !click(scenario, u"skipIdenticalBox"_s))
        return false;
    auto* move = qobject_cast<MyMove*>(topScreen(scenario));
    auto* scope = move->findChild<QComboBox*>(u"skipIdenticalScope"_s);
    if (!scope)
        return false;
    QTest::keyClick(scope, Qt::Key_Down); // "anywhere in the destination", as a user picks it
    const QByteArray locked = QFile::encodeName(scenario.scratch.filePath(u"Sorted/Trips/Rome"_s));
    if (!move->fileManager->skipIdenticalAnywhere || !QDir().mkpath(QFile::decodeName(locked)) ||
        ::chmod(locked.constData(), 0) != 0)
        return false;
    // Root lists every folder: while the plan is worked out the program acts as the unprivileged user,
    // every thread of it (the C library changes them all), to whom the folder is shut.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && (::chmod(QFile::encodeName(scenario.scratch.path()).constData(), 0755) != 0 || ::seteuid(65534) != 0))
        return false;
    const bool reached = clickTo(scenario, u"previewButton"_s, u"preview"_s) && waitFor([&scenario] {
                             return qobject_cast<MyPreview*>(topScreen(scenario))->preview() != nullptr;
                         });
    if (asRoot && ::seteuid(0) != 0)
        return false;
    ::chmod(locked.constData(), 0755);
    return reached && qobject_cast<MyPreview*>(topScreen(scenario))->preview()->unlistedFolder();
}
#endif

bool reachErrorFiles(Scenario& scenario) {
    return reachCompleteWithErrors(scenario) && clickTo(scenario, u"showErrorFilesButton"_s, u"errorFiles"_s);
}

// Five files of the catalogue have their copy in the destination already, and the run skips them.
bool reachCompleteAlreadyThere(Scenario& scenario) {
    if (!reachMove(scenario))
        return false;
    auto* move = qobject_cast<MyMove*>(topScreen(scenario));
    const QList<Placement> plan = planSelectedFiles(*move->fileManager);
    for (qsizetype i = 0; i < 5 && i < plan.size(); ++i) {
        if (!QDir().mkpath(QFileInfo(plan[i].target).path()) || !QFile::copy(plan[i].source, plan[i].target))
            return false;
    }
    return click(scenario, u"skipIdenticalBox"_s) && clickTo(scenario, u"copyButton"_s, u"complete"_s);
}

bool reachAlreadyInDestination(Scenario& scenario) {
    return reachCompleteAlreadyThere(scenario) &&
           clickTo(scenario, u"showAlreadyInDestinationButton"_s, u"alreadyInDestination"_s);
}

// The run undone from the summary; with `changeCopies`, two copies changed since, which undo keeps.
bool reachCompleteUndone(Scenario& scenario, bool changeCopies) {
    if (!reachComplete(scenario))
        return false;
    if (changeCopies) {
        const QList<QString> changed{u"IMG_0001.jpg"_s, u"IMG_0002.jpg"_s};
        QDirIterator files(scenario.scratch.filePath(u"Sorted"_s), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (changed.contains(QFileInfo(path).fileName()) && !writeSample(path, 1000))
                return false;
        }
    }
    auto* status = topScreen(scenario)->findChild<QLabel*>(u"undoStatusLabel"_s);
    return status && click(scenario, u"undoRunButton"_s) &&
           waitFor([&] { return !topScreen(scenario)->findChild<QWidget*>(u"undoRunButton"_s)->isVisible(); });
}

QList<ScreenEntry> screens() {
    QList<ScreenEntry> all{
        {u"home"_s, [](Scenario&) { return true; }},
        {u"select-folders"_s, chooseFolders},
        {u"select-files"_s, reachSelectFiles},
        {u"select-files-end"_s, reachSelectFilesEnd},
        {u"select-organization"_s, reachSelectOrganization},
        {u"move"_s, reachMove},
        {u"moving"_s, reachMoving},
        {u"complete"_s, reachComplete},
        {u"complete-errors"_s, reachCompleteWithErrors},
        {u"complete-stopped"_s, reachCompleteStopped},
        {u"complete-capture-date"_s, reachCompleteByCaptureDate},
        {u"select-organization-capture-date"_s,
         [](Scenario& scenario) { return reachSelectOrganizationByCaptureDate(scenario, u"undatedFolderButton"_s); }},
        {u"error-files"_s, reachErrorFiles},
        {u"complete-already-there"_s, reachCompleteAlreadyThere},
        {u"already-in-destination"_s, reachAlreadyInDestination},
        {u"without-capture-date"_s,
         [](Scenario& scenario) {
             return reachCompleteByCaptureDate(scenario) &&
                    clickTo(scenario, u"showSkippedUndatedButton"_s, u"withoutCaptureDate"_s);
         }},
        {u"complete-undone"_s, [](Scenario& scenario) { return reachCompleteUndone(scenario, false); }},
        {u"complete-undo-kept"_s, [](Scenario& scenario) { return reachCompleteUndone(scenario, true); }},
        {u"not-undone"_s,
         [](Scenario& scenario) {
             return reachCompleteUndone(scenario, true) && clickTo(scenario, u"showNotUndoneButton"_s, u"notUndone"_s);
         }},
        {u"preview"_s, reachPreview},
        {u"settings"_s, reachSettings},
        {u"update-dialog"_s, reachUpdateDialog},
        // The keyboard focus, as a keyboard user sees it.
        {u"home-focused"_s, [](Scenario&) { return true; }, u"nextStepButton"_s},
        {u"select-folders-focused"_s, chooseFolders, u"nextStepButton"_s},
        {u"select-files-focused"_s, reachSelectFiles, u"filesTable"_s},
        {u"select-organization-focused"_s, reachSelectOrganization, u"nextStepButton"_s},
        {u"move-focused"_s, reachMove, u"copyButton"_s},
        {u"move-box-focused"_s, reachMove, u"deleteEmptyFoldersBox"_s},
        {u"move-verify-focused"_s, reachMove, u"verifyCopiesBox"_s},
        {u"complete-undo-focused"_s, reachComplete, u"undoRunButton"_s},
        {u"settings-focused"_s, reachSettings, u"backButton"_s},
        // A destination of 302 characters.
        {u"select-folders-long-path"_s, chooseFoldersLongPath},
        {u"select-organization-long-path"_s, reachSelectOrganizationLongPath},
    };
#ifndef Q_OS_WIN
    all.append({u"preview-unlisted-folder"_s, reachPreviewUnlistedFolder});
#endif
    return all;
}

bool render(const ScreenEntry& entry, const QString& language, const QDir& out) {
    QTemporaryDir scratch;
    auto picker = std::make_shared<ScriptedFolderPicker>();
    platformServices().folderPicker = picker;

    RestartableRoot root;
    if (!showRoot(root, RootWindow::Exposed))
        return false;
    root.app()->localeModel().set(QLocale(language));
    Scenario scenario{root, scratch, *picker};
    if (!entry.reach(scenario)) {
        qWarning("render_screens: could not reach \"%s\" in %s", qUtf8Printable(entry.name), qUtf8Printable(language));
        return false;
    }
    if (!entry.focused.isEmpty()) {
        root.activateWindow();
        auto* control = topScreen(scenario)->findChild<QWidget*>(entry.focused);
        if (!QTest::qWaitForWindowActive(&root) || !control) {
            qWarning("render_screens: cannot focus \"%s\" for \"%s\"", qUtf8Printable(entry.focused),
                     qUtf8Printable(entry.name));
            return false;
        }
        control->setFocus(Qt::TabFocusReason);
    }
    // No hover marks in the picture: the pointer rests in a corner of the window.
    QTest::mouseMove(&root, QPoint(root.width() - 2, root.height() - 2));
    QTest::qWait(400); // let slides and fades end
    const QString file = out.filePath(u"%1-%2.png"_s.arg(entry.name, language));
    // Dialogs are windows of their own: drawn over the picture where they stand on the window.
    QPixmap picture = root.grab();
    {
        QPainter painter(&picture);
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window != &root && window->isVisible() && MyApp::of(window) == root.app())
                painter.drawPixmap(window->mapToGlobal(QPoint(0, 0)) - root.mapToGlobal(QPoint(0, 0)), window->grab());
        }
    }
    if (!picture.save(file)) {
        qWarning("render_screens: could not write %s", qUtf8Printable(file));
        return false;
    }
    qInfo("%s", qUtf8Printable(file));
    return true;
}
} // namespace

int main(int argc, char* argv[]) {
#ifndef Q_OS_WIN
    // Qt for Windows has no offscreen platform: there the windows are drawn on the desktop (wine's, in a
    // virtual X display, for scripts/windows-app-check) and grabbed as here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication app(argc, argv);
    applyTestTheme();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        qWarning("usage: render_screens DIR [SCREEN...]");
        return 2;
    }
    // Named screens only, when some are named: a change to one screen need not render them all.
    const QStringList only = arguments.mid(2);
    const QDir out(arguments.at(1));
    if (!QDir().mkpath(out.path())) {
        qWarning("render_screens: cannot make %s", qUtf8Printable(out.path()));
        return 1;
    }
    bool allRendered = true;
    for (const ScreenEntry& entry : screens()) {
        if (!only.isEmpty() && !only.contains(entry.name))
            continue;
        for (const QString& language : {u"en"_s, u"es"_s, u"ca"_s})
            allRendered = render(entry, language, out) && allRendered;
    }
    return allRendered ? 0 : 1;
}
