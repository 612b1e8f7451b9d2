/*
 * Checks the English, Spanish and Catalan texts of the application and the ways code reaches them:
 * by locale, through the loader, and from a widget through the scope above it. The tables at the
 * top hold the expected texts; the `_data` slots cross them with the list of languages, and the
 * tests look up a catalogue for each row and compare what it returns. Failures are covered too: an
 * unsupported locale must throw, and a widget with no catalogue above it must abort, which is
 * tried in a forked child so that the test program survives. The last test covers Qt's own texts,
 * which come from translators installed for the whole application and not from these catalogues.
 */
#include "localization/app_localizations.h"
#include "localization/localization_scope.h"
#include "localization/toolkit_translations.h"

#include <QDialog>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Accessor = QString (AppLocalizations::*)() const;

// One row of the table below: an accessor and what it must return in each language. The views own
// nothing; they point at string literals, which live as long as the program. Rows are filled by
// position and the three texts have the same type, so the compiler does not notice two languages
// in the wrong order.
struct KeyTexts {
    // Used only to name the test row; the text that gets compared is chosen by the accessor.
    const char* key;
    // Takes no arguments, so a text with values in it cannot have a row here; those are checked by
    // textsWithValuesPutThemWhereTheLanguageDoes.
    Accessor accessor;
    // English, Spanish, Catalan is also the parameter order of textIn, which gets these three
    // fields one after the other.
    QStringView english;
    QStringView spanish;
    QStringView catalan;
};

