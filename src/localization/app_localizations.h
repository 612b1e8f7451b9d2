#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

class QLocale;
class QTranslator;
class QWidget;
class AppLocalizationsDelegate;

// The texts of the interface in one language. Each accessor answers one key; the texts themselves live in the
// Qt Linguist catalogues under translations/ (one per language), keyed by the accessor's name, and are embedded
// in the program. A text that holds values takes them as arguments of its accessor, which puts them where the
// language wants them (the catalogue's %1, %2); the screens format the values.
class AppLocalizations {
public:
    virtual ~AppLocalizations();

    // "en", "es" or "ca".
    virtual QString languageCode() const = 0;

    // Shared controls and dialogs.
    QString globalContinue() const;
    QString globalUpdateAvailable() const;
    QString globalUpdate() const;
    QString globalCancel() const;
    QString globalBack() const;

    // Home screen.
    QString pageHomeTitle() const;
    QString pageHomeSteps() const;
    QString pageHomeStepSelectFolders() const;
    QString pageHomeStepSelectFiles() const;
    QString pageHomeStepSelectOrganization() const;
    QString pageHomeStepMoveOption() const;
    QString pageHomeStepStartProcess() const;
    QString pageHomeStepProcessSummary() const;
    QString pageHomeStart() const;

    // Select folders screen.
    QString pageSelectFoldersTitle() const;
    QString pageSelectFoldersSelectOriginFolder() const;
    QString pageSelectFoldersOriginPath() const;
    QString pageSelectFoldersSelectDestinationFolder() const;
    QString pageSelectFoldersDestinationPath() const;
    QString pageSelectFoldersInfoOriginFolder() const;
    QString pageSelectFoldersErrorInvalidDestination() const;
    QString pageSelectFoldersErrorNoFiles() const;
    QString pageSelectFoldersErrorScanFailed() const;
    // Why a folder could not be listed, for the common causes; the system's own text names the others.
    QString pageSelectFoldersScanReasonPermissionDenied() const;
    QString pageSelectFoldersScanReasonNotFound() const;
    QString pageSelectFoldersScanReasonNotAFolder() const;
    QString pageSelectFoldersScanReasonTooManyLinks() const;
    QString pageSelectFoldersScanReasonInputOutput() const;

    // Select files screen and its file tables.
    QString pageSelectFilesTitle() const;
    QString pageSelectFilesInfo() const;
    QString pageSelectFilesFiles() const;
    QString pageFilesTableSelectAll() const;
    QString pageFilesTableOf() const;
    QString pageFilesTablePreviousPage() const;
    QString pageFilesTableNextPage() const;

    // Select organization screen.
    QString pageSelectOrganizationTitle() const;
    QString pageSelectOrganizationDateFormat() const;
    QString pageSelectOrganizationExample() const;
    QString pageSelectOrganizationWillBe() const;
    // The check box that places files by the date their photo or video was taken.
    QString pageSelectOrganizationCaptureDate() const;
    // The caption of the choices for files that have no capture date, under the capture-date check box.
    QString pageSelectOrganizationUndatedFiles() const;
    QString pageSelectOrganizationUndatedByFileTimes() const;
    QString pageSelectOrganizationUndatedSkip() const;
    // Followed by the field that holds the folder's name.
    QString pageSelectOrganizationUndatedFolder() const;
    // The folder-name field, as a screen reader names it.
    QString pageSelectOrganizationUndatedFolderName() const;
    // The name the folder-name field starts with.
    QString pageSelectOrganizationUndatedFolderDefault() const;
    QString pageSelectOrganizationUndatedFolderInvalid() const;
    // Stands for the counts by date source while they are worked out.
    QString pageSelectOrganizationCountingDates() const;
    // Label of a date-layout key ("yearMonthDay", "yearMonth", "monthDay", "year", "month", "day"); "-" for
    // any other code.
    QString pageSelectOrganizationDropdownValues(const QString& code) const;

