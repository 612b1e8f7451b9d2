#pragma once

#include "app/restartable_root.h"

#include <QTest>

// Shows `root` at the window size the screens are laid out for and waits until it is on screen, and
// also active when `activate` is set (for tests that type or depend on focus).
[[nodiscard]] inline bool showRoot(RestartableRoot& root, bool activate) {
    root.resize(1280, 720);
    root.show();
    if (!activate)
        return QTest::qWaitForWindowExposed(&root);
    root.activateWindow();
    return QTest::qWaitForWindowActive(&root);
}