// Every plain key with its exact text in the three languages.
const KeyTexts keyTexts[] = {
    {"globalContinue", &AppLocalizations::globalContinue, u"Continue", u"Continuar", u"Continuar"},
    {"globalUpdateAvailable", &AppLocalizations::globalUpdateAvailable, u"Update available",
     u"Actualización disponible", u"Actualització disponible"},
    {"globalUpdate", &AppLocalizations::globalUpdate, u"Update", u"Actualizar", u"Actualitzar"},
    {"globalCancel", &AppLocalizations::globalCancel, u"Cancel", u"Cancelar", u"Cancel·lar"},
    {"globalBack", &AppLocalizations::globalBack, u"Back", u"Atrás", u"Enrere"},
    {"pageHomeTitle", &AppLocalizations::pageHomeTitle, u"Plivra", u"Plivra", u"Plivra"},
    {"pageHomeSteps", &AppLocalizations::pageHomeSteps, u"Steps", u"Pasos", u"Passos"},
    {"pageHomeStepSelectFolders", &AppLocalizations::pageHomeStepSelectFolders, u"Select folders",
     u"Seleccionar carpetas", u"Seleccionar carpetes"},
    {"pageHomeStepSelectFiles", &AppLocalizations::pageHomeStepSelectFiles, u"Select files", u"Seleccionar archivos",
     u"Seleccionar arxius"},
    {"pageHomeStepSelectOrganization", &AppLocalizations::pageHomeStepSelectOrganization,
     u"Select type of organization", u"Seleccionar el tipo de organización", u"Seleccionar el tipus d'organització"},
    {"pageHomeStepMoveOption", &AppLocalizations::pageHomeStepMoveOption, u"Select copy or move",
     u"Seleccionar copiar o mover", u"Seleccionar copiar o moure"},
    {"pageHomeStepStartProcess", &AppLocalizations::pageHomeStepStartProcess, u"Start the process",
     u"Iniciar el proceso", u"Iniciar el procés"},
    {"pageHomeStepProcessSummary", &AppLocalizations::pageHomeStepProcessSummary, u"Process summary",
     u"Resumen del proceso", u"Resum del procés"},
    {"pageHomeStart", &AppLocalizations::pageHomeStart, u"Start", u"Empezar", u"Començar"},
    {"pageSelectFoldersTitle", &AppLocalizations::pageSelectFoldersTitle, u"Select folders", u"Seleccionar carpetas",
     u"Seleccionar carpetes"},
    {"pageSelectFoldersSelectOriginFolder", &AppLocalizations::pageSelectFoldersSelectOriginFolder,
     u"Select the folder to organize", u"Seleccionar carpeta de origen", u"Selecciona la carpeta d'origen"},
    {"pageSelectFoldersOriginPath", &AppLocalizations::pageSelectFoldersOriginPath, u"Origin path", u"Ruta de origen",
     u"Ruta d'origen"},
    {"pageSelectFoldersSelectDestinationFolder", &AppLocalizations::pageSelectFoldersSelectDestinationFolder,
     u"Select the destination folder", u"Seleccionar carpeta de destino", u"Selecciona la carpeta de destí"},
    {"pageSelectFoldersDestinationPath", &AppLocalizations::pageSelectFoldersDestinationPath, u"Destination path",
     u"Ruta de destino", u"Ruta de destí"},
    {"pageSelectFoldersInfoOriginFolder", &AppLocalizations::pageSelectFoldersInfoOriginFolder, u"Analyzing files ...",
     u"Analizando archivos...", u"Analitzant els fitxers ..."},
    {"pageSelectFoldersErrorInvalidDestination", &AppLocalizations::pageSelectFoldersErrorInvalidDestination,
     u"Please select a valid folder either from internal or external storage. Valid folders are: DCIM, Pictures, "
     u"Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, and Notifications",
     u"Por favor, selecciona una carpeta válida ya sea del almacenamiento interno o externo. Las carpetas válidas són: "
     u"DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones, Notifications",
     u"Si us plau, selecciona una carpeta vàlida ja sigui de l'emmagatzematge intern o extern. Les carpetes vàlides "
     u"són: DCIM, Pictures, Documents, Movies, Alarms, Audiobooks, Music, Podcasts, Ringtones i Notifications"},
    {"pageSelectFoldersErrorNoFiles", &AppLocalizations::pageSelectFoldersErrorNoFiles,
     u"No files found on the origin folder", u"No se encontraron archivos en la carpeta de origen",
     u"No s'han trobat fitxers a la carpeta d'origen"},
    {"pageSelectFoldersErrorScanFailed", &AppLocalizations::pageSelectFoldersErrorScanFailed,
     u"The origin folder could not be read: ", u"No se ha podido leer la carpeta de origen: ",
     u"No s'ha pogut llegir la carpeta d'origen: "},
    {"pageSelectFoldersScanReasonPermissionDenied", &AppLocalizations::pageSelectFoldersScanReasonPermissionDenied,
     u"permission denied", u"permiso denegado", u"permís denegat"},
    {"pageSelectFoldersScanReasonNotFound", &AppLocalizations::pageSelectFoldersScanReasonNotFound,
     u"no such file or folder", u"no existe el archivo o la carpeta", u"no existeix el fitxer o la carpeta"},
    {"pageSelectFoldersScanReasonNotAFolder", &AppLocalizations::pageSelectFoldersScanReasonNotAFolder, u"not a folder",
     u"no es una carpeta", u"no és una carpeta"},
    {"pageSelectFoldersScanReasonTooManyLinks", &AppLocalizations::pageSelectFoldersScanReasonTooManyLinks,
     u"too many levels of symbolic links", u"demasiados niveles de enlaces simbólicos",
     u"massa nivells d'enllaços simbòlics"},
    {"pageSelectFoldersScanReasonInputOutput", &AppLocalizations::pageSelectFoldersScanReasonInputOutput,
     u"input/output error", u"error de entrada/salida", u"error d'entrada/sortida"},
    {"pageSelectFilesTitle", &AppLocalizations::pageSelectFilesTitle, u"Select files", u"Seleccionar archivos",
     u"Seleccionar fitxers"},
    {"pageSelectFilesInfo", &AppLocalizations::pageSelectFilesInfo, u"Select the files to be organized",
     u"Selecciona los archivos a organizar", u"Selecciona els fitxers a organitzar"},
    {"pageSelectFilesFiles", &AppLocalizations::pageSelectFilesFiles, u"files", u"archivos", u"fitxers"},
    {"pageFilesTableSelectAll", &AppLocalizations::pageFilesTableSelectAll, u"Select all", u"Seleccionar todo",
     u"Seleccionar-ho tot"},
    {"pageFilesTableOf", &AppLocalizations::pageFilesTableOf, u" of ", u" de ", u" de "},
    {"pageFilesTablePreviousPage", &AppLocalizations::pageFilesTablePreviousPage, u"Previous page", u"Página anterior",
     u"Pàgina anterior"},
    {"pageFilesTableNextPage", &AppLocalizations::pageFilesTableNextPage, u"Next page", u"Página siguiente",
     u"Pàgina següent"},
    {"pageSelectOrganizationTitle", &AppLocalizations::pageSelectOrganizationTitle, u"Select Organization",
     u"Seleccionar organización", u"Seleccionar Organització"},
    {"pageSelectOrganizationDateFormat", &AppLocalizations::pageSelectOrganizationDateFormat, u"Date Format",
     u"Formato de fecha", u"Format de data"},
    {"pageSelectOrganizationExample", &AppLocalizations::pageSelectOrganizationExample,
     u"The files will be organized in folders by date. For instance, a file created on",
     u"Los archivos serán organizados en carpetas por fecha. Por ejemplo, un archivo creado el",
     u"Els fitxers seran organitzats en carpetes per data. Per exemple, un fitxer creat el"},
    {"pageSelectOrganizationWillBe", &AppLocalizations::pageSelectOrganizationWillBe, u"will be", u"será", u"serà"},
    {"pageSelectOrganizationCaptureDate", &AppLocalizations::pageSelectOrganizationCaptureDate,
     u"Use the date the photo or video was taken", u"Usar la fecha en que se tomó la foto o el vídeo",
     u"Fes servir la data en què es va fer la foto o el vídeo"},
    {"pageSelectOrganizationUndatedFiles", &AppLocalizations::pageSelectOrganizationUndatedFiles,
     u"Files without a capture date:", u"Archivos sin fecha de captura:", u"Fitxers sense data de captura:"},
    {"pageSelectOrganizationUndatedByFileTimes", &AppLocalizations::pageSelectOrganizationUndatedByFileTimes,
     u"Place them by the file's own dates", u"Colocarlos según las fechas del propio archivo",
     u"Col·loca'ls segons les dates del mateix fitxer"},
    {"pageSelectOrganizationUndatedSkip", &AppLocalizations::pageSelectOrganizationUndatedSkip,
     u"Leave them where they are", u"Dejarlos donde están", u"Deixa'ls on són"},
    {"pageSelectOrganizationUndatedFolder", &AppLocalizations::pageSelectOrganizationUndatedFolder,
     u"Put them in the folder", u"Ponerlos en la carpeta", u"Posa'ls a la carpeta"},
    {"pageSelectOrganizationUndatedFolderName", &AppLocalizations::pageSelectOrganizationUndatedFolderName,
     u"Folder for files without a capture date", u"Carpeta para los archivos sin fecha de captura",
     u"Carpeta per als fitxers sense data de captura"},
    {"pageSelectOrganizationUndatedFolderDefault", &AppLocalizations::pageSelectOrganizationUndatedFolderDefault,
     u"Undated", u"Sin fecha", u"Sense data"},
    {"pageSelectOrganizationUndatedFolderInvalid", &AppLocalizations::pageSelectOrganizationUndatedFolderInvalid,
     u"This name cannot be used for a folder.", u"Este nombre no se puede usar para una carpeta.",
     u"Aquest nom no es pot fer servir per a una carpeta."},
    {"pageSelectOrganizationCountingDates", &AppLocalizations::pageSelectOrganizationCountingDates,
     u"Working out the dates of the files…", u"Calculando las fechas de los archivos…",
     u"Calculant les dates dels fitxers…"},
    {"pageMoveTitle", &AppLocalizations::pageMoveTitle, u"Select the move option", u"Seleccionar opción de movimiento",
     u"Selecciona l'opció de moviment"},
    {"pageMoveCopy", &AppLocalizations::pageMoveCopy, u"Copy", u"Copiar", u"Copiar"},
    {"pageMoveMove", &AppLocalizations::pageMoveMove, u"Move", u"Mover", u"Moure"},
    {"pageMoveInfoFolders", &AppLocalizations::pageMoveInfoFolders, u"When files are moved, we don't move the folders",
     u"Cuando se mueven los archivos, no se mueven las carpetas",
     u"Quan es mouen els fitxers, no es mouen les carpetes"},
    {"pageMoveInfoDeleteEmptyFolders", &AppLocalizations::pageMoveInfoDeleteEmptyFolders,
     u"If you want to delete empty folders, check the box below",
     u"Si desea eliminar las carpetas vacías, marque la casilla a continuación",
     u"Si vols eliminar les carpetes buides, marca la casella a sota"},
    {"pageMoveDeleteEmptyFolders", &AppLocalizations::pageMoveDeleteEmptyFolders, u"Delete empty folders",
     u"Eliminar carpetas vacías", u"Eliminar carpetes buides"},
    {"pageMoveNotAvailableAndroid", &AppLocalizations::pageMoveNotAvailableAndroid,
     u"The move option is not yet available on Android", u"La opción de mover aún no está disponible en Android",
     u"La opció de moure encara no està disponible a Android"},
    {"pageMovePreparingFiles", &AppLocalizations::pageMovePreparingFiles, u"Preparing files", u"Preparando archivos",
     u"Preparant fitxers"},
    {"pageMovingTitleCopy", &AppLocalizations::pageMovingTitleCopy, u"Copy files", u"Copiar archivos",
     u"Copiant fitxers"},
    {"pageMovingTitleMove", &AppLocalizations::pageMovingTitleMove, u"Move files", u"Mover archivos",
     u"Movent fitxers"},
    {"pageMovingCopying", &AppLocalizations::pageMovingCopying, u"Copying files", u"Copiando archivos",
     u"Copiant fitxers"},
    {"pageMovingMoving", &AppLocalizations::pageMovingMoving, u"Moving files", u"Moviendo archivos", u"Movent fitxers"},
    {"pageMovingStopTitle", &AppLocalizations::pageMovingStopTitle, u"Stop the process?", u"¿Detener el proceso?",
     u"Aturar el procés?"},
    {"pageMovingStopQuestion", &AppLocalizations::pageMovingStopQuestion,
     u"Files are still being placed. If you close Plivra now, it stops after the current file, and the files not yet "
     u"placed stay where they are.",
     u"Todavía se están colocando archivos. Si cierras Plivra ahora, se detendrá después del archivo actual y los "
     u"archivos que aún no se han colocado se quedarán donde están.",
     u"Encara s'estan col·locant fitxers. Si tanques Plivra ara, s'aturarà després del fitxer actual i els fitxers que "
     u"encara no s'han col·locat es quedaran on són."},
    {"pageMovingStop", &AppLocalizations::pageMovingStop, u"Stop", u"Detener", u"Aturar"},
    {"pageMovingKeepGoing", &AppLocalizations::pageMovingKeepGoing, u"Keep going", u"Seguir", u"Continuar"},
    {"pageMovingStopping", &AppLocalizations::pageMovingStopping, u"Stopping after the current file…",
     u"Deteniendo después del archivo actual…", u"S'està aturant després del fitxer actual…"},
    {"pageCompleteStopped", &AppLocalizations::pageCompleteStopped, u"Not placed (stopped)", u"Sin colocar (detenido)",
     u"Sense col·locar (aturat)"},
    {"pageCompleteTitle", &AppLocalizations::pageCompleteTitle, u"Complete", u"Proceso completado",
     u"Procés completat"},
    {"pageCompleteCopied", &AppLocalizations::pageCompleteCopied, u"Copied", u"Copiados", u"Copiats"},
    {"pageCompleteMoved", &AppLocalizations::pageCompleteMoved, u"Moved", u"Movidos", u"Moguts"},
    {"pageCompleteErrorFiles", &AppLocalizations::pageCompleteErrorFiles, u"Error files: ", u"Archivos con errores: ",
     u"Fitxers amb algun error: "},
    {"pageCompleteReturnHome", &AppLocalizations::pageCompleteReturnHome, u"Return to home", u"Volver al inicio",
     u"Tornar a començar"},
    {"pageCompleteWriteOutFailed", &AppLocalizations::pageCompleteWriteOutFailed,
     u"The copies could not be written to the disk; they may be incomplete.",
     u"No se han podido escribir las copias en el disco; puede que estén incompletas.",
     u"No s'han pogut escriure les còpies al disc; és possible que estiguin incompletes."},
    {"pageCompleteRefused", &AppLocalizations::pageCompleteRefused,
     u"Nothing was copied or moved: the destination folder is the origin folder, or a folder inside it, reached "
     u"another way (the same disk or network share mounted twice).",
     u"No se ha copiado ni movido nada: la carpeta de destino es la carpeta de origen, o una carpeta dentro de ella, a "
     u"la que se llega por otro camino (el mismo disco o recurso de red montado dos veces).",
     u"No s'ha copiat ni mogut res: la carpeta de destinació és la carpeta d'origen, o una carpeta de dins seu, a la "
     u"qual s'arriba per un altre camí (el mateix disc o recurs de xarxa muntat dues vegades)."},
    {"pageCompleteSkippedUndated", &AppLocalizations::pageCompleteSkippedUndated, u"Skipped, no capture date",
     u"Omitidos, sin fecha de captura", u"Omesos, sense data de captura"},
    {"pageCompleteByCaptureDate", &AppLocalizations::pageCompleteByCaptureDate, u"by capture date",
     u"por fecha de captura", u"per data de captura"},
    {"pageCompleteByFileTimes", &AppLocalizations::pageCompleteByFileTimes, u"by file times", u"por fechas del archivo",
     u"per dates del fitxer"},
    {"pageCompleteWithoutDate", &AppLocalizations::pageCompleteWithoutDate, u"without a capture date",
     u"sin fecha de captura", u"sense data de captura"},
    {"pageErrorFilesShow", &AppLocalizations::pageErrorFilesShow, u"Show error files", u"Mostrar archivos con errores",
     u"Mostrar fitxers amb errors"},
    {"pageErrorFilesList", &AppLocalizations::pageErrorFilesList, u"Files not placed and the reason for each",
     u"Archivos que no se han colocado y el motivo de cada uno",
     u"Fitxers que no s'han col·locat i el motiu de cadascun"},
    {"pageMovingLeftUnderAMinute", &AppLocalizations::pageMovingLeftUnderAMinute, u"less than a minute left",
     u"queda menos de un minuto", u"queda menys d'un minut"},
    {"pageMovingLeftAboutAMinute", &AppLocalizations::pageMovingLeftAboutAMinute, u"about a minute left",
     u"queda alrededor de un minuto", u"queda aproximadament un minut"},
    {"pageSettingsTitle", &AppLocalizations::pageSettingsTitle, u"Settings", u"Configuración", u"Configuració"},
    {"pageSettingsChangeLanguage", &AppLocalizations::pageSettingsChangeLanguage, u"Change language", u"Cambiar idioma",
     u"Canviar idioma"},
    {"pageSettingsVersion", &AppLocalizations::pageSettingsVersion, u"Version", u"Versión", u"Versió"},
    {"pageSettingsFeedback", &AppLocalizations::pageSettingsFeedback, u"Contact, bugs, suggestions...",
     u"Contactar, errores, sugerencias...", u"Contactar, errors, suggeriments ..."},
    {"pageSettingsFeedbackPlaceholder", &AppLocalizations::pageSettingsFeedbackPlaceholder, u"Enter your feedback here",
     u"Ingresa tus comentarios aquí", u"Introduïu aquí els vostres comentaris"},
    {"pageSettingsFeedbackValidator", &AppLocalizations::pageSettingsFeedbackValidator, u"Please enter a value",
     u"Por favor ingresa un valor", u"Si us plau, introdueix un valor"},
    {"pageSettingsFeedbackSubmit", &AppLocalizations::pageSettingsFeedbackSubmit, u"Send", u"Enviar", u"Enviar"},
    {"pageSettingsFeedbackSuccess", &AppLocalizations::pageSettingsFeedbackSuccess,
     u"Feedback sent successfully, thank you!", u"Comentarios enviados exitosamente, ¡gracias!",
     u"Comentaris enviats amb èxit, gràcies!"},
    {"pageSettingsFeedbackError", &AppLocalizations::pageSettingsFeedbackError, u"Error sending feedback",
     u"Error al enviar los comentarios", u"Error en enviar els comentaris"},
};

