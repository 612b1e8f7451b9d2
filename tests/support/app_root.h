#pragma once

// The application's interface as the widget tests start it: the program's look on the test's QApplication,
// and a RestartableRoot shown at the size the screens are laid out for.

#include "app/restartable_root.h"

#include <memory>

// How far a test waits for the window: until it is on screen, or also until it is active (for tests that
// type or depend on focus).
enum class RootWindow { Exposed, Active };

// Gives the test's QApplication the program's palette and style sheet, as the program does before its first
// window.
void applyTestTheme();

// Shows `root` at 1280 × 720 and waits as `wait` says. False when the window never got there.
[[nodiscard]] bool showRoot(RestartableRoot& root, RootWindow wait);

// A fresh interface shown as showRoot() shows it, or nullptr when its window never got there.
[[nodiscard]] std::unique_ptr<RestartableRoot> makeShownRoot(RootWindow wait);
