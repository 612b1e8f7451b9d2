#pragma once

#include "common/screen.h"
#include "manager/run/organize_run.h"
#include "manager/run/transfer_rate.h"

#include <QElapsedTimer>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class ElidedLabel;
class FileManager;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The screen of the run: starts copying or moving the job's selected files the moment it is created, shows
// the run's progress (files, bytes, the rate and the time left, told to screen readers at a calm rate) and, half a
// second after the run has ended, pushes the complete screen with its result. It cannot be left by going back. Its Stop
// button ends the run after the file in hand (a large file's copy stops between blocks) and the complete screen then
// tells what was placed, what failed and how many files were never reached. Closing the window during the run asks
// first; a confirmed close lets the file in flight finish, places no further file and closes the window once the run
// has ended.
class MyMoving final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyMoving)

public:
    enum class StopAnswer { stop, keepGoing };

    explicit MyMoving(std::shared_ptr<FileManager> fileManager, QWidget* parent = nullptr);
    ~MyMoving() override;

    bool acceptsBackRequest() const override { return false; }
    bool handleWindowCloseRequest() override;

    // The run progress as the screen shows it now.
    const RunProgress& progress() const { return m_progress; }
    bool isRunFinished() const { return m_runFinished; }
    // The question asked when the window is closed during the run, while it is open; else nullptr.
    QMessageBox* stopQuestion() const;

    // The organizing job of the pass, shared with every wizard screen.
    std::shared_ptr<FileManager> fileManager;

    // Between the end of the run and the complete screen.
    static constexpr int pauseBeforeSummaryMs = 500;
    // The shortest time between two progress announcements to screen readers; the end is always told.
    static constexpr qint64 announcementIntervalMs = 10000;

    // For tools that time the run: the pause before the complete screen, instead of pauseBeforeSummaryMs.
    static void setPauseBeforeSummary(int milliseconds);
    // For tests: the next stop question is answered with `answer` at once, without being shown.
    static void setNextStopAnswer(std::optional<StopAnswer> answer);
    // For tests and tools: called on the run's worker thread as each file starts, with its 1-based number,
    // in every run started after this call (OrganizeRun::setFileStartedHook). An empty function for none.
    static void setFileStartedHook(std::function<void(qsizetype processed)> hook);

protected:
    void retranslate() override;

private:
    void showProgress(const RunProgress& progress);
    void runFinished(const RunResult& result);
    void askToStop();
    void stopRun();
    void answerStopQuestion(StopAnswer answer);
    void redraw();
    void announce();

    OrganizeRun* m_run;
    RunProgress m_progress;
    TransferRate m_rate;
    QElapsedTimer m_clock; // since the screen was made: the moments of the rate
    qint64 m_lastAnnouncementMs = 0;
    bool m_runFinished = false;
    // A confirmed close: the window closes as soon as the run has ended.
    bool m_closeWhenFinished = false;
    QPointer<QMessageBox> m_stopQuestion;

    QLabel* m_icon;
    QLabel* m_progressLine;
    QLabel* m_counter;
    QLabel* m_transfer; // bytes, rate and time left; to a screen reader, an alert with the whole progress
    ElidedLabel* m_currentPath;
    QProgressBar* m_bar;
    QPushButton* m_stopButton;
    bool m_stopPressed = false;
};