// Expected labels for a code passed as an argument, where KeyTexts has an accessor for each text.
// The views point at literals here too.
struct CodeTexts {
    // Handed to the catalogue exactly as written, including the empty code.
    QStringView code;
    QStringView english;
    QStringView spanish;
    QStringView catalan;
};

// Besides the six layouts with a label, the table pins the fallback: "other", the empty code and
// "YearMonthDay" must all give "-". The last differs from the first row only in its capital Y, so
// it shows that codes are matched with regard to case.
const CodeTexts expectedDateLayoutLabels[] = {
    {u"yearMonthDay", u"Year-Month-Day", u"Año-Mes-Día", u"Any-Mes-Dia"},
    {u"yearMonth", u"Year-Month", u"Año-Mes", u"Any-Mes"},
    {u"monthDay", u"Month-Day", u"Mes-Día", u"Mes-Dia"},
    {u"year", u"Year", u"Año", u"Any"},
    {u"month", u"Month", u"Mes", u"Mes"},
    {u"day", u"Day", u"Día", u"Dia"},
    {u"other", u"-", u"-", u"-"},
    {u"", u"-", u"-", u"-"},
    {u"YearMonthDay", u"-", u"-", u"-"},
};

// Picks the expected text for a language code. Only "en" and "es" are compared; any other code
// gets the Catalan text, so a language added to languages() needs its own branch and parameter
// here, or its rows would expect Catalan.
QStringView textIn(const QString& language, QStringView english, QStringView spanish, QStringView catalan) {
    // For "es" the first comparison fails and the second gives the Spanish text; "ca" fails both
    // and falls through to the last.
    return language == u"en" ? english : language == u"es" ? spanish : catalan;
}

