#include "localization/app_localizations.h"

#include "localization/language.h"
#include "localization/localization_scope.h"

#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <array>
#include <utility>

namespace {

// Labels of the date layouts, by layout key. The labels differ by language, so they are messages of the
// catalogues like every other text.
const std::array<std::pair<QStringView, const char*>, 6> dateLayoutLabels = {{
    //% "Year-Month-Day"
    {u"yearMonthDay", QT_TRID_NOOP("pageSelectOrganizationDropdownValuesYearMonthDay")},
    //% "Year-Month"
    {u"yearMonth", QT_TRID_NOOP("pageSelectOrganizationDropdownValuesYearMonth")},
    //% "Month-Day"
    {u"monthDay", QT_TRID_NOOP("pageSelectOrganizationDropdownValuesMonthDay")},
    //% "Year"
    {u"year", QT_TRID_NOOP("pageSelectOrganizationDropdownValuesYear")},
    //% "Month"
    {u"month", QT_TRID_NOOP("pageSelectOrganizationDropdownValuesMonth")},
    //% "Day"
    {u"day", QT_TRID_NOOP("pageSelectOrganizationDropdownValuesDay")},
}};

// The text of every code that a table lacks.
constexpr QStringView otherCode = u"-";

} // namespace

AppLocalizations::~AppLocalizations() = default;

QString AppLocalizations::text(const char* id) const {
    const QString translated = translator().translate(nullptr, id);
    if (translated.isNull()) {
        qWarning("AppLocalizations: the %s catalogue has no text for \"%s\"", qUtf8Printable(languageCode()), id);
        return QString::fromLatin1(id);
    }
    return translated;
}

QString AppLocalizations::globalContinue() const {
    //% "Continue"
    return text(QT_TRID_NOOP("globalContinue"));
}

QString AppLocalizations::globalUpdateAvailable() const {
    //% "Update available"
    return text(QT_TRID_NOOP("globalUpdateAvailable"));
}

QString AppLocalizations::globalUpdate() const {
    //% "Update"
    return text(QT_TRID_NOOP("globalUpdate"));
}

QString AppLocalizations::globalCancel() const {
    //% "Cancel"
    return text(QT_TRID_NOOP("globalCancel"));
}

QString AppLocalizations::globalBack() const {
    //% "Back"
    return text(QT_TRID_NOOP("globalBack"));
}

QString AppLocalizations::pageHomeTitle() const {
    //% "Plivra"
    return text(QT_TRID_NOOP("pageHomeTitle"));
}

QString AppLocalizations::pageHomeSteps() const {
    //% "Steps"
    return text(QT_TRID_NOOP("pageHomeSteps"));
}

QString AppLocalizations::pageHomeStepSelectFolders() const {
    //% "Select folders"
    return text(QT_TRID_NOOP("pageHomeStepSelectFolders"));
}

QString AppLocalizations::pageHomeStepSelectFiles() const {
    //% "Select files"
    return text(QT_TRID_NOOP("pageHomeStepSelectFiles"));
}

QString AppLocalizations::pageHomeStepSelectOrganization() const {
    //% "Select type of organization"
    return text(QT_TRID_NOOP("pageHomeStepSelectOrganization"));
}

QString AppLocalizations::pageHomeStepMoveOption() const {
    //% "Select copy or move"
    return text(QT_TRID_NOOP("pageHomeStepMoveOption"));
}

QString AppLocalizations::pageHomeStepStartProcess() const {
    //% "Start the process"
    return text(QT_TRID_NOOP("pageHomeStepStartProcess"));
}

QString AppLocalizations::pageHomeStepProcessSummary() const {
    //% "Process summary"
    return text(QT_TRID_NOOP("pageHomeStepProcessSummary"));
}

QString AppLocalizations::pageHomeStart() const {
    //% "Start"
    return text(QT_TRID_NOOP("pageHomeStart"));
}

QString AppLocalizations::pageSelectFoldersTitle() const {
    //% "Select folders"
    return text(QT_TRID_NOOP("pageSelectFoldersTitle"));
}

QString AppLocalizations::pageSelectFoldersSelectOriginFolder() const {
    //% "Select the folder to organize"
    return text(QT_TRID_NOOP("pageSelectFoldersSelectOriginFolder"));
}

