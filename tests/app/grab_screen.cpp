// Saves a picture of the whole screen as the system draws it: grab_screen FILE.png. Under wine it sees the
// desktop that wine draws into the X display, so a check can show what a program in that session looks like.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        qWarning("usage: grab_screen FILE.png");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    if (picture.isNull() || !picture.save(arguments.at(1))) {
        qWarning("grab_screen: could not take or write %s", qUtf8Printable(arguments.at(1)));
        return 1;
    }
    return 0;
}
