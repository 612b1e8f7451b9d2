<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name></name>
    <message id="pageSelectOrganizationDropdownValuesYearMonthDay">
        <source>Year-Month-Day</source>
        <translation>Año-Mes-Día</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesYearMonth">
        <source>Year-Month</source>
        <translation>Año-Mes</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesMonthDay">
        <source>Month-Day</source>
        <translation>Mes-Día</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesYear">
        <source>Year</source>
        <translation>Año</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesMonth">
        <source>Month</source>
        <translation>Mes</translation>
    </message>
    <message id="pageSelectOrganizationDropdownValuesDay">
        <source>Day</source>
        <translation>Día</translation>
    </message>
    <message id="globalContinue">
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message id="globalUpdateAvailable">
        <source>Update available</source>
        <translation>Actualización disponible</translation>
    </message>
    <message id="globalUpdate">
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message id="globalCancel">
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message id="globalBack">
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message id="pageHomeTitle">
        <source>Plivra</source>
        <translation>Plivra</translation>
    </message>
    <message id="pageHomeSteps">
        <source>Steps</source>
        <translation>Pasos</translation>
    </message>
    <message id="pageHomeStepSelectFolders">
        <source>Select folders</source>
        <translation>Seleccionar carpetas</translation>
    </message>
    <message id="pageHomeStepSelectFiles">
        <source>Select files</source>
        <translation>Seleccionar archivos</translation>
    </message>
    <message id="pageHomeStepSelectOrganization">
        <source>Select type of organization</source>
        <translation>Seleccionar el tipo de organización</translation>
    </message>
    <message id="pageHomeStepMoveOption">
        <source>Select copy or move</source>
        <translation>Seleccionar copiar o mover</translation>
    </message>
    <message id="pageHomeStepStartProcess">
        <source>Start the process</source>
        <translation>Iniciar el proceso</translation>
    </message>
    <message id="pageHomeStepProcessSummary">
        <source>Process summary</source>
        <translation>Resumen del proceso</translation>
    </message>
    <message id="pageHomeStart">
        <source>Start</source>
        <translation>Empezar</translation>
    </message>
    <message id="pageSelectFoldersTitle">
        <source>Select folders</source>
        <translation>Seleccionar carpetas</translation>
    </message>
    <message id="pageSelectFoldersSelectOriginFolder">
        <source>Select the folder to organize</source>
        <translation>Seleccionar carpeta de origen</translation>
    </message>
    <message id="pageSelectFoldersOriginPath">
        <source>Origin path</source>
        <translation>Ruta de origen</translation>
    </message>
    <message id="pageSelectFoldersSelectDestinationFolder">
        <source>Select the destination folder</source>
        <translation>Seleccionar carpeta de destino</translation>
    </message>
    <message id="pageSelectFoldersDestinationPath">
        <source>Destination path</source>
        <translation>Ruta de destino</translation>
    </message>
    <message id="pageSelectFoldersInfoOriginFolder">
        <source>Analyzing files ...</source>
        <translation>Analizando archivos...</translation>
    </message>
    <message id="pageSelectFoldersErrorInvalidDestination">
        <source>Please select a valid folder either from internal or external storage. Valid folders are: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, and Notifications</source>
        <translation>Por favor, selecciona una carpeta válida ya sea del almacenamiento interno o externo. Las carpetas válidas són: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, Notifications</translation>
    </message>
    <message id="pageSelectFoldersErrorNoFiles">
        <source>No files found on the origin folder</source>
        <translation>No se encontraron archivos en la carpeta de origen</translation>
    </message>
    <message id="pageSelectFoldersErrorScanFailed">
        <source>The origin folder could not be read: </source>
        <translation>No se ha podido leer la carpeta de origen: </translation>
    </message>
    <message id="pageSelectFoldersScanReasonPermissionDenied">
        <source>permission denied</source>
        <translation>permiso denegado</translation>
    </message>
    <message id="pageSelectFoldersScanReasonNotFound">
        <source>no such file or folder</source>
        <translation>no existe el archivo o la carpeta</translation>
    </message>
    <message id="pageSelectFoldersScanReasonNotAFolder">
        <source>not a folder</source>
        <translation>no es una carpeta</translation>
    </message>
    <message id="pageSelectFoldersScanReasonTooManyLinks">
        <source>too many levels of symbolic links</source>
        <translation>demasiados niveles de enlaces simbólicos</translation>
    </message>
    <message id="pageSelectFoldersScanReasonInputOutput">
        <source>input/output error</source>
        <translation>error de entrada/salida</translation>
    </message>
    <message id="pageSelectFilesTitle">
        <source>Select files</source>
        <translation>Seleccionar archivos</translation>
    </message>
    <message id="pageSelectFilesInfo">
        <source>Select the files to be organized</source>
        <translation>Selecciona los archivos a organizar</translation>
    </message>
    <message id="pageSelectFilesFiles">
        <source>files</source>
        <translation>archivos</translation>
    </message>
    <message id="pageFilesTableSelectAll">
        <source>Select all</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message id="pageFilesTableOf">
        <source> of </source>
        <translation> de </translation>
    </message>
    <message id="pageFilesTablePreviousPage">
        <source>Previous page</source>
        <translation>Página anterior</translation>
    </message>
    <message id="pageFilesTableNextPage">
        <source>Next page</source>
        <translation>Página siguiente</translation>
    </message>
    <message id="pageSelectOrganizationTitle">
        <source>Select Organization</source>
        <translation>Seleccionar organización</translation>
    </message>
    <message id="pageSelectOrganizationDateFormat">
        <source>Date Format</source>
        <translation>Formato de fecha</translation>
    </message>
    <message id="pageSelectOrganizationExample">
        <source>The files will be organized in folders by date. For instance, a file created on</source>
        <translation>Los archivos serán organizados en carpetas por fecha. Por ejemplo, un archivo creado el</translation>
    </message>
    <message id="pageSelectOrganizationWillBe">
        <source>will be</source>
        <translation>será</translation>
    </message>
    <message id="pageSelectOrganizationCaptureDate">
        <source>Use the date the photo or video was taken</source>
        <translation>Usar la fecha en que se tomó la foto o el vídeo</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFiles">
        <source>Files without a capture date:</source>
        <translation>Archivos sin fecha de captura:</translation>
    </message>
    <message id="pageSelectOrganizationUndatedByFileTimes">
        <source>Place them by the file&apos;s own dates</source>
        <translation>Colocarlos según las fechas del propio archivo</translation>
    </message>
    <message id="pageSelectOrganizationUndatedSkip">
        <source>Leave them where they are</source>
        <translation>Dejarlos donde están</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolder">
        <source>Put them in the folder</source>
        <translation>Ponerlos en la carpeta</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderName">
        <source>Folder for files without a capture date</source>
        <translation>Carpeta para los archivos sin fecha de captura</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderDefault">
        <source>Undated</source>
        <translation>Sin fecha</translation>
    </message>
    <message id="pageSelectOrganizationUndatedFolderInvalid">
        <source>This name cannot be used for a folder.</source>
        <translation>Este nombre no se puede usar para una carpeta.</translation>
    </message>
    <message id="pageMoveTitle">
        <source>Select the move option</source>
        <translation>Seleccionar opción de movimiento</translation>
    </message>
    <message id="pageMoveCopy">
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message id="pageMoveMove">
        <source>Move</source>
        <translation>Mover</translation>
    </message>
    <message id="pageMoveInfoFolders">
        <source>When files are moved, we don&apos;t move the folders</source>
        <translation>Cuando se mueven los archivos, no se mueven las carpetas</translation>
    </message>
    <message id="pageMoveInfoDeleteEmptyFolders">
        <source>If you want to delete empty folders, check the box below</source>
        <translation>Si desea eliminar las carpetas vacías, marque la casilla a continuación</translation>
    </message>
    <message id="pageMoveDeleteEmptyFolders">
        <source>Delete empty folders</source>
        <translation>Eliminar carpetas vacías</translation>
    </message>
    <message id="pageMoveSkipIdentical">
        <source>Skip files already in the destination</source>
        <translation>Omitir los archivos que ya están en el destino</translation>
    </message>
    <message id="pageMoveSkipIdenticalInDateFolder">
        <source>in its date folder</source>
        <translation>en su carpeta de fecha</translation>
    </message>
    <message id="pageMoveSkipIdenticalAnywhere">
        <source>anywhere in the destination</source>
        <translation>en cualquier lugar del destino</translation>
    </message>
    <message id="pageMoveSkipIdenticalWhere">
        <source>Where to look for files already in the destination</source>
        <translation>Dónde buscar los archivos que ya están en el destino</translation>
    </message>
    <message id="pageMoveNotAvailableAndroid">
        <source>The move option is not yet available on Android</source>
        <translation>La opción de mover aún no está disponible en Android</translation>
    </message>
    <message id="pageMovePreparingFiles">
        <source>Preparing files</source>
        <translation>Preparando archivos</translation>
    </message>
    <message id="pageMovePreview">
        <source>Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message id="pagePreviewTitle">
        <source>Where the files will go</source>
        <translation>Adónde irán los archivos</translation>
    </message>
    <message id="pagePreviewAsCopy">
        <source>If copied</source>
        <translation>Si se copian</translation>
    </message>
    <message id="pagePreviewAsMove">
        <source>If moved</source>
        <translation>Si se mueven</translation>
    </message>
    <message id="pagePreviewWorking">
        <source>Working out where each file goes…</source>
        <translation>Calculando adónde va cada archivo…</translation>
    </message>
    <message id="pagePreviewNothingWritten">
        <source>Nothing is copied or moved until you press the button below.</source>
        <translation>No se copia ni se mueve nada hasta que pulses el botón de abajo.</translation>
    </message>
    <message id="pagePreviewToCopy">
        <source>Files to copy</source>
        <translation>Archivos por copiar</translation>
    </message>
    <message id="pagePreviewToMove">
        <source>Files to move</source>
        <translation>Archivos por mover</translation>
    </message>
    <message id="pagePreviewAlreadyInDestination">
        <source>Already in the destination</source>
        <translation>Ya están en el destino</translation>
    </message>
    <message id="pagePreviewSkipped">
        <source>Staying where they are, no capture date</source>
        <translation>Se quedan donde están, sin fecha de captura</translation>
    </message>
    <message id="pagePreviewNotPlaced">
        <source>Cannot be placed</source>
        <translation>No se podrán colocar</translation>
    </message>
    <message id="pagePreviewDateSources">
        <source>Dates taken from</source>
        <translation>Fechas tomadas de</translation>
    </message>
    <message id="pagePreviewSourceMetadata">
        <source>the photo or video itself</source>
        <translation>la propia foto o el propio vídeo</translation>
    </message>
    <message id="pagePreviewSourceSidecar">
        <source>the photo a sidecar file goes with</source>
        <translation>la foto a la que acompaña un archivo complementario</translation>
    </message>
    <message id="pagePreviewSourceTakeout">
        <source>a cloud export&apos;s JSON file</source>
        <translation>el archivo JSON de una exportación de la nube</translation>
    </message>
    <message id="pagePreviewSourceName">
        <source>the file name</source>
        <translation>el nombre del archivo</translation>
    </message>
    <message id="pagePreviewSourceFileTimes">
        <source>the file&apos;s own times</source>
        <translation>las fechas del propio archivo</translation>
    </message>
    <message id="pagePreviewSourceNone">
        <source>no date</source>
        <translation>sin fecha</translation>
    </message>
    <message id="pagePreviewFolders">
        <source>Date folders</source>
        <translation>Carpetas por fecha</translation>
    </message>
    <message id="pagePreviewFiles">
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message id="pagePreviewFile">
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message id="pagePreviewGoesTo">
        <source>Goes to</source>
        <translation>Va a</translation>
    </message>
    <message id="pagePreviewAlreadyThere">
        <source>already there</source>
        <translation>ya está allí</translation>
    </message>
    <message id="pagePreviewStays">
        <source>stays where it is (no capture date)</source>
        <translation>se queda donde está (sin fecha de captura)</translation>
    </message>
    <message id="pagePreviewList">
        <source>Where each file goes</source>
        <translation>Adónde va cada archivo</translation>
    </message>
    <message id="pagePreviewRefused">
        <source>Nothing would be copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</source>
        <translation>No se copiaría ni movería nada: la carpeta de destino es la carpeta de origen, o una carpeta dentro de ella, a la que se llega por otro camino (el mismo disco o recurso de red montado dos veces).</translation>
    </message>
    <message id="pageMovingTitleCopy">
        <source>Copy files</source>
        <translation>Copiar archivos</translation>
    </message>
    <message id="pageMovingTitleMove">
        <source>Move files</source>
        <translation>Mover archivos</translation>
    </message>
    <message id="pageMovingCopying">
        <source>Copying files</source>
        <translation>Copiando archivos</translation>
    </message>
    <message id="pageMovingMoving">
        <source>Moving files</source>
        <translation>Moviendo archivos</translation>
    </message>
    <message id="pageMovingStopTitle">
        <source>Stop the process?</source>
        <translation>¿Detener el proceso?</translation>
    </message>
    <message id="pageMovingStopQuestion">
        <source>Files are still being placed. If you close Plivra now, it stops after the current file, and the files not yet placed stay where they are.</source>
        <translation>Todavía se están colocando archivos. Si cierras Plivra ahora, se detendrá después del archivo actual y los archivos que aún no se han colocado se quedarán donde están.</translation>
    </message>
    <message id="pageMovingStop">
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message id="pageMovingKeepGoing">
        <source>Keep going</source>
        <translation>Seguir</translation>
    </message>
    <message id="pageMovingFilesOf">
        <source>%1 of %2 files</source>
        <translation>%1 de %2 archivos</translation>
    </message>
    <message id="pageMovingBytesOf">
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
    <message id="pageMovingLeftUnderAMinute">
        <source>less than a minute left</source>
        <translation>queda menos de un minuto</translation>
    </message>
    <message id="pageMovingLeftAboutAMinute">
        <source>about a minute left</source>
        <translation>queda alrededor de un minuto</translation>
    </message>
    <message id="pageMovingLeftMinutes">
        <source>about %1 min left</source>
        <translation>quedan unos %1 min</translation>
    </message>
    <message id="pageMovingLeftHours">
        <source>about %1 h %2 min left</source>
        <translation>quedan aprox. %1 h %2 min</translation>
    </message>
    <message id="pageCompleteTitle">
        <source>Complete</source>
        <translation>Proceso completado</translation>
    </message>
    <message id="pageCompleteCopied">
        <source>Copied</source>
        <translation>Copiados</translation>
    </message>
    <message id="pageCompleteMoved">
        <source>Moved</source>
        <translation>Movidos</translation>
    </message>
    <message id="pageCompleteErrorFiles">
        <source>Error files: </source>
        <translation>Archivos con errores: </translation>
    </message>
    <message id="pageCompleteReturnHome">
        <source>Return to home</source>
        <translation>Volver al inicio</translation>
    </message>
    <message id="pageCompleteWriteOutFailed">
        <source>The copies could not be written to the disk; they may be incomplete.</source>
        <translation>No se han podido escribir las copias en el disco; puede que estén incompletas.</translation>
    </message>
    <message id="pageCompleteRefused">
        <source>Nothing was copied or moved: the destination folder is the origin folder, or a folder inside it, reached another way (the same disk or network share mounted twice).</source>
        <translation>No se ha copiado ni movido nada: la carpeta de destino es la carpeta de origen, o una carpeta dentro de ella, a la que se llega por otro camino (el mismo disco o recurso de red montado dos veces).</translation>
    </message>
    <message id="pageCompleteAlreadyInDestination">
        <source>Already in the destination</source>
        <translation>Ya estaban en el destino</translation>
    </message>
    <message id="pageCompleteSkippedUndated">
        <source>Skipped, no capture date</source>
        <translation>Omitidos, sin fecha de captura</translation>
    </message>
    <message id="pageCompleteByCaptureDate">
        <source>by capture date</source>
        <translation>por fecha de captura</translation>
    </message>
    <message id="pageCompleteByFileTimes">
        <source>by file times</source>
        <translation>por fechas del archivo</translation>
    </message>
    <message id="pageCompleteWithoutDate">
        <source>without a capture date</source>
        <translation>sin fecha de captura</translation>
    </message>
    <message id="pageErrorFilesShow">
        <source>Show error files</source>
        <translation>Mostrar archivos con errores</translation>
    </message>
    <message id="pageErrorFilesList">
        <source>Files not placed and the reason for each</source>
        <translation>Archivos que no se han colocado y el motivo de cada uno</translation>
    </message>
    <message id="pageSettingsTitle">
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message id="pageSettingsChangeLanguage">
        <source>Change language</source>
        <translation>Cambiar idioma</translation>
    </message>
    <message id="pageSettingsVersion">
        <source>Version</source>
        <translation>Versión</translation>
    </message>
    <message id="pageSettingsFeedback">
        <source>Contact, bugs, suggestions...</source>
        <translation>Contactar, errores, sugerencias...</translation>
    </message>
    <message id="pageSettingsFeedbackPlaceholder">
        <source>Enter your feedback here</source>
        <translation>Ingresa tus comentarios aquí</translation>
    </message>
    <message id="pageSettingsFeedbackValidator">
        <source>Please enter a value</source>
        <translation>Por favor ingresa un valor</translation>
    </message>
    <message id="pageSettingsFeedbackSubmit">
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message id="pageSettingsFeedbackSuccess">
        <source>Feedback sent successfully, thank you!</source>
        <translation>Comentarios enviados exitosamente, ¡gracias!</translation>
    </message>
    <message id="pageSettingsFeedbackError">
        <source>Error sending feedback</source>
        <translation>Error al enviar los comentarios</translation>
    </message>
    <!-- The run's undo and the files already in the destination. -->
    <message id="pageMoveRunOptions">
        <source>For copies and moves</source>
        <translation>Al copiar y al mover</translation>
    </message>
    <message id="pageMoveVerifyCopies">
        <source>Check every copy on the disk</source>
        <translation>Comprobar cada copia en el disco</translation>
    </message>
    <message id="pageMoveVerifyCopiesHint">
        <source>Each copy is read back from the disk and compared with its original before it counts. It takes longer; a move to another disk always does it.</source>
        <translation>Cada copia se vuelve a leer del disco y se compara con el original antes de darla por buena. Tarda más; al mover a otro disco se hace siempre.</translation>
    </message>
    <message id="pageAlreadyInDestinationShow">
        <source>Show the files already in the destination</source>
        <translation>Mostrar los archivos que ya estaban en el destino</translation>
    </message>
    <message id="pageAlreadyInDestinationList">
        <source>Files already in the destination and where their copy is</source>
        <translation>Archivos que ya estaban en el destino y dónde está su copia</translation>
    </message>
    <message id="pageCompleteUndo">
        <source>Undo this run</source>
        <translation>Deshacer esta operación</translation>
    </message>
    <message id="pageCompleteUndoing">
        <source>Undoing the run…</source>
        <translation>Deshaciendo la operación…</translation>
    </message>
    <message id="pageCompleteUndone">
        <source>The run was undone</source>
        <translation>Se ha deshecho la operación</translation>
    </message>
    <message id="pageCompleteUndoKept">
        <source>Could not be undone: </source>
        <translation>No se han podido deshacer: </translation>
    </message>
    <message id="pageCompleteUndoFailed">
        <source>The run cannot be undone: %1</source>
        <translation>No se puede deshacer la operación: %1</translation>
    </message>
    <message id="pageUndoKeptTitle">
        <source>Not undone</source>
        <translation>No deshecho</translation>
    </message>
    <message id="pageUndoKeptShow">
        <source>Show what could not be undone</source>
        <translation>Mostrar lo que no se ha podido deshacer</translation>
    </message>
    <message id="pageUndoKeptList">
        <source>Files not undone and the reason for each</source>
        <translation>Archivos que no se han podido deshacer y el motivo de cada uno</translation>
    </message>
    <message id="pageSkippedUndatedShow">
        <source>Show the files without a capture date</source>
        <translation>Mostrar los archivos sin fecha de captura</translation>
    </message>
    <message id="pageSkippedUndatedList">
        <source>Files left where they were, without a capture date</source>
        <translation>Archivos que se han quedado donde estaban, sin fecha de captura</translation>
    </message>
    <message id="pageMovingStopping">
        <source>Stopping after the current file…</source>
        <translation>Deteniendo después del archivo actual…</translation>
    </message>
    <message id="pageCompleteStopped">
        <source>Not placed (stopped)</source>
        <translation>Sin colocar (detenido)</translation>
    </message>
    <message id="pageSelectOrganizationCountingDates">
        <source>Working out the dates of the files…</source>
        <translation>Calculando las fechas de los archivos…</translation>
    </message>
    <!-- A destination folder that could not be searched for copies. -->
    <message id="pageCompleteFolderNotSearched">
        <source>The folder %1 of the destination could not be read: files already in it were not looked for, and may have been copied again.</source>
        <translation>No se ha podido leer la carpeta %1 del destino: no se han buscado los archivos que ya había en ella, y puede que se hayan vuelto a copiar.</translation>
    </message>
    <!-- On the preview: a destination folder that cannot be searched for copies. -->
    <message id="pagePreviewFolderNotSearched">
        <source>The folder %1 of the destination cannot be read: files already in it are not looked for, and may be copied again.</source>
        <translation>No se puede leer la carpeta %1 del destino: no se buscan los archivos que ya hay en ella, y puede que se vuelvan a copiar.</translation>
    </message>
</context>
</TS>