QString AppLocalizations::pageSelectFoldersOriginPath() const {
    //% "Origin path"
    return text(QT_TRID_NOOP("pageSelectFoldersOriginPath"));
}

QString AppLocalizations::pageSelectFoldersSelectDestinationFolder() const {
    //% "Select the destination folder"
    return text(QT_TRID_NOOP("pageSelectFoldersSelectDestinationFolder"));
}

QString AppLocalizations::pageSelectFoldersDestinationPath() const {
    //% "Destination path"
    return text(QT_TRID_NOOP("pageSelectFoldersDestinationPath"));
}

QString AppLocalizations::pageSelectFoldersInfoOriginFolder() const {
    //% "Analyzing files ..."
    return text(QT_TRID_NOOP("pageSelectFoldersInfoOriginFolder"));
}

QString AppLocalizations::pageSelectFoldersErrorInvalidDestination() const {
    //% "Please select a valid folder either from internal or external storage. "
    //% "Valid folders are: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, "
    //% "and Notifications"
    return text(QT_TRID_NOOP("pageSelectFoldersErrorInvalidDestination"));
}

QString AppLocalizations::pageSelectFoldersErrorNoFiles() const {
    //% "No files found on the origin folder"
    return text(QT_TRID_NOOP("pageSelectFoldersErrorNoFiles"));
}

QString AppLocalizations::pageSelectFoldersErrorScanFailed() const {
    //% "The origin folder could not be read: "
    return text(QT_TRID_NOOP("pageSelectFoldersErrorScanFailed"));
}

QString AppLocalizations::pageSelectFoldersScanReasonPermissionDenied() const {
    //% "permission denied"
    return text(QT_TRID_NOOP("pageSelectFoldersScanReasonPermissionDenied"));
}

QString AppLocalizations::pageSelectFoldersScanReasonNotFound() const {
    //% "no such file or folder"
    return text(QT_TRID_NOOP("pageSelectFoldersScanReasonNotFound"));
}

QString AppLocalizations::pageSelectFoldersScanReasonNotAFolder() const {
    //% "not a folder"
    return text(QT_TRID_NOOP("pageSelectFoldersScanReasonNotAFolder"));
}

QString AppLocalizations::pageSelectFoldersScanReasonTooManyLinks() const {
    //% "too many levels of symbolic links"
    return text(QT_TRID_NOOP("pageSelectFoldersScanReasonTooManyLinks"));
}

QString AppLocalizations::pageSelectFoldersScanReasonInputOutput() const {
    //% "input/output error"
    return text(QT_TRID_NOOP("pageSelectFoldersScanReasonInputOutput"));
}

QString AppLocalizations::pageSelectFilesTitle() const {
    //% "Select files"
    return text(QT_TRID_NOOP("pageSelectFilesTitle"));
}

QString AppLocalizations::pageSelectFilesInfo() const {
    //% "Select the files to be organized"
    return text(QT_TRID_NOOP("pageSelectFilesInfo"));
}

QString AppLocalizations::pageSelectFilesFiles() const {
    //% "files"
    return text(QT_TRID_NOOP("pageSelectFilesFiles"));
}

QString AppLocalizations::pageFilesTableSelectAll() const {
    //% "Select all"
    return text(QT_TRID_NOOP("pageFilesTableSelectAll"));
}

QString AppLocalizations::pageFilesTableOf() const {
    //% " of "
    return text(QT_TRID_NOOP("pageFilesTableOf"));
}

QString AppLocalizations::pageFilesTablePreviousPage() const {
    //% "Previous page"
    return text(QT_TRID_NOOP("pageFilesTablePreviousPage"));
}

QString AppLocalizations::pageFilesTableNextPage() const {
    //% "Next page"
    return text(QT_TRID_NOOP("pageFilesTableNextPage"));
}

QString AppLocalizations::pageSelectOrganizationTitle() const {
    //% "Select Organization"
    return text(QT_TRID_NOOP("pageSelectOrganizationTitle"));
}

QString AppLocalizations::pageSelectOrganizationDateFormat() const {
    //% "Date Format"
    return text(QT_TRID_NOOP("pageSelectOrganizationDateFormat"));
}

