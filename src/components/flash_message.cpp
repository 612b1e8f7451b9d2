#include "flash_message.h"

namespace {
MessageBarHost* hostOf(QWidget* context) {
    MessageBarHost* host = MessageBarHost::of(context);
    if (!host)
        qWarning("FlashMessage: the widget is not inside the interface; no message bar shown");
    return host;
}

void enqueue(QWidget* context, MessageBarHost::Kind kind, const QString& text) {
    if (MessageBarHost* host = hostOf(context))
        host->enqueue(kind, text);
}
} // namespace

void FlashMessage::showSnackBarError(QWidget* context, const QString& text) {
    enqueue(context, MessageBarHost::Kind::Error, text);
}

void FlashMessage::showSnackBarInfinite(QWidget* context, const QString& text) {
    enqueue(context, MessageBarHost::Kind::Busy, text);
}

void FlashMessage::showSnackBarPlain(QWidget* context, const QString& text) {
    enqueue(context, MessageBarHost::Kind::Plain, text);
}

void FlashMessage::closeSnackBar(QWidget* context) {
    if (MessageBarHost* host = hostOf(context))
        host->closeCurrent();
}
