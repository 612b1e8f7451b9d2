#include "select_files.h"

#include "common/navigator.h"
#include "common/theme.h"
#include "common/window_size.h"
#include "components/next_step.h"
#include "localization/app_localizations.h"
#include "manager/file_manager.h"
#include "screens/files_table.h"
#include "screens/files_table_list.h"
#include "screens/select_organization.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MySelectFiles::MySelectFiles(std::shared_ptr<FileManager> fileManager_, QWidget* parent)
    : Screen(parent)
    , fileManager(std::move(fileManager_))
    , m_shownGroups(fileManager->filesByExtension) {
    setObjectName(u"selectFiles"_s);
    m_tables.resize(m_shownGroups.size(), nullptr);

    auto* page = new QWidget;
    page->setObjectName(u"selectFilesPage"_s);
    m_info = new QLabel(page);
    m_info->setObjectName(u"selectFilesInfo"_s);
    m_info->setTextFormat(Qt::PlainText);
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setFont(AppTheme::font(24));

    m_list = new FilesTableList(page);
    m_continueButton = myNextStep(this, [this] { onContinuePressed(); });
    m_continueButton->setAutoDefault(true);

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addWidget(m_info);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_continueButton, 0, Qt::AlignHCenter);
    // This screen sets its own padding: the tables use the whole width but for a narrow margin.
    followWindowSize(page, [layout](QSize window) {
        const int side = qRound(window.width() * 0.05);
        layout->setContentsMargins(side, 16, side, 16);
    });
    setContent(page);

    m_list->setGroups(
        m_shownGroups.size(),
        [this](qsizetype group) { return MyFilesTable::rowsPerPageFor(m_shownGroups.at(group)->files.size()); },
        [this](qsizetype group) { return tableAt(group); });
}

MySelectFiles::~MySelectFiles() = default;

MyFilesTable* MySelectFiles::tableAt(qsizetype index) {
    MyFilesTable*& table = m_tables[index];
    if (!table) {
        table =
            new MyFilesTable(m_shownGroups.keys().at(index), m_shownGroups.at(index), fileManager, m_shownGroups, this);
        connect(table, &MyFilesTable::changed, this, &MySelectFiles::redraw);
    }
    return table;
}

void MySelectFiles::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pageSelectFilesTitle());
    m_info->setText(texts.pageSelectFilesInfo());
    // The list takes the focus only to hand it to a table; a screen reader passing through names it by
    // the line above it.
    m_list->setAccessibleName(texts.pageSelectFilesInfo());
}

void MySelectFiles::redraw() {
    m_list->refreshCards();
}

void MySelectFiles::onContinuePressed() {
    if (!isInInterface())
        return;
    navigator()->push(new MySelectOrganization(fileManager));
}