QString AppLocalizations::pageSelectOrganizationExample() const {
    //% "The files will be organized in folders by date. For instance, a file created on"
    return text(QT_TRID_NOOP("pageSelectOrganizationExample"));
}

QString AppLocalizations::pageSelectOrganizationWillBe() const {
    //% "will be"
    return text(QT_TRID_NOOP("pageSelectOrganizationWillBe"));
}

QString AppLocalizations::pageSelectOrganizationCaptureDate() const {
    //% "Use the date the photo or video was taken"
    return text(QT_TRID_NOOP("pageSelectOrganizationCaptureDate"));
}

QString AppLocalizations::pageSelectOrganizationUndatedFiles() const {
    //% "Files without a capture date:"
    return text(QT_TRID_NOOP("pageSelectOrganizationUndatedFiles"));
}

QString AppLocalizations::pageSelectOrganizationUndatedByFileTimes() const {
    //% "Place them by the file's own dates"
    return text(QT_TRID_NOOP("pageSelectOrganizationUndatedByFileTimes"));
}

QString AppLocalizations::pageSelectOrganizationUndatedSkip() const {
    //% "Leave them where they are"
    return text(QT_TRID_NOOP("pageSelectOrganizationUndatedSkip"));
}

QString AppLocalizations::pageSelectOrganizationUndatedFolder() const {
    //% "Put them in the folder"
    return text(QT_TRID_NOOP("pageSelectOrganizationUndatedFolder"));
}

QString AppLocalizations::pageSelectOrganizationUndatedFolderName() const {
    //% "Folder for files without a capture date"
    return text(QT_TRID_NOOP("pageSelectOrganizationUndatedFolderName"));
}

QString AppLocalizations::pageSelectOrganizationUndatedFolderDefault() const {
    //% "Undated"
    return text(QT_TRID_NOOP("pageSelectOrganizationUndatedFolderDefault"));
}

QString AppLocalizations::pageSelectOrganizationUndatedFolderInvalid() const {
    //% "This name cannot be used for a folder."
    return text(QT_TRID_NOOP("pageSelectOrganizationUndatedFolderInvalid"));
}

QString AppLocalizations::pageSelectOrganizationCountingDates() const {
    //% "Working out the dates of the files…"
    return text(QT_TRID_NOOP("pageSelectOrganizationCountingDates"));
}

QString AppLocalizations::pageMoveTitle() const {
    //% "Select the move option"
    return text(QT_TRID_NOOP("pageMoveTitle"));
}

QString AppLocalizations::pageMoveCopy() const {
    //% "Copy"
    return text(QT_TRID_NOOP("pageMoveCopy"));
}

QString AppLocalizations::pageMoveMove() const {
    //% "Move"
    return text(QT_TRID_NOOP("pageMoveMove"));
}

QString AppLocalizations::pageMoveInfoFolders() const {
    //% "When files are moved, we don't move the folders"
    return text(QT_TRID_NOOP("pageMoveInfoFolders"));
}

QString AppLocalizations::pageMoveInfoDeleteEmptyFolders() const {
    //% "If you want to delete empty folders, check the box below"
    return text(QT_TRID_NOOP("pageMoveInfoDeleteEmptyFolders"));
}

QString AppLocalizations::pageMoveDeleteEmptyFolders() const {
    //% "Delete empty folders"
    return text(QT_TRID_NOOP("pageMoveDeleteEmptyFolders"));
}

QString AppLocalizations::pageMoveSkipIdentical() const {
    //% "Skip files already in the destination"
    return text(QT_TRID_NOOP("pageMoveSkipIdentical"));
}

QString AppLocalizations::pageMoveSkipIdenticalInDateFolder() const {
    //% "in its date folder"
    return text(QT_TRID_NOOP("pageMoveSkipIdenticalInDateFolder"));
}

QString AppLocalizations::pageMoveSkipIdenticalAnywhere() const {
    //% "anywhere in the destination"
    return text(QT_TRID_NOOP("pageMoveSkipIdenticalAnywhere"));
}

QString AppLocalizations::pageMoveSkipIdenticalWhere() const {
    //% "Where to look for files already in the destination"
    return text(QT_TRID_NOOP("pageMoveSkipIdenticalWhere"));
}

