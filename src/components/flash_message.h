#pragma once

#include "common/message_bar_host.h"

#include <QString>

class QWidget;

// The interface's message bars, reached from any widget of it (`context`). Bars show one at a time in the
// order they were asked for; a bar asked for while another stands waits until that one has gone. A caller
// that wants its bar seen at once calls closeSnackBar() first.
class FlashMessage final {
public:
    FlashMessage() = delete;

    // A red bar at the bottom for 5 seconds: a white error icon, then the text in white, size 18, wrapping.
    static void showSnackBarError(QWidget* context, const QString& text);
    // A busy notice for long work, as large as the window and see-through, with a blue box in its centre
    // holding a white info icon and the text in white, size 24. Stands for 300 seconds unless closed earlier.
    static void showSnackBarInfinite(QWidget* context, const QString& text);
    // The toolkit's standard dark bar at the bottom with the text, for 4 seconds.
    static void showSnackBarPlain(QWidget* context, const QString& text);
    // Hides the bar shown now, if any.
    static void closeSnackBar(QWidget* context);

    // How long bars stand; tests shorten them.
    static void setDurations(const MessageBarHost::Durations& durations) { MessageBarHost::setDurations(durations); }
};