    // Move option screen.
    QString pageMoveTitle() const;
    QString pageMoveCopy() const;
    QString pageMoveMove() const;
    QString pageMoveInfoFolders() const;
    QString pageMoveInfoDeleteEmptyFolders() const;
    QString pageMoveDeleteEmptyFolders() const;
    QString pageMoveSkipIdentical() const;
    QString pageMoveSkipIdenticalInDateFolder() const;
    QString pageMoveSkipIdenticalAnywhere() const;
    QString pageMoveSkipIdenticalWhere() const;
    QString pageMoveNotAvailableAndroid() const;
    QString pageMovePreparingFiles() const;
    // Opens the preview of the run.
    QString pageMovePreview() const;

    // Preview screen: the plan of the run, before anything is written.
    QString pagePreviewTitle() const;
    // Shows the plan of a copy.
    QString pagePreviewAsCopy() const;
    // Shows the plan of a move.
    QString pagePreviewAsMove() const;
    QString pagePreviewWorking() const;
    QString pagePreviewNothingWritten() const;
    // Followed by a number.
    QString pagePreviewToCopy() const;
    // Followed by a number.
    QString pagePreviewToMove() const;
    // Followed by a number.
    QString pagePreviewAlreadyInDestination() const;
    // Followed by a number.
    QString pagePreviewSkipped() const;
    // Followed by a number: files the run will list with the reason.
    QString pagePreviewNotPlaced() const;
    // Heads the counts of files by the source of their dates.
    QString pagePreviewDateSources() const;
    QString pagePreviewSourceMetadata() const;
    QString pagePreviewSourceSidecar() const;
    QString pagePreviewSourceTakeout() const;
    QString pagePreviewSourceName() const;
    QString pagePreviewSourceFileTimes() const;
    QString pagePreviewSourceNone() const;
    // Heads the tree of date folders.
    QString pagePreviewFolders() const;
    // Heads the column of how many files a folder receives.
    QString pagePreviewFiles() const;
    // Heads the column of the files.
    QString pagePreviewFile() const;
    // Heads the column of where each file goes.
    QString pagePreviewGoesTo() const;
    // Follows a target: the file is there already.
    QString pagePreviewAlreadyThere() const;
    // In place of a target.
    QString pagePreviewStays() const;
    // The list of files, as a screen reader names it.
    QString pagePreviewList() const;
    // In place of the plan when the run would be refused.
    QString pagePreviewRefused() const;
    // %1: a folder of the destination that cannot be read to look for copies in it.
    QString pagePreviewFolderNotSearched(const QString& folder) const;

    // Moving screen.
    QString pageMovingTitleCopy() const;
    QString pageMovingTitleMove() const;
    QString pageMovingCopying() const;
    QString pageMovingMoving() const;
    QString pageMovingStopTitle() const;
    QString pageMovingStopQuestion() const;
    QString pageMovingStop() const;
    QString pageMovingKeepGoing() const;
    // The Stop button's label once pressed, until the run has ended.
    QString pageMovingStopping() const;
    // "3 of 120 files", "1.20 GB of 3.40 GB", with the numbers and sizes as the screen formats them.
    QString pageMovingFilesOf(const QString& done, const QString& total) const;
    QString pageMovingBytesOf(const QString& done, const QString& total) const;
    // The time left, worded as an estimate: under a minute, about a minute, minutes, hours and minutes.
    QString pageMovingLeftUnderAMinute() const;
    QString pageMovingLeftAboutAMinute() const;
    QString pageMovingLeftMinutes(const QString& minutes) const;
    QString pageMovingLeftHours(const QString& hours, const QString& minutes) const;

    // Complete and error-files screens.
    QString pageCompleteTitle() const;
    QString pageCompleteCopied() const;
    QString pageCompleteMoved() const;
    QString pageCompleteErrorFiles() const;
    QString pageCompleteReturnHome() const;
    QString pageCompleteWriteOutFailed() const;
    QString pageCompleteRefused() const;
    QString pageCompleteAlreadyInDestination() const;
    // The count of files left where they were because they have no capture date.
    QString pageCompleteSkippedUndated() const;
    // The count of files a stop left where they were, never reached.
    QString pageCompleteStopped() const;
    // The counts of files by the source of their dates follow a number: "1204 by capture date".
    QString pageCompleteByCaptureDate() const;
    QString pageCompleteByFileTimes() const;
    QString pageCompleteWithoutDate() const;
    QString pageErrorFilesShow() const;
    // The error screen's list, as a screen reader names it.
    QString pageErrorFilesList() const;