QString AppLocalizations::pageMoveNotAvailableAndroid() const {
    //% "The move option is not yet available on Android"
    return text(QT_TRID_NOOP("pageMoveNotAvailableAndroid"));
}

QString AppLocalizations::pageMovePreparingFiles() const {
    //% "Preparing files"
    return text(QT_TRID_NOOP("pageMovePreparingFiles"));
}

QString AppLocalizations::pageMovePreview() const {
    //% "Preview"
    return text(QT_TRID_NOOP("pageMovePreview"));
}

QString AppLocalizations::pagePreviewTitle() const {
    //% "Where the files will go"
    return text(QT_TRID_NOOP("pagePreviewTitle"));
}

QString AppLocalizations::pagePreviewAsCopy() const {
    //% "If copied"
    return text(QT_TRID_NOOP("pagePreviewAsCopy"));
}

QString AppLocalizations::pagePreviewAsMove() const {
    //% "If moved"
    return text(QT_TRID_NOOP("pagePreviewAsMove"));
}

QString AppLocalizations::pagePreviewWorking() const {
    //% "Working out where each file goes…"
    return text(QT_TRID_NOOP("pagePreviewWorking"));
}

QString AppLocalizations::pagePreviewNothingWritten() const {
    //% "Nothing is copied or moved until you press the button below."
    return text(QT_TRID_NOOP("pagePreviewNothingWritten"));
}

QString AppLocalizations::pagePreviewToCopy() const {
    //% "Files to copy"
    return text(QT_TRID_NOOP("pagePreviewToCopy"));
}

QString AppLocalizations::pagePreviewToMove() const {
    //% "Files to move"
    return text(QT_TRID_NOOP("pagePreviewToMove"));
}

QString AppLocalizations::pagePreviewAlreadyInDestination() const {
    //% "Already in the destination"
    return text(QT_TRID_NOOP("pagePreviewAlreadyInDestination"));
}

QString AppLocalizations::pagePreviewSkipped() const {
    //% "Staying where they are, no capture date"
    return text(QT_TRID_NOOP("pagePreviewSkipped"));
}

QString AppLocalizations::pagePreviewNotPlaced() const {
    //% "Cannot be placed"
    return text(QT_TRID_NOOP("pagePreviewNotPlaced"));
}

QString AppLocalizations::pagePreviewDateSources() const {
    //% "Dates taken from"
    return text(QT_TRID_NOOP("pagePreviewDateSources"));
}

QString AppLocalizations::pagePreviewSourceMetadata() const {
    //% "the photo or video itself"
    return text(QT_TRID_NOOP("pagePreviewSourceMetadata"));
}

QString AppLocalizations::pagePreviewSourceSidecar() const {
    //% "the photo a sidecar file goes with"
    return text(QT_TRID_NOOP("pagePreviewSourceSidecar"));
}

QString AppLocalizations::pagePreviewSourceTakeout() const {
    //% "a cloud export's JSON file"
    return text(QT_TRID_NOOP("pagePreviewSourceTakeout"));
}

QString AppLocalizations::pagePreviewSourceName() const {
    //% "the file name"
    return text(QT_TRID_NOOP("pagePreviewSourceName"));
}

QString AppLocalizations::pagePreviewSourceFileTimes() const {
    //% "the file's own times"
    return text(QT_TRID_NOOP("pagePreviewSourceFileTimes"));
}

QString AppLocalizations::pagePreviewSourceNone() const {
    //% "no date"
    return text(QT_TRID_NOOP("pagePreviewSourceNone"));
}

QString AppLocalizations::pagePreviewFolders() const {
    //% "Date folders"
    return text(QT_TRID_NOOP("pagePreviewFolders"));
}

QString AppLocalizations::pagePreviewFiles() const {
    //% "Files"
    return text(QT_TRID_NOOP("pagePreviewFiles"));
}

QString AppLocalizations::pagePreviewFile() const {
    //% "File"
    return text(QT_TRID_NOOP("pagePreviewFile"));
}

QString AppLocalizations::pagePreviewGoesTo() const {
    //% "Goes to"
    return text(QT_TRID_NOOP("pagePreviewGoesTo"));
}

