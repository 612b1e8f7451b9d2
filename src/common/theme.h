#pragma once

class QApplication;

// The one visual theme of the application.
void applyAppTheme(QApplication& app);
