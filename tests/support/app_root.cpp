#include "app_root.h"

#include "common/theme.h"

#include <QApplication>
#include <QTest>

void applyTestTheme() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyAppTheme(*app);
}

bool showRoot(RestartableRoot& root, RootWindow wait) {
    root.resize(1280, 720);
    root.show();
    if (wait == RootWindow::Exposed)
        return QTest::qWaitForWindowExposed(&root);
    root.activateWindow();
    return QTest::qWaitForWindowActive(&root);
}

std::unique_ptr<RestartableRoot> makeShownRoot(RootWindow wait) {
    auto root = std::make_unique<RestartableRoot>();
    if (!showRoot(*root, wait))
        return nullptr;
    return root;
}