QString AppLocalizations::pagePreviewAlreadyThere() const {
    //% "already there"
    return text(QT_TRID_NOOP("pagePreviewAlreadyThere"));
}

QString AppLocalizations::pagePreviewStays() const {
    //% "stays where it is (no capture date)"
    return text(QT_TRID_NOOP("pagePreviewStays"));
}

QString AppLocalizations::pagePreviewList() const {
    //% "Where each file goes"
    return text(QT_TRID_NOOP("pagePreviewList"));
}

QString AppLocalizations::pagePreviewRefused() const {
    //% "Nothing would be copied or moved: the destination folder is the origin folder, or a folder inside it, "
    //% "reached another way (the same disk or network share mounted twice)."
    return text(QT_TRID_NOOP("pagePreviewRefused"));
}

QString AppLocalizations::pagePreviewFolderNotSearched(const QString& folder) const {
    //% "The folder %1 of the destination cannot be read: files already in it are not looked for, "
    //% "and may be copied again."
    return text(QT_TRID_NOOP("pagePreviewFolderNotSearched")).arg(folder);
}

QString AppLocalizations::pageMovingTitleCopy() const {
    //% "Copy files"
    return text(QT_TRID_NOOP("pageMovingTitleCopy"));
}

QString AppLocalizations::pageMovingTitleMove() const {
    //% "Move files"
    return text(QT_TRID_NOOP("pageMovingTitleMove"));
}

QString AppLocalizations::pageMovingCopying() const {
    //% "Copying files"
    return text(QT_TRID_NOOP("pageMovingCopying"));
}

QString AppLocalizations::pageMovingMoving() const {
    //% "Moving files"
    return text(QT_TRID_NOOP("pageMovingMoving"));
}

QString AppLocalizations::pageMovingStopTitle() const {
    //% "Stop the process?"
    return text(QT_TRID_NOOP("pageMovingStopTitle"));
}

QString AppLocalizations::pageMovingStopQuestion() const {
    //% "Files are still being placed. If you close Plivra now, it stops after the current file, "
    //% "and the files not yet placed stay where they are."
    return text(QT_TRID_NOOP("pageMovingStopQuestion"));
}

QString AppLocalizations::pageMovingStop() const {
    //% "Stop"
    return text(QT_TRID_NOOP("pageMovingStop"));
}

QString AppLocalizations::pageMovingKeepGoing() const {
    //% "Keep going"
    return text(QT_TRID_NOOP("pageMovingKeepGoing"));
}

QString AppLocalizations::pageMovingStopping() const {
    //% "Stopping after the current file…"
    return text(QT_TRID_NOOP("pageMovingStopping"));
}

QString AppLocalizations::pageCompleteStopped() const {
    //% "Not placed (stopped)"
    return text(QT_TRID_NOOP("pageCompleteStopped"));
}

QString AppLocalizations::pageMovingFilesOf(const QString& done, const QString& total) const {
    //% "%1 of %2 files"
    return text(QT_TRID_NOOP("pageMovingFilesOf")).arg(done, total);
}

QString AppLocalizations::pageMovingBytesOf(const QString& done, const QString& total) const {
    //% "%1 of %2"
    return text(QT_TRID_NOOP("pageMovingBytesOf")).arg(done, total);
}

QString AppLocalizations::pageMovingLeftUnderAMinute() const {
    //% "less than a minute left"
    return text(QT_TRID_NOOP("pageMovingLeftUnderAMinute"));
}

QString AppLocalizations::pageMovingLeftAboutAMinute() const {
    //% "about a minute left"
    return text(QT_TRID_NOOP("pageMovingLeftAboutAMinute"));
}

QString AppLocalizations::pageMovingLeftMinutes(const QString& minutes) const {
    //% "about %1 min left"
    return text(QT_TRID_NOOP("pageMovingLeftMinutes")).arg(minutes);
}

QString AppLocalizations::pageMovingLeftHours(const QString& hours, const QString& minutes) const {
    //% "about %1 h %2 min left"
    return text(QT_TRID_NOOP("pageMovingLeftHours")).arg(hours, minutes);
}

QString AppLocalizations::pageCompleteTitle() const {
    //% "Complete"
    return text(QT_TRID_NOOP("pageCompleteTitle"));
}

