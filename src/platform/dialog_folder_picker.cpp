#include "dialog_folder_picker.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

namespace {
QWidget* windowOf(QObject* context) {
    for (QObject* object = context; object; object = object->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget->window();
    }
    return nullptr;
}
} // namespace

void DialogFolderPicker::pickFolder(QObject* context, Answer answer) {
    auto* dialog = new QFileDialog(windowOf(context));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(QString());

    // One answer per dialog, whichever way it closes; none once the asker is gone.
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto reply = [answer = std::move(answer), answered, guard](std::optional<QString> path) {
        if (*answered)
            return;
        *answered = true;
        if (guard)
            answer(std::move(path));
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [reply](const QString& path) { reply(path); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [reply] { reply(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, context, [reply] { reply(std::nullopt); });
    dialog->open();
}
