#include "screens/undated_files_choice.h"

#include "common/text_label.h"
#include "common/theme.h"
#include "localization/app_localizations.h"
#include "manager/file_manager.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {
constexpr int textSize = 16;

QRadioButton* makeChoice(const QString& objectName, QWidget* parent) {
    auto* button = new QRadioButton(parent);
    button->setObjectName(objectName);
    button->setFont(AppTheme::font(textSize));
    return button;
}
} // namespace

UndatedFilesChoice::UndatedFilesChoice(std::shared_ptr<FileManager> fileManager, QWidget* parent)
    : QWidget(parent)
    , m_fileManager(std::move(fileManager)) {
    setObjectName(u"undatedFilesChoice"_s);
    m_caption = makeTextLabel(u"undatedFilesLabel"_s, TextLabelStyle(AppTheme::font(textSize)), this);
    m_byFileTimes = makeChoice(u"undatedByFileTimesButton"_s, this);
    m_skip = makeChoice(u"undatedSkipButton"_s, this);
    m_folder = makeChoice(u"undatedFolderButton"_s, this);
    m_group = new QButtonGroup(this);
    for (QRadioButton* button : {m_byFileTimes, m_skip, m_folder})
        m_group->addButton(button);
    m_folderName = new QLineEdit(this);
    m_folderName->setObjectName(u"undatedFolderName"_s);
    m_folderName->setFont(AppTheme::font(textSize));
    m_folderName->setMaxLength(255);
    m_folderProblem =
        makeTextLabel(u"undatedFolderProblem"_s, TextLabelStyle(AppTheme::font(13)).withColor(AppTheme::error()), this);
    m_folderProblem->setWordWrap(true);

    const UndatedFiles& current = m_fileManager->undatedFiles;
    switch (current.rule) {
    case UndatedFiles::Rule::fileTimes:
        m_byFileTimes->setChecked(true);
        break;
    case UndatedFiles::Rule::skip:
        m_skip->setChecked(true);
        break;
    case UndatedFiles::Rule::folder:
        m_folder->setChecked(true);
        m_folderName->setText(current.folder);
        m_nameTyped = true;
        break;
    }

    // The choices stand indented under the check box they depend on.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(28, 4, 0, 0);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(2);
    layout->addWidget(m_caption, 0, 0, 1, 2);
    layout->addWidget(m_byFileTimes, 1, 0, 1, 2);
    layout->addWidget(m_skip, 2, 0, 1, 2);
    layout->addWidget(m_folder, 3, 0);
    layout->addWidget(m_folderName, 3, 1);
    layout->addWidget(m_folderProblem, 4, 1);
    layout->setColumnStretch(2, 1);
    m_caption->setBuddy(m_byFileTimes);

    // toggled, not clicked: the keyboard, a screen reader's action and setChecked all reach the job.
    connect(m_group, &QButtonGroup::buttonToggled, this, &UndatedFilesChoice::update);
    connect(m_folderName, &QLineEdit::textEdited, this, [this] { m_nameTyped = true; });
    connect(m_folderName, &QLineEdit::textChanged, this, &UndatedFilesChoice::update);
    update();
}

UndatedFilesChoice::~UndatedFilesChoice() = default;

bool UndatedFilesChoice::isValid() const {
    return m_valid;
}

void UndatedFilesChoice::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    m_caption->setText(texts.pageSelectOrganizationUndatedFiles());
    m_byFileTimes->setText(texts.pageSelectOrganizationUndatedByFileTimes());
    m_skip->setText(texts.pageSelectOrganizationUndatedSkip());
    m_folder->setText(texts.pageSelectOrganizationUndatedFolder());
    m_folderName->setAccessibleName(texts.pageSelectOrganizationUndatedFolderName());
    m_folderProblem->setText(texts.pageSelectOrganizationUndatedFolderInvalid());
    if (!m_nameTyped)
        m_folderName->setText(texts.pageSelectOrganizationUndatedFolderDefault());
}

UndatedFiles UndatedFilesChoice::chosen() const {
    if (m_skip->isChecked())
        return UndatedFiles{UndatedFiles::Rule::skip, QString()};
    if (m_folder->isChecked())
        return UndatedFiles{UndatedFiles::Rule::folder, m_folderName->text().trimmed()};
    return UndatedFiles{};
}

void UndatedFilesChoice::update() {
    const UndatedFiles choice = chosen();
    m_folderName->setEnabled(choice.rule == UndatedFiles::Rule::folder);
    const bool valid = choice.rule != UndatedFiles::Rule::folder || !undatedFolderProblem(choice.folder);
    m_folderProblem->setVisible(!valid);
    if (valid && m_fileManager->undatedFiles != choice) {
        m_fileManager->undatedFiles = choice;
        emit ruleChanged(choice.rule);
    }
    if (valid != m_valid) {
        m_valid = valid;
        emit validityChanged(valid);
    }
}
