#pragma once

#include "common/screen.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BigButton;
class FileManager;
class QPushButton;
class WrappedText;
struct ScanError;

// The first step of the wizard: the origin folder (scanned right after it is chosen) and the destination
// folder. It makes the organizing job of the pass; Continue, enabled once both folders are chosen and the
// origin's scan found files, hands that job to the select-files screen.
class MySelectFolders final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MySelectFolders)

public:
    explicit MySelectFolders(QWidget* parent = nullptr);
    ~MySelectFolders() override;

    // The organizing job of this pass, shared with every later screen.
    const std::shared_ptr<FileManager> fileManager;

    // The last answer of the origin and of the destination choice.
    const std::optional<QString>& chosenOrigin() const { return m_chosenOrigin; }
    const std::optional<QString>& chosenDestination() const { return m_chosenDestination; }
    // Continue is enabled exactly while this holds.
    bool canContinue() const { return m_canContinue; }
    // The storage permission is granted or not needed (always true but on Android).
    bool permissionReady() const { return m_permissionReady; }

    // Between putting the busy notice on screen and starting the scan of a chosen origin.
    static constexpr int pauseBeforeScanMs = 250;
    // For tests: the pause of every origin choice after this call, instead of pauseBeforeScanMs.
    static void setPauseBeforeScan(int milliseconds);

signals:
    // A press of a folder button has run its course: the choice, the scan of a chosen origin and the step
    // check are over. A choice that a newer origin choice overtook never settles.
    void choiceSettled();

protected:
    void retranslate() override;

private:
    void onOriginPressed();
    void onDestinationPressed();
    void onContinuePressed();

    // Asks for the storage permission where the system has one; `then` runs whatever the answer.
    void _requestAndroidPermission(std::function<void()> then);
    // Origin choice, then the scan of a chosen folder behind the busy notice `scanText`. `then` gets the
    // scan's failure, or nothing (also when the choice was cancelled). An answer of a choice or scan that a
    // newer origin choice overtook never reaches `then`.
    void _selectOriginDirectory(const QString& scanText, std::function<void(std::optional<ScanError>)> then);
    void _selectDestinationDirectory(std::function<void()> then);
    // Decides canContinue after the choice `step` ("origin" or "destination") and shows what went wrong.
    void _checkStep(const QString& step);
    void reportScanFailure(const ScanError& error);

    void setChosenOrigin(std::optional<QString> origin);
    void setChosenDestination(std::optional<QString> destination);
    void setCanContinue(bool canContinue);
    void setPermissionReady(bool ready);
    void redraw();

    std::optional<QString> m_chosenOrigin;
    std::optional<QString> m_chosenDestination;
    bool m_canContinue = false;
    bool m_permissionReady = false;
    // Counts origin choices, so that answers meant for an older one are dropped.
    quint64 m_originChoice = 0;
    // The catalogue in the job is that of the origin on show: its latest scan succeeded.
    bool m_catalogueOfShownOrigin = false;

    BigButton* m_originButton;
    WrappedText* m_originLine;
    BigButton* m_destinationButton;
    WrappedText* m_destinationLine;
    QPushButton* m_continueButton;
};
