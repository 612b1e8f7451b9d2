#include "common/theme.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    applyAppTheme(app);
    QLabel window(QStringLiteral("Plivra"));
    window.setWindowTitle(QStringLiteral("Plivra"));
    window.show();
    return app.exec();
}
