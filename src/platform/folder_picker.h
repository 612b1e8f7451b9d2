#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Opens the system's folder chooser. The answer arrives later, on the calling thread: the chosen
// folder's path exactly as the dialog gives it, or nullopt when the user cancelled. A chooser that
// fails to open reports that as a cancel and says why on the diagnostic output.
class FolderPicker {
public:
    using Answer = std::function<void(std::optional<QString>)>;

    virtual ~FolderPicker() = default;

    // `title` names the task (the text of the control that asked) and titles the chooser. `context` guards
    // the answer: when it is destroyed before the user chooses, `answer` is not called.
    virtual void pickFolder(QObject* context, const QString& title, Answer answer) = 0;
};
