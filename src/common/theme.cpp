#include "theme.h"

#include <QApplication>

void applyAppTheme(QApplication&) {}
