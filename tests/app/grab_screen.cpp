// Saves a picture of the screen as the system draws it: grab_screen FILE.png [WxH+X+Y], the whole screen or
// the part of it at that X geometry (xwininfo's notation). Under wine it sees the desktop that wine draws into
// the X display, so a check can show what a program in that session looks like.

#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QRect area(0, 0, -1, -1);
    if (arguments.size() == 3) {
        const QRegularExpressionMatch geometry =
            QRegularExpression(u"^(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)$"_s).match(arguments.at(2));
        if (!geometry.hasMatch()) {
            qWarning("grab_screen: %s is no WxH+X+Y geometry", qUtf8Printable(arguments.at(2)));
            return 2;
        }
        area = QRect(geometry.captured(3).toInt(), geometry.captured(4).toInt(), geometry.captured(1).toInt(),
                     geometry.captured(2).toInt());
    } else if (arguments.size() != 2) {
        qWarning("usage: grab_screen FILE.png [WxH+X+Y]");
        return 2;
    }
    // The geometry is in the display's pixels; the grab takes the screen's own (device-independent) ones.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap whole = screen ? screen->grabWindow(0) : QPixmap();
    const QPixmap picture = area.width() < 0 ? whole : whole.copy(area);
    if (picture.isNull() || !picture.save(arguments.at(1))) {
        qWarning("grab_screen: could not take or write %s", qUtf8Printable(arguments.at(1)));
        return 1;
    }
    return 0;
}
