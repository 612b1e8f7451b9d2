<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name></name>
    <message id="pageSelectOrganizationDropdownValuesYearMonthDay">
        <source>Year-Month-Day</source>
        <translation>Year-Month-Day</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesYearMonth">
        <source>Year-Month</source>
        <translation>Year-Month</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesMonthDay">
        <source>Month-Day</source>
        <translation>Month-Day</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesYear">
        <source>Year</source>
        <translation>Year</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesMonth">
        <source>Month</source>
        <translation>Month</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesDay">
        <source>Day</source>
        <translation>Day</translation>
    </message>
    <message id="globalContinue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message id="globalUpdateAvailable">
        <source>Update available</source>
        <translation>Update available</translation>
    </message>
    <message id="globalUpdate">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="globalCancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="globalBack">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="pageHomeTitle">
        <source>Plivra</source>
        <translation>Plivra</translation>
    </message>
    <message id="pageHomeSteps">
        <source>Steps</source>
        <translation>Steps</translation>
    </message>
    <message id="pageHomeStepSelectFolders">
        <source>Select folders</source>
        <translation>Select folders</translation>
    </message>
    <message id="pageHomeStepSelectFiles">
        <source>Select files</source>
        <translation>Select files</translation>
    </message>
    <message id="pageHomeStepSelectOrganization">
        <source>Select type of organization</source>
        <translation>Select type of organization</translation>
    </message>
    <message id="pageHomeStepMoveOption">
        <source>Select copy or move</source>
        <translation>Select copy or move</translation>
    </message>
    <message id="pageHomeStepStartProcess">
        <source>Start the process</source>
        <translation>Start the process</translation>
    </message>
    <message id="pageHomeStepProcessSummary">
        <source>Process summary</source>
        <translation>Process summary</translation>
    </message>
    <message id="pageHomeStart">
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message id="pageSelectFoldersTitle">
        <source>Select folders</source>
        <translation>Select folders</translation>
    </message>
    <message id="pageSelectFoldersSelectOriginFolder">
        <source>Select the folder to organize</source>
        <translation>Select the folder to organize</translation>
    </message>
    <message id="pageSelectFoldersOriginPath">
        <source>Origin path</source>
        <translation>Origin path</translation>
    </message>
    <message id="pageSelectFoldersSelectDestinationFolder">
        <source>Select the destination folder</source>
        <translation>Select the destination folder</translation>
    </message>
    <message id="pageSelectFoldersDestinationPath">
        <source>Destination path</source>
        <translation>Destination path</translation>
    </message>
    <message id="pageSelectFoldersInfoOriginFolder">
        <source>Analyzing files ...</source>
        <translation>Analyzing files ...</translation>
    </message>
    <message id="pageSelectFoldersErrorInvalidDestination">
        <source>Please select a valid folder either from internal or external storage. Valid folders are: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, and Notifications</source>
        <translation>Please select a valid folder either from internal or external storage. Valid folders are: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, and Notifications</translation>
    </message>
    <message id="pageSelectFoldersErrorNoFiles">
        <source>No files found on the origin folder</source>
        <translation>No files found on the origin folder</translation>
    </message>
    <message id="pageSelectFoldersErrorScanFailed">
        <source>The origin folder could not be read: </source>
        <translation>The origin folder could not be read: </translation>
    </message>
    <message id="pageSelectFoldersScanReasonPermissionDenied">
        <source>permission denied</source>
        <translation>permission denied</translation>
    </message>
    <message id="pageSelectFoldersScanReasonNotFound">
        <source>no such file or folder</source>
        <translation>no such file or folder</translation>
    </message>
    <message id="pageSelectFoldersScanReasonNotAFolder">
        <source>not a folder</source>
        <translation>not a folder</translation>
    </message>
    <message id="pageSelectFoldersScanReasonTooManyLinks">
        <source>too many levels of symbolic links</source>
        <translation>too many levels of symbolic links</translation>
    </message>
    <message id="pageSelectFoldersScanReasonInputOutput">
        <source>input/output error</source>
        <translation>input/output error</translation>
    </message>
    <message id="pageSelectFilesTitle">
        <source>Select files</source>
        <translation>Select files</translation>
    </message>
    <message id="pageSelectFilesInfo">
        <source>Select the files to be organized</source>
        <translation>Select the files to be organized</translation>
    </message>
    <message id="pageSelectFilesFiles">
        <source>files</source>
        <translation>files</translation>
    </message>
    <message id="pageFilesTableSelectAll">
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message id="pageFilesTableOf">
        <source> of </source>
        <translation> of </translation>
    </message>
    <message id="pageFilesTablePreviousPage">
        <source>Previous page</source>
        <translation>Previous page</translation>
    </message>
    <message id="pageFilesTableNextPage">
        <source>Next page</source>
        <translation>Next page</translation>
    </message>
    <message id="pageSelectOrganizationTitle">
        <source>Select Organization</source>
        <translation>Select Organization</translation>
    </message>
    <message id="pageSelectOrganizationDateFormat">
        <source>Date Format</source>
        <translation>Date Format</translation>
    </message>
    <message id="pageSelectOrganizationExample">
        <source>The files will be organized in folders by date. For instance, a file created on</source>
        <translation>The files will be organized in folders by date. For instance, a file created on</translation>
    </message>
    <message id="pageSelectOrganizationWillBe">
        <source>will be</source>
        <translation>will be</translation>
    </message>
    <message id="pageSelectOrganizationCaptureDate">
        <source>Use the date the photo or video was taken</source>
        <translation>Use the date the photo or video was taken</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFiles">
        <source>Files without a capture date:</source>
        <translation>Files without a capture date:</translation>
    </message>
    <message id="pageSelectOrganizationUndatedByFileTimes">
        <source>Place them by the file&apos;s own dates</source>
        <translation>Place them by the file&apos;s own dates</translation>
    </message>
    <message id="pageSelectOrganizationUndatedSkip">
        <source>Leave them where they are</source>
        <translation>Leave them where they are</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolder">
        <source>Put them in the folder</source>
        <translation>Put them in the folder</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderName">
        <source>Folder for files without a capture date</source>
        <translation>Folder for files without a capture date</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderDefault">
        <source>Undated</source>
        <translation>Undated</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderInvalid">
        <source>This name cannot be used for a folder.</source>
        <translation>This name cannot be used for a folder.</translation>
    </message>
    <message id="pageMoveTitle">
        <source>Select the move option</source>
        <translation>Select the move option</translation>
    </message>
    <message id="pageMoveCopy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="pageMoveMove">
        <source>Move</source>
        <translation>Move</translation>
    </message>
    <message id="pageMoveInfoFolders">
        <source>When files are moved, we don&apos;t move the folders</source>
        <translation>When files are moved, we don&apos;t move the folders</translation>
    </message>
    <message id="pageMoveInfoDeleteEmptyFolders">
        <source>If you want to delete empty folders, check the box below</source>
        <translation>If you want to delete empty folders, check the box below</translation>
    </message>
    <message id="pageMoveDeleteEmptyFolders">
        <source>Delete empty folders</source>
        <translation>Delete empty folders</translation>
    </message>
    <message id="pageMoveSkipIdentical">
        <source>Skip files already in the destination</source>
        <translation>Skip files already in the destination</translation>
    </message>
    <message id="pageMoveSkipIdenticalInDateFolder">
        <source>in its date folder</source>
        <translation>in its date folder</translation>
    </message>
    <message id="pageMoveSkipIdenticalAnywhere">
        <source>anywhere in the destination</source>
        <translation>anywhere in the destination</translation>
    </message>
    <message id="pageMoveSkipIdenticalWhere">
        <source>Where to look for files already in the destination</source>
        <translation>Where to look for files already in the destination</translation>
    </message>
    <message id="pageMoveNotAvailableAndroid">
        <source>The move option is not yet available on Android</source>
        <translation>The move option is not yet available on Android</translation>
    </message>
    <message id="pageMovePreparingFiles">
        <source>Preparing files</source>
        <translation>Preparing files</translation>
    </message>
    <message id="pageMovePreview">
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message id="pagePreviewTitle">
        <source>Where the files will go</source>
        <translation>Where the files will go</translation>
    </message>
    <message id="pagePreviewAsCopy">
        <source>If copied</source>
        <translation>If copied</translation>
    </message>
    <message id="pagePreviewAsMove">
        <source>If moved</source>
        <translation>If moved</translation>
    </message>
    <message id="pagePreviewWorking">
        <source>Working out where each file goes…</source>
        <translation>Working out where each file goes…</translation>
    </message>
    <message id="pagePreviewNothingWritten">
        <source>Nothing is copied or moved until you press the button below.</source>
        <translation>Nothing is copied or moved until you press the button below.</translation>
    </message>
    <message id="pagePreviewToCopy">
        <source>Files to copy</source>
        <translation>Files to copy</translation>
    </message>
    <message id="pagePreviewToMove">
        <source>Files to move</source>
        <translation>Files to move</translation>
    </message>
    <message id="pagePreviewAlreadyInDestination">
        <source>Already in the destination</source>
        <translation>Already in the destination</translation>
    </message>
    <message id="pagePreviewSkipped">
        <source>Staying where they are, no capture date</source>
        <translation>Staying where they are, no capture date</translation>
    </message>
    <message id="pagePreviewNotPlaced">
        <source>Cannot be placed</source>
        <translation>Cannot be placed</translation>
    </message>
    <message id="pagePreviewDateSources">
        <source>Dates taken from</source>
        <translation>Dates taken from</translation>
    </message>
    <message id="pagePreviewSourceMetadata">
        <source>the photo or video itself</source>
        <translation>the photo or video itself</translation>
    </message>
    <message id="pagePreviewSourceSidecar">
        <source>the photo a sidecar file goes with</source>
        <translation>the photo a sidecar file goes with</translation>
    </message>
    <message id="pagePreviewSourceTakeout">
        <source>a cloud export&apos;s JSON file</source>
        <translation>a cloud export&apos;s JSON file</translation>
    </message>
    <message id="pagePreviewSourceName">
        <source>the file name</source>
        <translation>the file name</translation>
    </message>
    <message id="pagePreviewSourceFileTimes">
        <source>the file&apos;s own times</source>
        <translation>the file&apos;s own times</translation>
    </message>
    <message id="pagePreviewSourceNone">
        <source>no date</source>
        <translation>no date</translation>
    </message>
    <message id="pagePreviewFolders">
        <source>Date folders</source>
        <translation>Date folders</translation>
    </message>
    <message id="pagePreviewFiles">
        <source>Files</source>
        <translation>Files</translation>
    </message>
    <message id="pagePreviewFile">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="pagePreviewGoesTo">
        <source>Goes to</source>
        <translation>Goes to</translation>
    </message>
    <message id="pagePreviewAlreadyThere">
        <source>already there</source>
        <translation>already there</translation>
    </message>
    <message id="pagePreviewStays">
        <source>stays where it is (no capture date)</source>
        <translation>stays where it is (no capture date)</translation>
    </message>
    <message id="pagePreviewList">
        <source>Where each file goes</source>
        <translation>Where each file goes</translation>
    </message>
    <message id="pagePreviewRefused">
        <source>Nothing would be copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</source>
        <translation>Nothing would be copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</translation>
    </message>
    <message id="pageMovingTitleCopy">
        <source>Copy files</source>
        <translation>Copy files</translation>
    </message>
    <message id="pageMovingTitleMove">
        <source>Move files</source>
        <translation>Move files</translation>
    </message>
    <message id="pageMovingCopying">
        <source>Copying files</source>
        <translation>Copying files</translation>
    </message>
    <message id="pageMovingMoving">
        <source>Moving files</source>
        <translation>Moving files</translation>
    </message>
    <message id="pageMovingStopTitle">
        <source>Stop the process?</source>
        <translation>Stop the process?</translation>
    </message>
    <message id="pageMovingStopQuestion">
        <source>Files are still being placed. If you close Plivra now, it stops after the current file, and the files not yet placed stay where they are.</source>
        <translation>Files are still being placed. If you close Plivra now, it stops after the current file, and the files not yet placed stay where they are.</translation>
    </message>
    <message id="pageMovingStop">
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message id="pageMovingKeepGoing">
        <source>Keep going</source>
        <translation>Keep going</translation>
    </message>
    <message id="pageMovingFilesOf">
        <source>%1 of %2 files</source>
        <translation>%1 of %2 files</translation>
    </message>
    <message id="pageMovingBytesOf">
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message id="pageMovingLeftUnderAMinute">
        <source>less than a minute left</source>
        <translation>less than a minute left</translation>
    </message>
    <message id="pageMovingLeftAboutAMinute">
        <source>about a minute left</source>
        <translation>about a minute left</translation>
    </message>
    <message id="pageMovingLeftMinutes">
        <source>about %1 min left</source>
        <translation>about %1 min left</translation>
    </message>
    <message id="pageMovingLeftHours">
        <source>about %1 h %2 min left</source>
        <translation>about %1 h %2 min left</translation>
    </message>
    <message id="pageCompleteTitle">
        <source>Complete</source>
        <translation>Complete</translation>
    </message>
    <message id="pageCompleteCopied">
        <source>Copied</source>
        <translation>Copied</translation>
    </message>
    <message id="pageCompleteMoved">
        <source>Moved</source>
        <translation>Moved</translation>
    </message>
    <message id="pageCompleteErrorFiles">
        <source>Error files: </source>
        <translation>Error files: </translation>
    </message>
    <message id="pageCompleteReturnHome">
        <source>Return to home</source>
        <translation>Return to home</translation>
    </message>
    <message id="pageCompleteWriteOutFailed">
        <source>The copies could not be written to the disk; they may be incomplete.</source>
        <translation>The copies could not be written to the disk; they may be incomplete.</translation>
    </message>
    <message id="pageCompleteRefused">
        <source>Nothing was copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</source>
        <translation>Nothing was copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</translation>
    </message>
    <message id="pageCompleteAlreadyInDestination">
        <source>Already in the destination</source>
        <translation>Already in the destination</translation>
    </message>
    <message id="pageCompleteSkippedUndated">
        <source>Skipped, no capture date</source>
        <translation>Skipped, no capture date</translation>
    </message>
    <message id="pageCompleteByCaptureDate">
        <source>by capture date</source>
        <translation>by capture date</translation>
    </message>
    <message id="pageCompleteByFileTimes">
        <source>by file times</source>
        <translation>by file times</translation>
    </message>
    <message id="pageCompleteWithoutDate">
        <source>without a capture date</source>
        <translation>without a capture date</translation>
    </message>
    <message id="pageErrorFilesShow">
        <source>Show error files</source>
        <translation>Show error files</translation>
    </message>
    <message id="pageErrorFilesList">
        <source>Files not placed and the reason for each</source>
        <translation>Files not placed and the reason for each</translation>
    </message>
    <message id="pageSettingsTitle">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="pageSettingsChangeLanguage">
        <source>Change language</source>
        <translation>Change language</translation>
    </message>
    <message id="pageSettingsVersion">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="pageSettingsFeedback">
        <source>Contact, bugs, suggestions...</source>
        <translation>Contact, bugs, suggestions...</translation>
    </message>
    <message id="pageSettingsFeedbackPlaceholder">
        <source>Enter your feedback here</source>
        <translation>Enter your feedback here</translation>
    </message>
    <message id="pageSettingsFeedbackValidator">
        <source>Please enter a value</source>
        <translation>Please enter a value</translation>
    </message>
    <message id="pageSettingsFeedbackSubmit">
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message id="pageSettingsFeedbackSuccess">
        <source>Feedback sent successfully, thank you!</source>
        <translation>Feedback sent successfully, thank you!</translation>
    </message>
    <message id="pageSettingsFeedbackError">
        <source>Error sending feedback</source>
        <translation>Error sending feedback</translation>
    </message>
    <!-- The run's undo and the files already in the destination. -->
    <message id="pageMoveRunOptions">
        <source>For copies and moves</source>
        <translation>For copies and moves</translation>
    </message>
    <message id="pageMoveVerifyCopies">
        <source>Check every copy on the disk</source>
        <translation>Check every copy on the disk</translation>
    </message>
    <message id="pageMoveVerifyCopiesHint">
        <source>Each copy is read back from the disk and compared with its original before it counts. It takes longer; a move to another disk always does it.</source>
        <translation>Each copy is read back from the disk and compared with its original before it counts. It takes longer; a move to another disk always does it.</translation>
    </message>
    <message id="pageAlreadyInDestinationShow">
        <source>Show the files already in the destination</source>
        <translation>Show the files already in the destination</translation>
    </message>
    <message id="pageAlreadyInDestinationList">
        <source>Files already in the destination and where their copy is</source>
        <translation>Files already in the destination and where their copy is</translation>
    </message>
    <message id="pageCompleteUndo">
        <source>Undo this run</source>
        <translation>Undo this run</translation>
    </message>
    <message id="pageCompleteUndoing">
        <source>Undoing the run…</source>
        <translation>Undoing the run…</translation>
    </message>
    <message id="pageCompleteUndone">
        <source>The run was undone</source>
        <translation>The run was undone</translation>
    </message>
    <message id="pageCompleteUndoKept">
        <source>Could not be undone: </source>
        <translation>Could not be undone: </translation>
    </message>
    <message id="pageCompleteUndoFailed">
        <source>The run cannot be undone: %1</source>
        <translation>The run cannot be undone: %1</translation>
    </message>
    <message id="pageUndoKeptTitle">
        <source>Not undone</source>
        <translation>Not undone</translation>
    </message>
    <message id="pageUndoKeptShow">
        <source>Show what could not be undone</source>
        <translation>Show what could not be undone</translation>
    </message>
    <message id="pageUndoKeptList">
        <source>Files not undone and the reason for each</source>
        <translation>Files not undone and the reason for each</translation>
    </message>
    <message id="pageSkippedUndatedShow">
        <source>Show the files without a capture date</source>
        <translation>Show the files without a capture date</translation>
    </message>
    <message id="pageSkippedUndatedList">
        <source>Files left where they were, without a capture date</source>
        <translation>Files left where they were, without a capture date</translation>
    </message>
    <message id="pageMovingStopping">
        <source>Stopping after the current file…</source>
        <translation>Stopping after the current file…</translation>
    </message>
    <message id="pageCompleteStopped">
        <source>Not placed (stopped)</source>
        <translation>Not placed (stopped)</translation>
    </message>
    <message id="pageSelectOrganizationCountingDates">
        <source>Working out the dates of the files…</source>
        <translation>Working out the dates of the files…</translation>
    </message>
    <!-- A destination folder that could not be searched for copies. -->
    <message id="pageCompleteFolderNotSearched">
        <source>The folder %1 of the destination could not be read: files already in it were not looked for, and may have been copied again.</source>
        <translation>The folder %1 of the destination could not be read: files already in it were not looked for, and may have been copied again.</translation>
    </message>
    <!-- On the preview: a destination folder that cannot be searched for copies. -->
    <message id="pagePreviewFolderNotSearched">
        <source>The folder %1 of the destination cannot be read: files already in it are not looked for, and may be copied again.</source>
        <translation>The folder %1 of the destination cannot be read: files already in it are not looked for, and may be copied again.</translation>
    </message>
</context>
</TS>
