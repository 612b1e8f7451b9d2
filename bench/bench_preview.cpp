// bench_preview ORIGIN DESTINATION [--no-scroll]
//
// Opens the preview of a copy of every file of ORIGIN into DESTINATION through the real move-option
// screen, in a real window offscreen, and exits once the plan is on view and its list has been
// scrolled from the first file to the last, a page at a time, each page painted (not with
// --no-scroll): 0 when the preview was shown, 1 when it was not, 2 on bad use. Prints the time until the plan was on
// view, the time of the scroll and the peak memory. Its time compares with `plivra-cli organize ORIGIN DESTINATION
// --dry-run`, which works out the same plan and prints it.

#include "app/restartable_root.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/theme.h"
#include "manager/file_manager.h"
#include "manager/scan/folder_scan.h"
#include "screens/move.h"
#include "screens/preview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <variant>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const bool scroll = arguments.size() == 3;
    if (arguments.size() != 3 && (arguments.size() != 4 || arguments.at(3) != QStringLiteral("--no-scroll"))) {
        std::fprintf(stderr, "usage: bench_preview ORIGIN DESTINATION [--no-scroll]\n");
        return 2;
    }
    applyAppTheme(app);
    auto job = std::make_shared<FileManager>();
    ScanResult scan = scanFolder(QDir(arguments.at(1)).absolutePath());
    if (const auto* error = std::get_if<ScanError>(&scan)) {
        std::fprintf(stderr, "bench_preview: %s\n", qUtf8Printable(error->message));
        return 2;
    }
    job->originPath = QDir(arguments.at(1)).absolutePath();
    job->destinationPath = QDir(arguments.at(2)).absolutePath();
    job->validDestination = true;
    job->filesByExtension = std::get<FilesByExtension>(std::move(scan));

    RestartableRoot root;
    root.resize(1280, 720);
    root.show();
    Navigator* navigator = root.app()->navigator();
    auto* move = new MyMove(job);
    navigator->push(move);
    QElapsedTimer clock;
    int exitCode = 1;
    QObject::connect(navigator, &Navigator::topScreenChanged, &app, [&](Screen* top) {
        auto* preview = qobject_cast<MyPreview*>(top);
        if (!preview)
            return;
        QObject::connect(preview, &MyPreview::previewShown, &app, [&, preview] {
            auto* list = preview->findChild<QTableView*>(QStringLiteral("previewList"));
            list->repaint();
            const qint64 shown = clock.elapsed();
            // A page at a time from the top to the bottom, each painted before the next.
            QElapsedTimer scrolling;
            scrolling.start();
            QScrollBar* bar = list->verticalScrollBar();
            int pages = 0;
            for (int value = 0; scroll && value < bar->maximum(); value += bar->pageStep(), ++pages) {
                bar->setValue(value);
                list->viewport()->repaint();
            }
            bar->setValue(bar->maximum());
            list->viewport()->repaint();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("files %d, shown after %.3f s, %d pages scrolled in %.3f s (%.2f ms a page), peak %.1f MiB\n",
                        list->model()->rowCount(), double(shown) / 1000, pages, double(scrolling.elapsed()) / 1000,
                        pages ? double(scrolling.elapsed()) / pages : 0.0, double(usage.ru_maxrss) / 1024);
            exitCode = 0;
            QApplication::exit(0);
        });
    });
    QTimer::singleShot(0, &app, [&] {
        clock.start();
        move->findChild<QPushButton*>(QStringLiteral("previewButton"))->click();
    });
    QApplication::exec();
    return exitCode;
}