// The languages that the `_data` slots multiply their tables by. A code added here adds rows to
// each of those tests at once.
const QStringList& languages() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and loops may hold references to the elements.
    static const QStringList all = {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("ca")};
    return all;
}

// Goes from a bare language code to a catalogue by way of QLocale, the same lookup that
// catalogueForLocale tests with regions. The caller owns the result; an unsupported code ends in
// the exception which that test expects.
std::unique_ptr<AppLocalizations> catalogueFor(const QString& language) {
    return lookupAppLocalizations(QLocale(language));
}

// Runs `call` in a forked child whose stderr goes to a pipe; true when the child aborted, with its output.
bool abortsInChild(const std::function<void()>& call, QByteArray* output) {
    // Index 0 is the end to read from and index 1 the end to write to.
    int pipeEnds[2];
    // Without a pipe nothing is forked and `call` does not run; the caller sees the same false as
    // for a child that did not abort.
    if (pipe(pipeEnds) != 0)
        return false;
    // The child starts with a copy of this process's memory, so objects captured by `call`, such
    // as a pointer to a widget, are there for it in their present state. Whatever it does to them,
    // the parent's own objects are untouched.
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // From here on, what the child writes to standard error lands in the pipe, including the
        // message printed just before the abort.
        dup2(pipeEnds[1], STDERR_FILENO);
        // Qt Test may have its own handler for fatal signals, and the child inherits it. The
        // default action makes the signal itself end the child, which is what the check of the
        // wait status looks for.
        std::signal(SIGABRT, SIG_DFL);
        // Puts Qt's default message handler back in place of the one Qt Test installs, so a fatal
        // message is not written as part of the test log.
        qInstallMessageHandler(nullptr);
        // Expected not to return. If it does, _exit ends the child with status 0 without running
        // exit handlers or flushing the stdio buffers copied from the parent, and the parent
        // reports false.
        call();
        _exit(0);
    }
    ::close(pipeEnds[1]);
    // Only the size of one read; longer output is gathered over several turns of the loop.
    char buffer[4096];
    // Signed, because read returns -1 on an error; both that and the 0 at the end of the data stop
    // the loop.
    ssize_t count;
    // The end of the data comes only when no process holds the write end open, which is why the
    // parent closes its own copy first; otherwise this loop would wait forever. Reading comes
    // before waitpid because a child that fills the pipe blocks until someone reads, and waiting
    // for it first would leave both stuck.
    while ((count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output->append(buffer, count);
    ::close(pipeEnds[0]);
    int status = 0;
    // Collects the child, so no zombie process is left, and fetches how it ended.
    waitpid(child, &status, 0);
    // WTERMSIG means something only when WIFSIGNALED is true, hence the order. A child that
    // returned from `call` and exited with 0 gives false, and so does one killed by another
    // signal, such as SIGSEGV.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in `_data`
// is not a test; it fills the table for the slot of the same name, which then runs once for each
// row. The class has no members, so no test can rely on what an earlier one left in it.
class TestAppLocalizations final : public QObject {
    Q_OBJECT

private slots:
    void everyKeyInEveryLanguage_data();
    void everyKeyInEveryLanguage();
    void textsWithValuesPutThemWhereTheLanguageDoes_data();
    void textsWithValuesPutThemWhereTheLanguageDoes();
    void dateLayoutLabels_data();
    void dateLayoutLabels();
    void languageNamesAreTheSameInEveryCatalogue_data();
    void languageNamesAreTheSameInEveryCatalogue();
    void catalogueForLocale_data();
    void catalogueForLocale();
    void newLoaderNeverReloads();
    void catalogueOfNearestScope();
    void ofWithoutCatalogueAborts_data();
    void ofWithoutCatalogueAborts();
    void toolkitTextsFollowLanguage();
};

// Adds a row for each pair of key and language, named like "globalBack/es", so a failure names the
// text and the language at fault.
void TestAppLocalizations::everyKeyInEveryLanguage_data() {
    QTest::addColumn<QString>("language");
    // An index into keyTexts rather than the texts themselves: the test goes back to the same
    // array, and the accessor need not be stored in a column.
    QTest::addColumn<int>("row");
    for (const QString& language : languages()) {
        // The bound comes from the array, so a new entry in keyTexts is tested with no change
        // here.
        for (int row = 0; row < int(std::size(keyTexts)); ++row)
            QTest::addRow("%s/%s", keyTexts[row].key, qPrintable(language)) << language << row;
    }
}

// Looks up the catalogue of the row's language and calls the row's accessor on it.
void TestAppLocalizations::everyKeyInEveryLanguage() {
    QFETCH(QString, language);
    QFETCH(int, row);
    const KeyTexts& expected = keyTexts[row];
    const auto catalogue = catalogueFor(language);
    // Checked first, so that a lookup giving the wrong catalogue shows up as such and not as a
    // wrong text.
    QCOMPARE(catalogue->languageCode(), language);
    // The outer parentheses are required, since a call binds more tightly than `.*`. The
    // expression first joins the catalogue and the member pointer and then calls the result. For
    // "globalBack" in "es" this compares with "Atrás".
    QCOMPARE((*catalogue.*expected.accessor)(), textIn(language, expected.english, expected.spanish, expected.catalan));
}

// Rows for the texts that take values. Word order and wording around the values differ between
// languages, so the whole finished sentence is compared and not only the values.
void TestAppLocalizations::textsWithValuesPutThemWhereTheLanguageDoes_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Turns one line of expected texts into a row for each language. The view is converted with
    // toString because Qt Test checks that a value has the type its column was declared with.
    const auto rows = [](const char* key, QStringView english, QStringView spanish, QStringView catalan) {
        for (const QString& language : languages())
            QTest::addRow("%s/%s", key, qPrintable(language))
                << language << QString::fromLatin1(key) << textIn(language, english, spanish, catalan).toString();
    };
    // The values inside these sentences must be the ones the test passes in: "3" and "120" here,
    // then "1.20 GB" and "3.40 GB", "2", and "1" with "20".
    rows("pageMovingFilesOf", u"3 of 120 files", u"3 de 120 archivos", u"3 de 120 fitxers");
    // The sizes arrive as finished text and must come out unchanged: Spanish and Catalan keep the
    // point of "1.20" too.
    rows("pageMovingBytesOf", u"1.20 GB of 3.40 GB", u"1.20 GB de 3.40 GB", u"1.20 GB de 3.40 GB");
    rows("pageMovingLeftMinutes", u"about 2 min left", u"quedan unos 2 min", u"queden uns 2 min");
    rows("pageMovingLeftHours", u"about 1 h 20 min left", u"quedan aprox. 1 h 20 min", u"queden aprox. 1 h 20 min");
}

// Calls the method named by the row's key, with fixed values, and compares the full sentence.
void TestAppLocalizations::textsWithValuesPutThemWhereTheLanguageDoes() {
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const auto catalogue = catalogueFor(language);
    // The last branch has no comparison of its own, so any key other than the first three calls
    // pageMovingLeftHours. A row with a new key therefore needs a branch before it. For
    // "pageMovingLeftMinutes" the value "2" gives "about 2 min left" in English.
    const QString text = key == u"pageMovingFilesOf"       ? catalogue->pageMovingFilesOf(u"3"_qs, u"120"_qs)
                         : key == u"pageMovingBytesOf"     ? catalogue->pageMovingBytesOf(u"1.20 GB"_qs, u"3.40 GB"_qs)
                         : key == u"pageMovingLeftMinutes" ? catalogue->pageMovingLeftMinutes(u"2"_qs)
                                                           : catalogue->pageMovingLeftHours(u"1"_qs, u"20"_qs);
    QCOMPARE(text, expected);
}

// Crosses the label table with the languages. The code stands in quotes in the row name, so the
// row for the empty code is still readable, as `""/en`.
void TestAppLocalizations::dateLayoutLabels_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    for (const QString& language : languages()) {
        for (const CodeTexts& label : expectedDateLayoutLabels) {
            QTest::addRow("\"%s\"/%s", qPrintable(label.code.toString()), qPrintable(language))
                << language << label.code.toString()
                << textIn(language, label.english, label.spanish, label.catalan).toString();
        }
    }
}

