#include "select_folders.h"

#include "common/catalogue.h"
#include "common/icons.h"
#include "common/navigator.h"
#include "common/theme.h"
#include "components/flash_message.h"
#include "components/my_container_padding.h"
#include "components/next_step.h"
#include "localization/app_localizations.h"
#include "manager/file_manager.h"
#include "manager/files/system_error.h"
#include "platform_services.h"
#include "screens/select_files.h"
#include "screens/wizard_controls.h"
#include "screens/wrapped_text.h"
#include "storage_permission.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {
constexpr int choiceIconSize = 60;

int& pauseBeforeScan() {
    static int milliseconds = MySelectFolders::pauseBeforeScanMs;
    return milliseconds;
}

const QString originStep = u"origin"_s;
const QString destinationStep = u"destination"_s;

// Why the scan failed, in the interface's language for the causes a user meets; the system's own text for
// the rest, which are too rare to translate.
QString scanFailureReason(const AppLocalizations& texts, int errorCode) {
    switch (errorCode) {
    case EACCES:
        return texts.pageSelectFoldersScanReasonPermissionDenied();
    case ENOENT:
        return texts.pageSelectFoldersScanReasonNotFound();
    case ENOTDIR:
        return texts.pageSelectFoldersScanReasonNotAFolder();
    case ELOOP:
        return texts.pageSelectFoldersScanReasonTooManyLinks();
    case EIO:
        return texts.pageSelectFoldersScanReasonInputOutput();
    default:
        return systemErrorMessage(errorCode);
    }
}

// A path line wraps a long path instead of widening the page, and holds the path's own text: a copied
// selection is the path.
WrappedText* makePathLine(const QString& objectName, QWidget* parent) {
    auto* line = new WrappedText(parent);
    line->setObjectName(objectName);
    line->setFont(AppTheme::font(16));
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, AppTheme::textSecondary());
    line->setPalette(palette);
    return line;
}
} // namespace

MySelectFolders::MySelectFolders(QWidget* parent)
    : Screen(parent)
    , fileManager(std::make_shared<FileManager>())
    , m_permissionReady(!runsOnAndroid()) {
    setObjectName(u"selectFolders"_s);

    auto* page = new QWidget;
    page->setObjectName(u"selectFoldersPage"_s);
    m_originButton = new BigButton(MaterialIcon::folderUpload, choiceIconSize, BigButton::Arrangement::IconAbove, page);
    m_originButton->setObjectName(u"originButton"_s);
    m_originButton->setInnerMargins(20, 20);
    connect(m_originButton, &QPushButton::clicked, this, &MySelectFolders::onOriginPressed);
    m_originLine = makePathLine(u"originPath"_s, page);

    m_destinationButton =
        new BigButton(MaterialIcon::fileMove, choiceIconSize, BigButton::Arrangement::IconAbove, page);
    m_destinationButton->setObjectName(u"destinationButton"_s);
    m_destinationButton->setInnerMargins(20, 20);
    connect(m_destinationButton, &QPushButton::clicked, this, &MySelectFolders::onDestinationPressed);
    m_destinationLine = makePathLine(u"destinationPath"_s, page);

    m_continueButton = myNextStep(this, [this] { onContinuePressed(); });
    m_continueButton->setAutoDefault(true);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_originButton);
    layout->addSpacing(8);
    layout->addWidget(m_originLine);
    layout->addStretch(1);
    layout->addSpacing(24);
    layout->addWidget(m_destinationButton);
    layout->addSpacing(8);
    layout->addWidget(m_destinationLine);
    layout->addStretch(1);
    layout->addSpacing(24);
    layout->addWidget(m_continueButton, 0, Qt::AlignHCenter);

    QScrollArea* scroll = myScrollablePage(page, this, u"selectFoldersScroll"_s);
    setContent(scroll);

    redraw();
}

MySelectFolders::~MySelectFolders() = default;

void MySelectFolders::setPauseBeforeScan(int milliseconds) {
    pauseBeforeScan() = milliseconds;
}

void MySelectFolders::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pageSelectFoldersTitle());
    m_originButton->setLabel(texts.pageSelectFoldersSelectOriginFolder());
    m_destinationButton->setLabel(texts.pageSelectFoldersSelectDestinationFolder());
    redraw();
}

void MySelectFolders::redraw() {
    m_continueButton->setEnabled(m_canContinue);
    const AppLocalizations* texts = catalogueAt(this);
    if (!texts)
        return; // not in the interface yet: retranslate() draws the texts
    const auto pathLine = [](WrappedText* line, const QString& caption, const std::optional<QString>& chosen,
                             const std::optional<QString>& path) {
        const QString shown = chosen && path ? *path : u"-"_s;
        line->setPlainText(caption + u": "_s + shown);
        line->setAccessibleName(line->toPlainText());
    };
    pathLine(m_originLine, texts->pageSelectFoldersOriginPath(), m_chosenOrigin, fileManager->originPath);
    pathLine(m_destinationLine, texts->pageSelectFoldersDestinationPath(), m_chosenDestination,
             fileManager->destinationPath);
}