QString AppLocalizations::pageCompleteCopied() const {
    //% "Copied"
    return text(QT_TRID_NOOP("pageCompleteCopied"));
}

QString AppLocalizations::pageCompleteMoved() const {
    //% "Moved"
    return text(QT_TRID_NOOP("pageCompleteMoved"));
}

QString AppLocalizations::pageCompleteErrorFiles() const {
    //% "Error files: "
    return text(QT_TRID_NOOP("pageCompleteErrorFiles"));
}

QString AppLocalizations::pageCompleteReturnHome() const {
    //% "Return to home"
    return text(QT_TRID_NOOP("pageCompleteReturnHome"));
}

QString AppLocalizations::pageCompleteWriteOutFailed() const {
    //% "The copies could not be written to the disk; they may be incomplete."
    return text(QT_TRID_NOOP("pageCompleteWriteOutFailed"));
}

QString AppLocalizations::pageCompleteRefused() const {
    //% "Nothing was copied or moved: the destination folder is the origin folder, or a folder inside it, "
    //% "reached another way (the same disk or network share mounted twice)."
    return text(QT_TRID_NOOP("pageCompleteRefused"));
}

QString AppLocalizations::pageCompleteAlreadyInDestination() const {
    //% "Already in the destination"
    return text(QT_TRID_NOOP("pageCompleteAlreadyInDestination"));
}

QString AppLocalizations::pageCompleteSkippedUndated() const {
    //% "Skipped, no capture date"
    return text(QT_TRID_NOOP("pageCompleteSkippedUndated"));
}

QString AppLocalizations::pageCompleteByCaptureDate() const {
    //% "by capture date"
    return text(QT_TRID_NOOP("pageCompleteByCaptureDate"));
}

QString AppLocalizations::pageCompleteByFileTimes() const {
    //% "by file times"
    return text(QT_TRID_NOOP("pageCompleteByFileTimes"));
}

QString AppLocalizations::pageCompleteWithoutDate() const {
    //% "without a capture date"
    return text(QT_TRID_NOOP("pageCompleteWithoutDate"));
}

QString AppLocalizations::pageErrorFilesShow() const {
    //% "Show error files"
    return text(QT_TRID_NOOP("pageErrorFilesShow"));
}

QString AppLocalizations::pageErrorFilesList() const {
    //% "Files not placed and the reason for each"
    return text(QT_TRID_NOOP("pageErrorFilesList"));
}

QString AppLocalizations::pageSettingsTitle() const {
    //% "Settings"
    return text(QT_TRID_NOOP("pageSettingsTitle"));
}

QString AppLocalizations::pageSettingsChangeLanguage() const {
    //% "Change language"
    return text(QT_TRID_NOOP("pageSettingsChangeLanguage"));
}

QString AppLocalizations::pageSettingsVersion() const {
    //% "Version"
    return text(QT_TRID_NOOP("pageSettingsVersion"));
}

QString AppLocalizations::pageSettingsFeedback() const {
    //% "Contact, bugs, suggestions..."
    return text(QT_TRID_NOOP("pageSettingsFeedback"));
}

QString AppLocalizations::pageSettingsFeedbackPlaceholder() const {
    //% "Enter your feedback here"
    return text(QT_TRID_NOOP("pageSettingsFeedbackPlaceholder"));
}

QString AppLocalizations::pageSettingsFeedbackValidator() const {
    //% "Please enter a value"
    return text(QT_TRID_NOOP("pageSettingsFeedbackValidator"));
}

QString AppLocalizations::pageSettingsFeedbackSubmit() const {
    //% "Send"
    return text(QT_TRID_NOOP("pageSettingsFeedbackSubmit"));
}

QString AppLocalizations::pageSettingsFeedbackSuccess() const {
    //% "Feedback sent successfully, thank you!"
    return text(QT_TRID_NOOP("pageSettingsFeedbackSuccess"));
}

QString AppLocalizations::pageSettingsFeedbackError() const {
    //% "Error sending feedback"
    return text(QT_TRID_NOOP("pageSettingsFeedbackError"));
}

QString AppLocalizations::pageSelectOrganizationDropdownValues(const QString& code) const {
    for (const auto& [layout, id] : dateLayoutLabels) {
        if (layout == code)
            return text(id);
    }
    return otherCode.toString();
}

