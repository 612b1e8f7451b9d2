#pragma once

#include "common/screen.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The settings screen, pushed by the home screen's gear button: the language of the interface, the version
// the home screen held when it opened this screen, and a feedback form that sends free text to the backend.
//
// Choosing a language sets it in the interface's LocaleModel (in memory only); everything, this screen
// included, switches at once, and the typed feedback stays. Send checks the field only when pressed (empty is
// refused with a message under the field), then stores one row per press and, when the answer comes and the
// screen is still open, shows the result in a plain message bar. The text stays in the field.
class MySettings final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MySettings)

public:
    explicit MySettings(const QString& appVersion, QWidget* parent = nullptr);
    ~MySettings() override;

    QString appVersion() const { return m_appVersion; }
    // The feedback exactly as typed (line breaks as "\n").
    QString feedbackText() const;

protected:
    void retranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeLanguageSection();
    QWidget* makeVersionSection();
    QWidget* makeFeedbackSection();
    void chooseLanguage(int index);
    void send();
    void showValidationMessage(bool shown);
    void describeFeedbackField();
    void showResult(bool sent);

    QString m_appVersion;
    QLabel* m_languageHeading = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_versionHeading = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_feedbackHeading = nullptr;
    QPlainTextEdit* m_feedback = nullptr;
    QLabel* m_validation = nullptr;
    QPushButton* m_send = nullptr;
};