void TestAppLocalizations::dateLayoutLabels() {
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    // The temporary catalogue lives until the whole comparison has been evaluated, so calling
    // through it is valid.
    QCOMPARE(catalogueFor(language)->pageSelectOrganizationDropdownValues(code), expected);
}

// The expected name does not depend on the catalogue: each language is listed under the same name
// whichever language is in use, so `row` takes a single text instead of three.
void TestAppLocalizations::languageNamesAreTheSameInEveryCatalogue_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    for (const QString& language : languages()) {
        // Captures the loop's `language` by reference, which is fine because the lambda is made
        // and used within one turn of the loop.
        const auto row = [&](const char* code, const QString& expected) {
            QTest::addRow("\"%s\"/%s", code, qPrintable(language)) << language << QString::fromUtf8(code) << expected;
        };
        row("ca", QStringLiteral("Catala"));
        row("en", QStringLiteral("English"));
        row("es", QString::fromUtf8("Español"));
        // Codes without a name of their own give "-". That includes the empty code and "ca_ES":
        // only the bare language code is recognised, not a locale with a region.
        row("pt", QStringLiteral("-"));
        row("", QStringLiteral("-"));
        row("ca_ES", QStringLiteral("-"));
    }
}

void TestAppLocalizations::languageNamesAreTheSameInEveryCatalogue() {
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(catalogueFor(language)->pageSettingsInputLanguage(code), expected);
}