QString AppLocalizations::pageSettingsInputLanguage(const QString& code) const {
    // Each language under its own name, whatever the language of the interface.
    if (const std::optional<Language> language = languageOfCode(code))
        return languageInfo(*language).nativeName.toString();
    return otherCode.toString();
}

// The run's undo and the files already in the destination.

QString AppLocalizations::pageMoveRunOptions() const {
    //% "For copies and moves"
    return text(QT_TRID_NOOP("pageMoveRunOptions"));
}

QString AppLocalizations::pageMoveVerifyCopies() const {
    //% "Check every copy on the disk"
    return text(QT_TRID_NOOP("pageMoveVerifyCopies"));
}

QString AppLocalizations::pageMoveVerifyCopiesHint() const {
    //% "Each copy is read back from the disk and compared with its original before it counts. It takes longer; a move
    // to another disk always does it."
    return text(QT_TRID_NOOP("pageMoveVerifyCopiesHint"));
}

QString AppLocalizations::pageAlreadyInDestinationShow() const {
    //% "Show the files already in the destination"
    return text(QT_TRID_NOOP("pageAlreadyInDestinationShow"));
}

QString AppLocalizations::pageAlreadyInDestinationList() const {
    //% "Files already in the destination and where their copy is"
    return text(QT_TRID_NOOP("pageAlreadyInDestinationList"));
}

QString AppLocalizations::pageCompleteUndo() const {
    //% "Undo this run"
    return text(QT_TRID_NOOP("pageCompleteUndo"));
}

QString AppLocalizations::pageCompleteUndoing() const {
    //% "Undoing the run…"
    return text(QT_TRID_NOOP("pageCompleteUndoing"));
}

QString AppLocalizations::pageCompleteUndone() const {
    //% "The run was undone"
    return text(QT_TRID_NOOP("pageCompleteUndone"));
}

QString AppLocalizations::pageCompleteUndoKept() const {
    //% "Could not be undone: "
    return text(QT_TRID_NOOP("pageCompleteUndoKept"));
}

QString AppLocalizations::pageCompleteUndoFailed(const QString& reason) const {
    //% "The run cannot be undone: %1"
    return text(QT_TRID_NOOP("pageCompleteUndoFailed")).arg(reason);
}

QString AppLocalizations::pageCompleteFolderNotSearched(const QString& folder) const {
    //% "The folder %1 of the destination could not be read: files already in it were not looked for, "
    //% "and may have been copied again."
    return text(QT_TRID_NOOP("pageCompleteFolderNotSearched")).arg(folder);
}

QString AppLocalizations::pageUndoKeptTitle() const {
    //% "Not undone"
    return text(QT_TRID_NOOP("pageUndoKeptTitle"));
}

QString AppLocalizations::pageUndoKeptShow() const {
    //% "Show what could not be undone"
    return text(QT_TRID_NOOP("pageUndoKeptShow"));
}

QString AppLocalizations::pageUndoKeptList() const {
    //% "Files not undone and the reason for each"
    return text(QT_TRID_NOOP("pageUndoKeptList"));
}

QString AppLocalizations::pageSkippedUndatedShow() const {
    //% "Show the files without a capture date"
    return text(QT_TRID_NOOP("pageSkippedUndatedShow"));
}

QString AppLocalizations::pageSkippedUndatedList() const {
    //% "Files left where they were, without a capture date"
    return text(QT_TRID_NOOP("pageSkippedUndatedList"));
}

const AppLocalizations& AppLocalizations::of(const QWidget* widget) {
    const LocalizationScope* scope = LocalizationScope::find(widget);
    if (!scope) {
        qFatal("AppLocalizations::of: no LocalizationScope at or above the widget %s \"%s\"",
               widget ? widget->metaObject()->className() : "(null)",
               widget ? qUtf8Printable(widget->objectName()) : "");
    }
    if (!scope->catalogue()) {
        qFatal("AppLocalizations::of: the LocalizationScope above the widget %s \"%s\" holds no catalogue",
               widget->metaObject()->className(), qUtf8Printable(widget->objectName()));
    }
    return *scope->catalogue();
}
