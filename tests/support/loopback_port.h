#pragma once

#include <QUrl>

// An http address on the loopback interface where nothing listens: a port the system just handed out and that
// was closed again at once. Invalid when no port could be had.
QUrl closedLoopbackEndpoint();
