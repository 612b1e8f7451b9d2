#pragma once

#include <QString>

// The system's message for an error number, in the locale in effect. The one way the engine turns
// an errno into text: failures of placed files and of scans alike.
QString systemErrorMessage(int errorCode);
