#pragma once

#include "message_bar_host.h"

class QWidget;

// The widgets of the message bars (see MessageBarHost::Kind), with their look.
QWidget* makeMessageBar(MessageBarHost::Kind kind, const QString& text, QWidget* parent);