// Supported locales come first and unsupported ones after them. An empty `language` marks the
// second kind and decides which half of the test runs.
void TestAppLocalizations::catalogueForLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("language"); // empty: unsupported
    // How the locale must be written in the error message; left empty in the supported rows, which
    // return before it is used.
    QTest::addColumn<QString>("localeText");
    // Only the language part decides: Catalan of Spain and of Andorra share a catalogue, as do
    // British and American English.
    QTest::newRow("ca_ES") << QLocale(QStringLiteral("ca_ES")) << QStringLiteral("ca") << QString();
    QTest::newRow("ca_AD") << QLocale(QStringLiteral("ca_AD")) << QStringLiteral("ca") << QString();
    QTest::newRow("en_GB") << QLocale(QStringLiteral("en_GB")) << QStringLiteral("en") << QString();
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << QStringLiteral("en") << QString();
    QTest::newRow("es_MX") << QLocale(QStringLiteral("es_MX")) << QStringLiteral("es") << QString();
    QTest::newRow("es alone") << QLocale(QLocale::Spanish) << QStringLiteral("es") << QString();
    // The region appears in the message but the script does not, because Latin is the usual script
    // for Portuguese in Brazil.
    QTest::newRow("pt_BR") << QLocale(QStringLiteral("pt_BR")) << QString() << QStringLiteral("pt_BR");
    QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE")) << QString() << QStringLiteral("de_DE");
    // Serbian in Serbia is written in Cyrillic by default, so here the Latin script has to be
    // named; "sr_RS" would describe a different locale.
    QTest::newRow("sr_Latn_RS, script not implied") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia)
                                                    << QString() << QStringLiteral("sr_Latn_RS");
    // QLocale reads the old code "iw" as Hebrew, so the message carries the present code "he" and
    // not the text the locale was made from.
    QTest::newRow("iw, deprecated code of Hebrew")
        << QLocale(QStringLiteral("iw_IL")) << QString() << QStringLiteral("he_IL");
}

