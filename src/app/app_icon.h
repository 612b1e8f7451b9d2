#pragma once

#include <QIcon>

// The application's icon (the picture of resources/plivra.svg), drawn in code so that the program needs no
// image plug-in at run time.
QIcon appIcon();