void MySelectFolders::onOriginPressed() {
    const QString scanText = AppLocalizations::of(this).pageSelectFoldersInfoOriginFolder();
    _requestAndroidPermission([this, scanText] {
        _selectOriginDirectory(scanText, [this](std::optional<ScanError> failure) {
            FlashMessage::closeSnackBar(this);
            if (failure)
                reportScanFailure(*failure);
            else
                _checkStep(originStep);
            emit choiceSettled();
        });
    });
}

void MySelectFolders::onDestinationPressed() {
    _requestAndroidPermission([this] {
        _selectDestinationDirectory([this] {
            _checkStep(destinationStep);
            emit choiceSettled();
        });
    });
}

void MySelectFolders::onContinuePressed() {
    if (!m_canContinue || !isInInterface())
        return;
    navigator()->push(new MySelectFiles(fileManager));
}

void MySelectFolders::_requestAndroidPermission(std::function<void()> then) {
    if (m_permissionReady) {
        then();
        return;
    }
    askForStoragePermission(this, [this, then](bool granted) {
        if (granted)
            setPermissionReady(true);
        then();
    });
}

void MySelectFolders::_selectOriginDirectory(const QString& scanText,
                                             std::function<void(std::optional<ScanError>)> then) {
    // The chooser is titled with the task, the button's own text.
    const QString task = m_originButton->label();
    fileManager->selectOriginDirectory(this, task, [this, scanText, then](std::optional<QString> chosen) {
        const quint64 choice = ++m_originChoice;
        m_catalogueOfShownOrigin = false;
        setChosenOrigin(std::move(chosen));
        if (!fileManager->originPath) {
            then(std::nullopt);
            return;
        }
        // The job still holds the catalogue of an earlier origin: nothing may go on with it.
        setCanContinue(false);
        if (isInInterface())
            FlashMessage::showSnackBarInfinite(this, scanText);
        QTimer::singleShot(pauseBeforeScan(), this, [this, choice, then] {
            if (choice != m_originChoice || !fileManager->originPath)
                return;
            // The job drops the answer of a scan that a later origin choice overtakes.
            fileManager->getInfoOfFolderFiles(*fileManager->originPath, this,
                                              [this, then](std::optional<ScanError> failure) {
                                                  m_catalogueOfShownOrigin = !failure;
                                                  then(std::move(failure));
                                              });
        });
    });
}

void MySelectFolders::_selectDestinationDirectory(std::function<void()> then) {
    fileManager->selectDestinationDirectory(this, m_destinationButton->label(),
                                            [this, then](std::optional<QString> chosen) {
                                                setChosenDestination(std::move(chosen));
                                                then();
                                            });
}

void MySelectFolders::_checkStep(const QString& step) {
    setCanContinue(false);
    FlashMessage::closeSnackBar(this);
    // Without a catalogue the screen has left the interface, and nobody would see a message.
    const AppLocalizations* texts = catalogueAt(this);
    if (!fileManager->validDestination && step == destinationStep && texts)
        FlashMessage::showSnackBarError(this, texts->pageSelectFoldersErrorInvalidDestination());
    if (!fileManager->destinationPath || !fileManager->originPath)
        return;
    // A failed scan was reported when it failed; the catalogue in the job is not the origin's.
    if (!m_catalogueOfShownOrigin)
        return;
    if (fileManager->filesByExtension.isEmpty()) {
        if (texts)
            FlashMessage::showSnackBarError(this, texts->pageSelectFoldersErrorNoFiles());
        return;
    }
    setCanContinue(true);
}

void MySelectFolders::reportScanFailure(const ScanError& error) {
    setCanContinue(false);
    FlashMessage::closeSnackBar(this);
    if (const AppLocalizations* texts = catalogueAt(this))
        FlashMessage::showSnackBarError(this, texts->pageSelectFoldersErrorScanFailed() +
                                                  scanFailureReason(*texts, error.errorCode) + u" ("_s + error.path +
                                                  u')');
}

void MySelectFolders::setChosenOrigin(std::optional<QString> origin) {
    m_chosenOrigin = std::move(origin);
    redraw();
}

void MySelectFolders::setChosenDestination(std::optional<QString> destination) {
    m_chosenDestination = std::move(destination);
    redraw();
}

void MySelectFolders::setCanContinue(bool canContinue) {
    m_canContinue = canContinue;
    redraw();
}

void MySelectFolders::setPermissionReady(bool ready) {
    m_permissionReady = ready;
    redraw();
}