    // Settings screen.
    QString pageSettingsTitle() const;
    QString pageSettingsChangeLanguage() const;
    // A language's own name, the same in every catalogue: "ca" "Catala", "en" "English", "es" "Español";
    // "-" for any other code.
    QString pageSettingsInputLanguage(const QString& code) const;
    QString pageSettingsVersion() const;
    QString pageSettingsFeedback() const;
    QString pageSettingsFeedbackPlaceholder() const;
    QString pageSettingsFeedbackValidator() const;
    QString pageSettingsFeedbackSubmit() const;
    QString pageSettingsFeedbackSuccess() const;
    QString pageSettingsFeedbackError() const;

    // The run's undo and the files already in the destination.
    // The heading of the options that apply to both buttons.
    QString pageMoveRunOptions() const;
    QString pageMoveVerifyCopies() const;
    QString pageMoveVerifyCopiesHint() const;
    QString pageAlreadyInDestinationShow() const;
    // The list of the files already in the destination, as a screen reader names it.
    QString pageAlreadyInDestinationList() const;
    QString pageCompleteUndo() const;
    QString pageCompleteUndoing() const;
    QString pageCompleteUndone() const;
    // Followed by the number of steps that undo left as they were.
    QString pageCompleteUndoKept() const;
    // %1: the reason.
    QString pageCompleteUndoFailed(const QString& reason) const;
    // %1: a folder of the destination that could not be read to look for copies in it.
    QString pageCompleteFolderNotSearched(const QString& folder) const;
    QString pageUndoKeptTitle() const;
    QString pageUndoKeptShow() const;
    // The list of what undo left, as a screen reader names it.
    QString pageUndoKeptList() const;
    QString pageSkippedUndatedShow() const;
    // The list of the files left for want of a capture date, as a screen reader names it.
    QString pageSkippedUndatedList() const;

    // The catalogue in effect at `widget`: the one of the nearest LocalizationScope at or above it (the widget
    // itself, then its parentWidget() chain). Having none is a programming error: the call aborts with a message.
    static const AppLocalizations& of(const QWidget* widget);

    // The one loader of the catalogues.
    static const AppLocalizationsDelegate delegate;

protected:
    AppLocalizations() = default;

    // The compiled catalogue of this language.
    virtual const QTranslator& translator() const = 0;

private:
    // The text of message `id` in this language.
    QString text(const char* id) const;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn();
    QString languageCode() const override;

protected:
    const QTranslator& translator() const override;
};

class AppLocalizationsEs final : public AppLocalizations {
public:
    AppLocalizationsEs();
    QString languageCode() const override;

protected:
    const QTranslator& translator() const override;
};

class AppLocalizationsCa final : public AppLocalizations {
public:
    AppLocalizationsCa();
    QString languageCode() const override;

protected:
    const QTranslator& translator() const override;
};

// Raised by lookupAppLocalizations for a language that has no catalogue.
class UnsupportedLocaleError final : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const std::string& message)
        : std::runtime_error(message) {}
};

// A new catalogue for the locale's language code ("ca", "en", "es", compared in that order). Any other language
// throws UnsupportedLocaleError, whose message begins with
// "AppLocalizations.delegate failed to load unsupported locale " and names the locale ("pt_BR") in double quotes.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale& locale);

// Loads catalogues for the interface's localization scope. Holds no state.
class AppLocalizationsDelegate final {
public:
    // True exactly for the language codes "ca", "en" and "es"; script and country are ignored.
    bool isSupported(const QLocale& locale) const;
    // The catalogue of lookupAppLocalizations, complete on return (the texts are embedded: nothing to wait for).
    std::unique_ptr<AppLocalizations> load(const QLocale& locale) const;
    // A new loader never causes a reload: the catalogues never change while the program runs.
    bool shouldReload(const AppLocalizationsDelegate& old) const;
};
