#pragma once

#include "folder_picker.h"

#include <QList>
#include <QPointer>
#include <QTimer>

// A picker for tests: hands out the answers it was given, one per call, in order, after a turn of
// the event loop (as a real dialog would). With no answer left it behaves like a cancel.
class ScriptedFolderPicker final : public FolderPicker {
public:
    void setNextAnswer(std::optional<QString> answer) { m_answers.append(std::move(answer)); }
    int pickCount() const { return m_pickCount; }
    // The title of the latest call.
    const QString& lastTitle() const { return m_lastTitle; }

    void pickFolder(QObject* context, const QString& title, Answer answer) override {
        ++m_pickCount;
        m_lastTitle = title;
        std::optional<QString> next = m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
        QTimer::singleShot(0, context, [answer = std::move(answer), next] { answer(next); });
    }

private:
    QList<std::optional<QString>> m_answers;
    int m_pickCount = 0;
    QString m_lastTitle;
};
