#pragma once

#include "common/screen.h"

#include <memory>

class BigButton;
class BottomSheet;
class FileManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;
class QPushButton;

// Opens the "Preparing files" sheet over the screen that holds `context` and returns at once. Nothing closes
// it: it stays on that screen, beneath the screens pushed later. Returns the sheet (nullptr outside a screen).
BottomSheet* prepareModal(QWidget* context);

// The fourth step of the wizard: copy or move the selected files (on Android only copy) and, for a move,
// whether the origin folders it empties are deleted; under them the options of both, skipping the files already
// in the destination and checking every copy on the disk. Copy or Move writes the choice into the job, raises the
// preparing sheet and opens the moving screen 250 ms later.
class MyMove final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyMove)

public:
    explicit MyMove(std::shared_ptr<FileManager> fileManager, QWidget* parent = nullptr);
    ~MyMove() override;

    const std::shared_ptr<FileManager> fileManager;

    // A press of Copy or Move is waiting for the moving screen; later presses are ignored.
    bool isRunPending() const { return m_runPending; }

    // Between the choice and the moving screen, while the preparing sheet is on view.
    static constexpr int pauseBeforeRunMs = 250;
    // For tests: the pause of every press after this call, instead of pauseBeforeRunMs.
    static void setPauseBeforeRun(int milliseconds);

protected:
    void retranslate() override;

private:
    void onCopyPressed();
    void onMovePressed();
    void onDeleteEmptyFoldersToggled(bool checked);
    void onSkipIdenticalToggled(bool checked);
    void onSkipScopeChosen(int index);
    void startRun();
    void openPreview();
    void redraw();
    QWidget* makeRunOptions(QWidget* page);

    const bool m_android;
    bool m_runPending = false;
    BigButton* m_copyButton;
    BigButton* m_moveButton = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_deleteLabel = nullptr;
    QCheckBox* m_deleteBox = nullptr;
    QLabel* m_skipLabel;
    QCheckBox* m_skipBox;
    QComboBox* m_skipScope; // where a copy counts: its date folder, or anywhere
    QLabel* m_androidNotice = nullptr;
    QLabel* m_runOptionsHeading = nullptr;
    QVBoxLayout* m_skipIdenticalChoices = nullptr; // the box, then the choices that refine it
    QLabel* m_verifyLabel = nullptr;
    QCheckBox* m_verifyBox = nullptr;
    QPushButton* m_previewButton;
};