// Checks that the three ways of asking agree on a locale: isSupported, lookupAppLocalizations and
// the delegate's load. Either all accept it, with the same language, or the first says no and the
// other two throw.
void TestAppLocalizations::catalogueForLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, language);
    QFETCH(QString, localeText);

    QCOMPARE(AppLocalizations::delegate.isSupported(locale), !language.isEmpty());
    if (!language.isEmpty()) {
        QCOMPARE(lookupAppLocalizations(locale)->languageCode(), language);
        const auto loaded = AppLocalizations::delegate.load(locale);
        QCOMPARE(loaded->languageCode(), language);
        // Each load makes a new catalogue, owned by its caller.
        QVERIFY(loaded.get() != AppLocalizations::delegate.load(locale).get());
        return;
    }
    // The closing quote is part of the expected start, so the locale text must match in full: a
    // message with "pt_BR_x" would not pass for "pt_BR". What follows the quote is left open.
    const QString expectedStart =
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + localeText + u'"';
    // Each lambda has a type of its own, and the braced list needs one type for its elements;
    // std::function provides it, since both calls return the same type.
    for (const auto& attempt : {std::function([&] { return lookupAppLocalizations(locale); }),
                                std::function([&] { return AppLocalizations::delegate.load(locale); })}) {
        try {
            attempt();
            // Reached only when the call returned without throwing. QFAIL leaves the whole test,
            // so the second attempt is then not made.
            QFAIL("an unsupported locale gave a catalogue");
        } catch (const UnsupportedLocaleError& error) {
            const QString message = QString::fromStdString(error.what());
            // Prints the full message on failure, since a failed startsWith alone would not show
            // what was wrong.
            QVERIFY2(message.startsWith(expectedStart), qPrintable(message));
            // Code that knows only the standard error reads the same message.
            const std::runtime_error& asRuntimeError = error;
            // Cuts the message to the length of the expected start, so that a mismatch shows both
            // texts side by side.
            QCOMPARE(QString::fromUtf8(asRuntimeError.what()).left(expectedStart.size()), expectedStart);
        }
    }
}

// A delegate must answer false for another instance as well as for itself, and the question is put
// in both directions, so replacing the loader object alone is no reason to load the texts again.
void TestAppLocalizations::newLoaderNeverReloads() {
    const AppLocalizationsDelegate another;
    QVERIFY(!AppLocalizations::delegate.shouldReload(another));
    QVERIFY(!AppLocalizations::delegate.shouldReload(AppLocalizations::delegate));
    QVERIFY(!another.shouldReload(AppLocalizations::delegate));
}

// Builds two scopes, one inside the other: `root` with English holds `screen` and its button, and
// `inner` with Catalan holds a label and a dialog. A lookup must climb from the widget and stop at
// the first scope it meets. The steps depend on their order, as the later ones change the outer
// language and then move the label.
void TestAppLocalizations::catalogueOfNearestScope() {
    QWidget root;
    auto* rootScope = new LocalizationScope(&root);
    rootScope->setCatalogue(std::make_unique<AppLocalizationsEn>());
    auto* screen = new QWidget(&root);
    auto* button = new QWidget(screen);
    auto* inner = new QWidget(&root);
    auto* innerScope = new LocalizationScope(inner);
    innerScope->setCatalogue(std::make_unique<AppLocalizationsCa>());
    auto* innerLabel = new QWidget(inner);
    // A window of its own (dialog) keeps its parent widget and so the catalogue of the screen that opened it.
    auto* dialog = new QDialog(inner);

    // A widget that has a scope of its own finds that one; the search begins at the widget itself
    // and not at its parent.
    QCOMPARE(LocalizationScope::find(&root), rootScope);
    QCOMPARE(LocalizationScope::find(button), rootScope);
    // The root scope is above this label as well, but the nearer one wins.
    QCOMPARE(LocalizationScope::find(innerLabel), innerScope);
    QCOMPARE(LocalizationScope::find(dialog), innerScope);
    QCOMPARE(AppLocalizations::of(button).languageCode(), QStringLiteral("en"));
    QCOMPARE(AppLocalizations::of(screen).pageMoveCopy(), QStringLiteral("Copy"));
    QCOMPARE(AppLocalizations::of(inner).languageCode(), QStringLiteral("ca"));
    QCOMPARE(AppLocalizations::of(innerLabel).pageMoveMove(), QStringLiteral("Moure"));
    QCOMPARE(AppLocalizations::of(dialog).languageCode(), QStringLiteral("ca"));

    // Finding nothing is a normal answer for find, which gives null, also when asked about a null
    // widget. Only AppLocalizations::of treats it as fatal, as ofWithoutCatalogueAborts checks.
    QWidget orphan;
    QCOMPARE(LocalizationScope::find(&orphan), nullptr);
    QCOMPARE(LocalizationScope::find(nullptr), nullptr);

    // A language change reaches the widgets below at once, and is announced even for the same language.
    QSignalSpy changes(rootScope, &LocalizationScope::catalogueChanged);
    rootScope->setCatalogue(AppLocalizations::delegate.load(QLocale(QStringLiteral("es_ES"))));
    QCOMPARE(AppLocalizations::of(button).pageMoveMove(), QStringLiteral("Mover"));
    rootScope->setCatalogue(AppLocalizations::delegate.load(QLocale(QStringLiteral("es_ES"))));
    // Both calls since the spy was made are counted, though the second put Spanish in place of
    // Spanish. The English catalogue set at the start came before the spy and is not included.
    QCOMPARE(changes.count(), 2);
    // A change in the outer scope does not reach widgets below a scope of their own.
    QCOMPARE(AppLocalizations::of(innerLabel).languageCode(), QStringLiteral("ca"));

    // Moving a widget under another scope moves it to that scope's language.
    innerLabel->setParent(screen);
    // The label's nearest scope is now the root's, which has held Spanish since the change above;
    // its former scope still holds Catalan.
    QCOMPARE(AppLocalizations::of(innerLabel).languageCode(), QStringLiteral("es"));
}

