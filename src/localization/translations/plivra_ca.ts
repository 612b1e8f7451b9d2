<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ca" sourcelanguage="en">
<context>
    <name></name>
    <message id="pageSelectOrganizationDropdownValuesYearMonthDay">
        <source>Year-Month-Day</source>
        <translation>Any-Mes-Dia</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesYearMonth">
        <source>Year-Month</source>
        <translation>Any-Mes</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesMonthDay">
        <source>Month-Day</source>
        <translation>Mes-Dia</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesYear">
        <source>Year</source>
        <translation>Any</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesMonth">
        <source>Month</source>
        <translation>Mes</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesDay">
        <source>Day</source>
        <translation>Dia</translation>
    </message>
    <message id="globalContinue">
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message id="globalUpdateAvailable">
        <source>Update available</source>
        <translation>Actualització disponible</translation>
    </message>
    <message id="globalUpdate">
        <source>Update</source>
        <translation>Actualitzar</translation>
    </message>
    <message id="globalCancel">
        <source>Cancel</source>
        <translation>Cancel·lar</translation>
    </message>
    <message id="globalBack">
        <source>Back</source>
        <translation>Enrere</translation>
    </message>
    <message id="pageHomeTitle">
        <source>Plivra</source>
        <translation>Plivra</translation>
    </message>
    <message id="pageHomeSteps">
        <source>Steps</source>
        <translation>Passos</translation>
    </message>
    <message id="pageHomeStepSelectFolders">
        <source>Select folders</source>
        <translation>Seleccionar carpetes</translation>
    </message>
    <message id="pageHomeStepSelectFiles">
        <source>Select files</source>
        <translation>Seleccionar arxius</translation>
    </message>
    <message id="pageHomeStepSelectOrganization">
        <source>Select type of organization</source>
        <translation>Seleccionar el tipus d&apos;organització</translation>
    </message>
    <message id="pageHomeStepMoveOption">
        <source>Select copy or move</source>
        <translation>Seleccionar copiar o moure</translation>
    </message>
    <message id="pageHomeStepStartProcess">
        <source>Start the process</source>
        <translation>Iniciar el procés</translation>
    </message>
    <message id="pageHomeStepProcessSummary">
        <source>Process summary</source>
        <translation>Resum del procés</translation>
    </message>
    <message id="pageHomeStart">
        <source>Start</source>
        <translation>Començar</translation>
    </message>
    <message id="pageSelectFoldersTitle">
        <source>Select folders</source>
        <translation>Seleccionar carpetes</translation>
    </message>
    <message id="pageSelectFoldersSelectOriginFolder">
        <source>Select the folder to organize</source>
        <translation>Selecciona la carpeta d&apos;origen</translation>
    </message>
    <message id="pageSelectFoldersOriginPath">
        <source>Origin path</source>
        <translation>Ruta d&apos;origen</translation>
    </message>
    <message id="pageSelectFoldersSelectDestinationFolder">
        <source>Select the destination folder</source>
        <translation>Selecciona la carpeta de destí</translation>
    </message>
    <message id="pageSelectFoldersDestinationPath">
        <source>Destination path</source>
        <translation>Ruta de destí</translation>
    </message>
    <message id="pageSelectFoldersInfoOriginFolder">
        <source>Analyzing files ...</source>
        <translation>Analitzant els fitxers ...</translation>
    </message>
    <message id="pageSelectFoldersErrorInvalidDestination">
        <source>Please select a valid folder either from internal or external storage. Valid folders are: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, and Notifications</source>
        <translation>Si us plau, selecciona una carpeta vàlida ja sigui de l&apos;emmagatzematge intern o extern. Les carpetes vàlides són: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones i Notifications</translation>
    </message>
    <message id="pageSelectFoldersErrorNoFiles">
        <source>No files found on the origin folder</source>
        <translation>No s&apos;han trobat fitxers a la carpeta d&apos;origen</translation>
    </message>
    <message id="pageSelectFoldersErrorScanFailed">
        <source>The origin folder could not be read: </source>
        <translation>No s&apos;ha pogut llegir la carpeta d&apos;origen: </translation>
    </message>
    <message id="pageSelectFoldersScanReasonPermissionDenied">
        <source>permission denied</source>
        <translation>permís denegat</translation>
    </message>
    <message id="pageSelectFoldersScanReasonNotFound">
        <source>no such file or folder</source>
        <translation>no existeix el fitxer o la carpeta</translation>
    </message>
    <message id="pageSelectFoldersScanReasonNotAFolder">
        <source>not a folder</source>
        <translation>no és una carpeta</translation>
    </message>
    <message id="pageSelectFoldersScanReasonTooManyLinks">
        <source>too many levels of symbolic links</source>
        <translation>massa nivells d&apos;enllaços simbòlics</translation>
    </message>
    <message id="pageSelectFoldersScanReasonInputOutput">
        <source>input/output error</source>
        <translation>error d&apos;entrada/sortida</translation>
    </message>
    <message id="pageSelectFilesTitle">
        <source>Select files</source>
        <translation>Seleccionar fitxers</translation>
    </message>
    <message id="pageSelectFilesInfo">
        <source>Select the files to be organized</source>
        <translation>Selecciona els fitxers a organitzar</translation>
    </message>
    <message id="pageSelectFilesFiles">
        <source>files</source>
        <translation>fitxers</translation>
    </message>
    <message id="pageFilesTableSelectAll">
        <source>Select all</source>
        <translation>Seleccionar-ho tot</translation>
    </message>
    <message id="pageFilesTableOf">
        <source> of </source>
        <translation> de </translation>
    </message>
    <message id="pageFilesTablePreviousPage">
        <source>Previous page</source>
        <translation>Pàgina anterior</translation>
    </message>
    <message id="pageFilesTableNextPage">
        <source>Next page</source>
        <translation>Pàgina següent</translation>
    </message>
    <message id="pageSelectOrganizationTitle">
        <source>Select Organization</source>
        <translation>Seleccionar Organització</translation>
    </message>
    <message id="pageSelectOrganizationDateFormat">
        <source>Date Format</source>
        <translation>Format de data</translation>
    </message>
    <message id="pageSelectOrganizationExample">
        <source>The files will be organized in folders by date. For instance, a file created on</source>
        <translation>Els fitxers seran organitzats en carpetes per data. Per exemple, un fitxer creat el</translation>
    </message>
    <message id="pageSelectOrganizationWillBe">
        <source>will be</source>
        <translation>serà</translation>
    </message>
    <message id="pageSelectOrganizationCaptureDate">
        <source>Use the date the photo or video was taken</source>
        <translation>Fes servir la data en què es va fer la foto o el vídeo</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFiles">
        <source>Files without a capture date:</source>
        <translation>Fitxers sense data de captura:</translation>
    </message>
    <message id="pageSelectOrganizationUndatedByFileTimes">
        <source>Place them by the file&apos;s own dates</source>
        <translation>Col·loca&apos;ls segons les dates del mateix fitxer</translation>
    </message>
    <message id="pageSelectOrganizationUndatedSkip">
        <source>Leave them where they are</source>
        <translation>Deixa&apos;ls on són</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolder">
        <source>Put them in the folder</source>
        <translation>Posa&apos;ls a la carpeta</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderName">
        <source>Folder for files without a capture date</source>
        <translation>Carpeta per als fitxers sense data de captura</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderDefault">
        <source>Undated</source>
        <translation>Sense data</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderInvalid">
        <source>This name cannot be used for a folder.</source>
        <translation>Aquest nom no es pot fer servir per a una carpeta.</translation>
    </message>
    <message id="pageMoveTitle">
        <source>Select the move option</source>
        <translation>Selecciona l&apos;opció de moviment</translation>
    </message>
    <message id="pageMoveCopy">
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message id="pageMoveMove">
        <source>Move</source>
        <translation>Moure</translation>
    </message>
    <message id="pageMoveInfoFolders">
        <source>When files are moved, we don&apos;t move the folders</source>
        <translation>Quan es mouen els fitxers, no es mouen les carpetes</translation>
    </message>
    <message id="pageMoveInfoDeleteEmptyFolders">
        <source>If you want to delete empty folders, check the box below</source>
        <translation>Si vols eliminar les carpetes buides, marca la casella a sota</translation>
    </message>
    <message id="pageMoveDeleteEmptyFolders">
        <source>Delete empty folders</source>
        <translation>Eliminar carpetes buides</translation>
    </message>
    <message id="pageMoveSkipIdentical">
        <source>Skip files already in the destination</source>
        <translation>Ometre els fitxers que ja són a la destinació</translation>
    </message>
    <message id="pageMoveSkipIdenticalInDateFolder">
        <source>in its date folder</source>
        <translation>a la seva carpeta de data</translation>
    </message>
    <message id="pageMoveSkipIdenticalAnywhere">
        <source>anywhere in the destination</source>
        <translation>a qualsevol lloc de la destinació</translation>
    </message>
    <message id="pageMoveSkipIdenticalWhere">
        <source>Where to look for files already in the destination</source>
        <translation>On cal buscar els fitxers que ja són a la destinació</translation>
    </message>
    <message id="pageMoveNotAvailableAndroid">
        <source>The move option is not yet available on Android</source>
        <translation>La opció de moure encara no està disponible a Android</translation>
    </message>
    <message id="pageMovePreparingFiles">
        <source>Preparing files</source>
        <translation>Preparant fitxers</translation>
    </message>
    <message id="pageMovePreview">
        <source>Preview</source>
        <translation>Previsualització</translation>
    </message>
    <message id="pagePreviewTitle">
        <source>Where the files will go</source>
        <translation>On aniran els fitxers</translation>
    </message>
    <message id="pagePreviewAsCopy">
        <source>If copied</source>
        <translation>Si es copien</translation>
    </message>
    <message id="pagePreviewAsMove">
        <source>If moved</source>
        <translation>Si es mouen</translation>
    </message>
    <message id="pagePreviewWorking">
        <source>Working out where each file goes…</source>
        <translation>Calculant on va cada fitxer…</translation>
    </message>
    <message id="pagePreviewNothingWritten">
        <source>Nothing is copied or moved until you press the button below.</source>
        <translation>No es copia ni es mou res fins que premis el botó de sota.</translation>
    </message>
    <message id="pagePreviewToCopy">
        <source>Files to copy</source>
        <translation>Fitxers per copiar</translation>
    </message>
    <message id="pagePreviewToMove">
        <source>Files to move</source>
        <translation>Fitxers per moure</translation>
    </message>
    <message id="pagePreviewAlreadyInDestination">
        <source>Already in the destination</source>
        <translation>Ja són a la destinació</translation>
    </message>
    <message id="pagePreviewSkipped">
        <source>Staying where they are, no capture date</source>
        <translation>Es queden on són, sense data de captura</translation>
    </message>
    <message id="pagePreviewNotPlaced">
        <source>Cannot be placed</source>
        <translation>No es podran col·locar</translation>
    </message>
    <message id="pagePreviewDateSources">
        <source>Dates taken from</source>
        <translation>Dates preses de</translation>
    </message>
    <message id="pagePreviewSourceMetadata">
        <source>the photo or video itself</source>
        <translation>la mateixa foto o el mateix vídeo</translation>
    </message>
    <message id="pagePreviewSourceSidecar">
        <source>the photo a sidecar file goes with</source>
        <translation>la foto que acompanya un fitxer complementari</translation>
    </message>
    <message id="pagePreviewSourceTakeout">
        <source>a cloud export&apos;s JSON file</source>
        <translation>el fitxer JSON d&apos;una exportació del núvol</translation>
    </message>
    <message id="pagePreviewSourceName">
        <source>the file name</source>
        <translation>el nom del fitxer</translation>
    </message>
    <message id="pagePreviewSourceFileTimes">
        <source>the file&apos;s own times</source>
        <translation>les dates del mateix fitxer</translation>
    </message>
    <message id="pagePreviewSourceNone">
        <source>no date</source>
        <translation>sense data</translation>
    </message>
    <message id="pagePreviewFolders">
        <source>Date folders</source>
        <translation>Carpetes per data</translation>
    </message>
    <message id="pagePreviewFiles">
        <source>Files</source>
        <translation>Fitxers</translation>
    </message>
    <message id="pagePreviewFile">
        <source>File</source>
        <translation>Fitxer</translation>
    </message>
    <message id="pagePreviewGoesTo">
        <source>Goes to</source>
        <translation>Va a</translation>
    </message>
    <message id="pagePreviewAlreadyThere">
        <source>already there</source>
        <translation>ja hi és</translation>
    </message>
    <message id="pagePreviewStays">
        <source>stays where it is (no capture date)</source>
        <translation>es queda on és (sense data de captura)</translation>
    </message>
    <message id="pagePreviewList">
        <source>Where each file goes</source>
        <translation>On va cada fitxer</translation>
    </message>
    <message id="pagePreviewRefused">
        <source>Nothing would be copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</source>
        <translation>No es copiaria ni mouria res: la carpeta de destinació és la carpeta d&apos;origen, o una carpeta de dins seu, a la qual s&apos;arriba per un altre camí (el mateix disc o recurs de xarxa muntat dues vegades).</translation>
    </message>
    <message id="pageMovingTitleCopy">
        <source>Copy files</source>
        <translation>Copiant fitxers</translation>
    </message>
    <message id="pageMovingTitleMove">
        <source>Move files</source>
        <translation>Movent fitxers</translation>
    </message>
    <message id="pageMovingCopying">
        <source>Copying files</source>
        <translation>Copiant fitxers</translation>
    </message>
    <message id="pageMovingMoving">
        <source>Moving files</source>
        <translation>Movent fitxers</translation>
    </message>
    <message id="pageMovingStopTitle">
        <source>Stop the process?</source>
        <translation>Aturar el procés?</translation>
    </message>
    <message id="pageMovingStopQuestion">
        <source>Files are still being placed. If you close Plivra now, it stops after the current file, and the files not yet placed stay where they are.</source>
        <translation>Encara s&apos;estan col·locant fitxers. Si tanques Plivra ara, s&apos;aturarà després del fitxer actual i els fitxers que encara no s&apos;han col·locat es quedaran on són.</translation>
    </message>
    <message id="pageMovingStop">
        <source>Stop</source>
        <translation>Aturar</translation>
    </message>
    <message id="pageMovingKeepGoing">
        <source>Keep going</source>
        <translation>Continuar</translation>
    </message>
    <message id="pageMovingFilesOf">
        <source>%1 of %2 files</source>
        <translation>%1 de %2 fitxers</translation>
    </message>
    <message id="pageMovingBytesOf">
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message id="pageMovingLeftUnderAMinute">
        <source>less than a minute left</source>
        <translation>queda menys d&apos;un minut</translation>
    </message>
    <message id="pageMovingLeftAboutAMinute">
        <source>about a minute left</source>
        <translation>queda aproximadament un minut</translation>
    </message>
    <message id="pageMovingLeftMinutes">
        <source>about %1 min left</source>
        <translation>queden uns %1 min</translation>
    </message>
    <message id="pageMovingLeftHours">
        <source>about %1 h %2 min left</source>
        <translation>queden aprox. %1 h %2 min</translation>
    </message>
    <message id="pageCompleteTitle">
        <source>Complete</source>
        <translation>Procés completat</translation>
    </message>
    <message id="pageCompleteCopied">
        <source>Copied</source>
        <translation>Copiats</translation>
    </message>
    <message id="pageCompleteMoved">
        <source>Moved</source>
        <translation>Moguts</translation>
    </message>
    <message id="pageCompleteErrorFiles">
        <source>Error files: </source>
        <translation>Fitxers amb algun error: </translation>
    </message>
    <message id="pageCompleteReturnHome">
        <source>Return to home</source>
        <translation>Tornar a començar</translation>
    </message>
    <message id="pageCompleteWriteOutFailed">
        <source>The copies could not be written to the disk; they may be incomplete.</source>
        <translation>No s&apos;han pogut escriure les còpies al disc; és possible que estiguin incompletes.</translation>
    </message>
    <message id="pageCompleteRefused">
        <source>Nothing was copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</source>
        <translation>No s&apos;ha copiat ni mogut res: la carpeta de destinació és la carpeta d&apos;origen, o una carpeta de dins seu, a la qual s&apos;arriba per un altre camí (el mateix disc o recurs de xarxa muntat dues vegades).</translation>
    </message>
    <message id="pageCompleteAlreadyInDestination">
        <source>Already in the destination</source>
        <translation>Ja eren a la destinació</translation>
    </message>
    <message id="pageCompleteSkippedUndated">
        <source>Skipped, no capture date</source>
        <translation>Omesos, sense data de captura</translation>
    </message>
    <message id="pageCompleteByCaptureDate">
        <source>by capture date</source>
        <translation>per data de captura</translation>
    </message>
    <message id="pageCompleteByFileTimes">
        <source>by file times</source>
        <translation>per dates del fitxer</translation>
    </message>
    <message id="pageCompleteWithoutDate">
        <source>without a capture date</source>
        <translation>sense data de captura</translation>
    </message>
    <message id="pageErrorFilesShow">
        <source>Show error files</source>
        <translation>Mostrar fitxers amb errors</translation>
    </message>
    <message id="pageErrorFilesList">
        <source>Files not placed and the reason for each</source>
        <translation>Fitxers que no s&apos;han col·locat i el motiu de cadascun</translation>
    </message>
    <message id="pageSettingsTitle">
        <source>Settings</source>
        <translation>Configuració</translation>
    </message>
    <message id="pageSettingsChangeLanguage">
        <source>Change language</source>
        <translation>Canviar idioma</translation>
    </message>
    <message id="pageSettingsVersion">
        <source>Version</source>
        <translation>Versió</translation>
    </message>
    <message id="pageSettingsFeedback">
        <source>Contact, bugs, suggestions...</source>
        <translation>Contactar, errors, suggeriments ...</translation>
    </message>
    <message id="pageSettingsFeedbackPlaceholder">
        <source>Enter your feedback here</source>
        <translation>Introduïu aquí els vostres comentaris</translation>
    </message>
    <message id="pageSettingsFeedbackValidator">
        <source>Please enter a value</source>
        <translation>Si us plau, introdueix un valor</translation>
    </message>
    <message id="pageSettingsFeedbackSubmit">
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message id="pageSettingsFeedbackSuccess">
        <source>Feedback sent successfully, thank you!</source>
        <translation>Comentaris enviats amb èxit, gràcies!</translation>
    </message>
    <message id="pageSettingsFeedbackError">
        <source>Error sending feedback</source>
        <translation>Error en enviar els comentaris</translation>
    </message>
    <!-- The run's undo and the files already in the destination. -->
    <message id="pageMoveRunOptions">
        <source>For copies and moves</source>
        <translation>En copiar i en moure</translation>
    </message>
    <message id="pageMoveVerifyCopies">
        <source>Check every copy on the disk</source>
        <translation>Comprovar cada còpia al disc</translation>
    </message>
    <message id="pageMoveVerifyCopiesHint">
        <source>Each copy is read back from the disk and compared with its original before it counts. It takes longer; a move to another disk always does it.</source>
        <translation>Cada còpia es torna a llegir del disc i es compara amb l&apos;original abans de donar-la per bona. Triga més; en moure a un altre disc es fa sempre.</translation>
    </message>
    <message id="pageAlreadyInDestinationShow">
        <source>Show the files already in the destination</source>
        <translation>Mostrar els fitxers que ja eren a la destinació</translation>
    </message>
    <message id="pageAlreadyInDestinationList">
        <source>Files already in the destination and where their copy is</source>
        <translation>Fitxers que ja eren a la destinació i on és la seva còpia</translation>
    </message>
    <message id="pageCompleteUndo">
        <source>Undo this run</source>
        <translation>Desfer aquesta operació</translation>
    </message>
    <message id="pageCompleteUndoing">
        <source>Undoing the run…</source>
        <translation>Desfent l&apos;operació…</translation>
    </message>
    <message id="pageCompleteUndone">
        <source>The run was undone</source>
        <translation>S&apos;ha desfet l&apos;operació</translation>
    </message>
    <message id="pageCompleteUndoKept">
        <source>Could not be undone: </source>
        <translation>No s&apos;han pogut desfer: </translation>
    </message>
    <message id="pageCompleteUndoFailed">
        <source>The run cannot be undone: %1</source>
        <translation>No es pot desfer l&apos;operació: %1</translation>
    </message>
    <message id="pageUndoKeptTitle">
        <source>Not undone</source>
        <translation>No desfet</translation>
    </message>
    <message id="pageUndoKeptShow">
        <source>Show what could not be undone</source>
        <translation>Mostrar el que no s&apos;ha pogut desfer</translation>
    </message>
    <message id="pageUndoKeptList">
        <source>Files not undone and the reason for each</source>
        <translation>Fitxers que no s&apos;han pogut desfer i el motiu de cadascun</translation>
    </message>
    <message id="pageSkippedUndatedShow">
        <source>Show the files without a capture date</source>
        <translation>Mostrar els fitxers sense data de captura</translation>
    </message>
    <message id="pageSkippedUndatedList">
        <source>Files left where they were, without a capture date</source>
        <translation>Fitxers que s&apos;han quedat on eren, sense data de captura</translation>
    </message>
    <message id="pageMovingStopping">
        <source>Stopping after the current file…</source>
        <translation>S&apos;està aturant després del fitxer actual…</translation>
    </message>
    <message id="pageCompleteStopped">
        <source>Not placed (stopped)</source>
        <translation>Sense col·locar (aturat)</translation>
    </message>
    <message id="pageSelectOrganizationCountingDates">
        <source>Working out the dates of the files…</source>
        <translation>Calculant les dates dels fitxers…</translation>
    </message>
    <!-- A destination folder that could not be searched for copies. -->
    <message id="pageCompleteFolderNotSearched">
        <source>The folder %1 of the destination could not be read: files already in it were not looked for, and may have been copied again.</source>
        <translation>No s&apos;ha pogut llegir la carpeta %1 de la destinació: no s&apos;hi han buscat els fitxers que ja hi havia, i potser s&apos;han tornat a copiar.</translation>
    </message>
    <!-- On the preview: a destination folder that cannot be searched for copies. -->
    <message id="pagePreviewFolderNotSearched">
        <source>The folder %1 of the destination cannot be read: files already in it are not looked for, and may be copied again.</source>
        <translation>No es pot llegir la carpeta %1 de la destinació: no s&apos;hi busquen els fitxers que ja hi ha, i potser es tornaran a copiar.</translation>
    </message>
</context>
</TS>
