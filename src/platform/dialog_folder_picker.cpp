#include "dialog_folder_picker.h"

#include "context_window.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QWindow>

void DialogFolderPicker::pickFolder(QObject* context, const QString& title, Answer answer) {
    // A window of its own rather than a child of the interface: style sheets reach every widget under the
    // one they are set on, dialogs included, and the chooser keeps the platform's look. It is attached to
    // the asker's window all the same, and blocks it while open.
    auto* dialog = new QFileDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (QWidget* window = windowOfContext(context); window && window->windowHandle()) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(window->windowHandle());
    }
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowTitle(title);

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
    // The path as the system writes it: "C:\\Users\\..." on Windows, where Qt hands it over with "/".
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [reply](const QString& path) { reply(QDir::toNativeSeparators(path)); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [reply] { reply(std::nullopt); });
    QObject::connect(dialog, &QObject::destroyed, context, [reply] { reply(std::nullopt); });
    // A chooser left open by a screen that went away would choose for nobody.
    QObject::connect(context, &QObject::destroyed, dialog, &QWidget::close);
    dialog->open();
}
