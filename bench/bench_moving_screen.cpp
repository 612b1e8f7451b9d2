// bench_moving_screen ORIGIN DESTINATION
//
// Copies every file of ORIGIN into the date folders of DESTINATION through the real moving screen, in a
// real window offscreen, and exits once the complete screen is on view: 0 when every file was placed, 1
// when some failed, 2 on bad use. Its time compares with `plivra-cli organize ORIGIN DESTINATION` on the
// same files. The fixed half-second pause before the summary is left out, so the time is the run's and
// the screen's alone.

#include "app/restartable_root.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/theme.h"
#include "manager/file_manager.h"
#include "manager/scan/folder_scan.h"
#include "screens/complete.h"
#include "screens/moving.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>
#include <variant>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As plivra-cli does: without TZ the C library checks /etc/localtime again at every local-time conversion,
    // two system calls per file of the scan below (which stands in for the select-folders screen's scan). The
    // run itself converts no times, so this keeps the comparison about the run.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: bench_moving_screen ORIGIN DESTINATION\n");
        return 2;
    }
    applyAppTheme(app);
    const QString origin = QDir(arguments.at(1)).absolutePath();
    const QString destination = QDir(arguments.at(2)).absolutePath();

    auto job = std::make_shared<FileManager>();
    ScanResult scan = scanFolder(origin);
    if (const auto* error = std::get_if<ScanError>(&scan)) {
        std::fprintf(stderr, "bench_moving_screen: %s\n", qUtf8Printable(error->message));
        return 2;
    }
    job->originPath = origin;
    job->destinationPath = destination;
    job->validDestination = true;
    job->filesByExtension = std::get<FilesByExtension>(std::move(scan));
    job->moveOption = MoveOption::copy;

    RestartableRoot root;
    root.resize(1280, 720);
    root.show();
    Navigator* navigator = root.app()->navigator();
    int exitCode = 1;
    QObject::connect(navigator, &Navigator::topScreenChanged, &app, [&exitCode](Screen* top) {
        if (auto* complete = qobject_cast<MyComplete*>(top)) {
            if (complete->hasErrors())
                std::fprintf(stderr, "bench_moving_screen: %lld of %lld files failed\n",
                             static_cast<long long>(complete->numberFailed()), static_cast<long long>(complete->total));
            exitCode = complete->hasErrors() ? 1 : 0;
            QApplication::exit(exitCode);
        }
    });
    MyMoving::setPauseBeforeSummary(0);
    navigator->push(new MyMoving(job));
    QApplication::exec();
    return exitCode;
}
