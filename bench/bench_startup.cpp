// bench_startup: starts the application's root offscreen, as the program does, and exits right after the
// first frame of the home screen has been painted, so that the time to a usable window can be measured.

#include "app/restartable_root.h"
#include "build_settings.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"
#include "common/theme.h"
#include "supabase.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QUrl>

namespace {
// Ends the application once the widget it watches has been painted.
class FirstPaint final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // After the paint has been handed to the window.
            QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plivra"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));
    applyAppTheme(app);
    initializeSupabase(QUrl(QString::fromLatin1(BuildSettings::supabaseUrl)),
                       QString::fromLatin1(BuildSettings::supabaseAnonKey));

    RestartableRoot root;
    Screen* home = root.app()->navigator()->topScreen();
    FirstPaint firstPaint;
    home->installEventFilter(&firstPaint);
    root.show();
    return QApplication::exec();
}