// Two separate causes with a message each: no scope on the way up, or a scope that was never given
// a catalogue.
void TestAppLocalizations::ofWithoutCatalogueAborts_data() {
    QTest::addColumn<bool>("withScope");
    QTest::addColumn<QByteArray>("message");
    // The message names the widget by class and object name, so whoever reads it can find the
    // widget that was asked about.
    QTest::newRow("no scope above") << false
                                    << QByteArray("no LocalizationScope at or above the widget QWidget \"lost\"");
    QTest::newRow("scope without catalogue") << true << QByteArray("holds no catalogue");
}

// Asks for a catalogue where there is none and expects the process to abort with the right
// message.
void TestAppLocalizations::ofWithoutCatalogueAborts() {
    QFETCH(bool, withScope);
    QFETCH(QByteArray, message);
    QWidget root;
    auto* lost = new QWidget(&root);
    // The name that the first row looks for in the message.
    lost->setObjectName(QStringLiteral("lost"));
    // The scope is made but setCatalogue is not called, so the search succeeds and the failure
    // comes one step later.
    if (withScope)
        new LocalizationScope(&root);

    QByteArray output;
    // The abort happens in the child's copy of the process; here only its result and its output
    // arrive, and the test goes on.
    QVERIFY(abortsInChild([lost] { AppLocalizations::of(lost); }, &output));
    // Comes after the check for the abort, because the right words alone are not enough: a child
    // that printed them and carried on must fail.
    QVERIFY2(output.contains(message), output.constData());
}

// Follows Qt's own "Cancel" through a series of languages. Each install must replace the one
// before it, and the end of the object's life must bring the untranslated text back.
void TestAppLocalizations::toolkitTextsFollowLanguage() {
    // A lambda, so that each use asks the application again and sees the translators installed at
    // that moment. The context is one of Qt's own, so the answer does not come from
    // AppLocalizations.
    const auto qtCancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    // The starting point: with no translation for it, translate returns the source text, which is
    // English.
    QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
    {
        // The inner block ends this object's life before the last check of the test.
        ToolkitTranslations toolkit;
        QVERIFY(toolkit.install(QStringLiteral("es")));
        QCOMPARE(toolkit.installedLanguage(), QStringLiteral("es"));
        QCOMPARE(qtCancel(), QStringLiteral("Cancelar"));
        QVERIFY(toolkit.install(QStringLiteral("ca")));
        // Qt's Catalan wording, which differs from the "Cancel·lar" of globalCancel in the table
        // above, so the text can be told apart from the application's own.
        QCOMPARE(qtCancel(), QString::fromUtf8("Cancel·la"));
        // English counts as installed, and install returns true, although the result reads the
        // same as the source text.
        QVERIFY(toolkit.install(QStringLiteral("en")));
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
        // Spanish is put back before the failing install, so that there is a translation which
        // that call has to remove.
        QVERIFY(toolkit.install(QStringLiteral("es")));
        QCOMPARE(qtCancel(), QStringLiteral("Cancelar"));
        // A language without Qt catalogue does not leave the previous language behind.
        QVERIFY(!toolkit.install(QStringLiteral("xx")));
        // After a failed install the language is empty: neither "xx" nor the earlier "es" is
        // reported.
        QCOMPARE(toolkit.installedLanguage(), QString());
        QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
        // Leaves a translation in place when the block ends. Without this line the text would
        // already be "Cancel", and the last check would pass even if the destructor removed
        // nothing.
        QVERIFY(toolkit.install(QStringLiteral("es")));
    }
    // Gone with its owner.
    QCOMPARE(qtCancel(), QStringLiteral("Cancel"));
}

// Creates an application object before the tests run; the widgets made above need a QApplication,
// so the variant without a GUI would not do here.
QTEST_MAIN(TestAppLocalizations)
#include "test_app_localizations.moc"
