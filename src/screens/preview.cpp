/*
 * Builds the page and keeps it in step with one plan worked out on a pool thread. startPlan()
 * clears what is shown, launches a worker with its own copy of the job and hands the future to the
 * watcher. When that finishes, showPreview() takes the result if it still fits the chosen option.
 * showTexts() turns the state held in m_option and m_preview into words and tree rows, and runs
 * after each change of either. It needs the catalogue, so it does nothing until retranslate() has
 * run once.
 */
#include "screens/preview.h"

#include "common/text_label.h"
#include "common/theme.h"
#include "components/my_container_padding.h"
#include "components/next_step.h"
#include "localization/app_localizations.h"
#include "manager/run/organize_run.h"
#include "manager/run/run_preview.h"
#include "platform_services.h"
#include "screens/preview_folders.h"
#include "screens/preview_list_model.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

QTreeView* makeTree(const QString& objectName, QWidget* parent) {
    auto* tree = new QTreeView(parent);
    tree->setObjectName(objectName);
    tree->setFont(AppTheme::body());
    // With one height for all rows the view need not measure each of them.
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setTextElideMode(Qt::ElideMiddle);
    // Holds until the first plan is shown: showTexts() then gives each of the two columns its own
    // resize mode.
    tree->header()->setStretchLastSection(true);
    return tree;
}

// "label: number" lines of the counts that are not zero, the first always shown.
QString countLines(const AppLocalizations& texts, const QLocale& locale, const RunPreview& preview) {
    const auto line = [&locale](const QString& label, qsizetype count) -> QString {
        return label + u": "_s + locale.toString(qint64(count));
    };
    // The label follows the option the plan was made for, as the plan itself states it. A copy
    // with 120 placed, 0 already there and 3 skipped gives two lines, one for the 120 and one for
    // the 3.
    QStringList lines{
        line(preview.moveOption() == MoveOption::move ? texts.pagePreviewToMove() : texts.pagePreviewToCopy(),
             preview.placed())};
    if (preview.alreadyThere() > 0)
        lines.append(line(texts.pagePreviewAlreadyInDestination(), preview.alreadyThere()));
    if (preview.skipped() > 0)
        lines.append(line(texts.pagePreviewSkipped(), preview.skipped()));
    if (preview.notPlaced() > 0)
        lines.append(line(texts.pagePreviewNotPlaced(), preview.notPlaced()));
    return lines.join(u'\n');
}

// "Dates taken from: the photo or video itself (120) · their photo (sidecar files) (4) · …".
QString dateSourcesLine(const AppLocalizations& texts, const QLocale& locale, const DateSourceCounts& counts) {
    // The three origins read from the file itself are told as one: 100 by exif, 5 by xmp and 15 by
    // video appear as "(120)".
    const qsizetype metadata = counts.of(DateOrigin::exif) + counts.of(DateOrigin::xmp) + counts.of(DateOrigin::video);
    const std::pair<QString, qsizetype> sources[] = {
        {texts.pagePreviewSourceMetadata(), metadata},
        {texts.pagePreviewSourceSidecar(), counts.of(DateOrigin::sidecar)},
        {texts.pagePreviewSourceTakeout(), counts.of(DateOrigin::takeout)},
        {texts.pagePreviewSourceName(), counts.of(DateOrigin::name)},
        {texts.pagePreviewSourceFileTimes(), counts.of(DateOrigin::file)},
        {texts.pagePreviewSourceNone(), counts.of(DateOrigin::none)},
    };
    QStringList parts;
    // Sources without files are left out; the order of the others is that of the array, not of
    // their counts.
    for (const auto& [label, count] : sources) {
        if (count > 0)
            parts.append(label + u" ("_s + locale.toString(qint64(count)) + u')');
    }
    return texts.pagePreviewDateSources() + u": "_s + parts.join(u" · "_s);
}

} // namespace

// m_option is read through the member fileManager, which is declared before it and so already set;
// the pointer must not be null. On Android the option starts as copy whatever the job says.
MyPreview::MyPreview(std::shared_ptr<FileManager> fileManager_, std::function<void(MoveOption)> start, QWidget* parent)
    : Screen(parent)
    , fileManager(std::move(fileManager_))
    , m_start(std::move(start))
    , m_option(runsOnAndroid() ? MoveOption::copy : fileManager->moveOption) {
    setObjectName(u"preview"_s);
    auto* page = new QWidget;
    page->setObjectName(u"previewPage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* options = new QHBoxLayout;
    // A button group is exclusive by default, so checking one option unchecks the other.
    auto* group = new QButtonGroup(this);
    m_asCopy = new QRadioButton(page);
    m_asCopy->setObjectName(u"previewAsCopy"_s);
    m_asCopy->setFont(AppTheme::font(18));
    group->addButton(m_asCopy);
    options->addStretch(1);
    options->addWidget(m_asCopy);
    // On Android m_asMove stays nullptr, so code that uses it has to test it first, as
    // retranslate() does.
    if (!runsOnAndroid()) {
        m_asMove = new QRadioButton(page);
        m_asMove->setObjectName(u"previewAsMove"_s);
        m_asMove->setFont(AppTheme::font(18));
        group->addButton(m_asMove);
        options->addSpacing(24);
        options->addWidget(m_asMove);
    }
    options->addStretch(1);
    layout->addLayout(options);
    (m_option == MoveOption::move && m_asMove ? m_asMove : m_asCopy)->setChecked(true);
    // Connected after the first setChecked(), so that the initial check starts no plan: the models
    // and labels that startPlan() works on do not exist yet at this point.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool checked) {
        // A switch sends this signal twice, for the button going off and for the one going on;
        // only the second starts a plan.
        if (checked)
            startPlan(button == m_asMove ? MoveOption::move : MoveOption::copy);
    });

    m_status = makeTextLabel(u"previewStatus"_s, TextLabelStyle(AppTheme::font(18)), page);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_dateSources = makeTextLabel(u"previewDateSources"_s,
                                  TextLabelStyle(AppTheme::font(16)).withColor(AppTheme::textSecondary()), page);
    m_dateSources->setWordWrap(true);
    layout->addWidget(m_dateSources);
    // In the error colour, under the counts it qualifies: a file counted as to be copied may have a
    // copy in that folder. The system's reason is its tooltip, as on the summary after the run.
    m_unlistedFolder = makeTextLabel(u"previewUnlistedFolder"_s,
                                     TextLabelStyle(AppTheme::font(16)).withColor(AppTheme::error()), page);
    m_unlistedFolder->setWordWrap(true);
    m_unlistedFolder->hide();
    layout->addWidget(m_unlistedFolder);

    m_foldersModel = new QStandardItemModel(this);
    m_folders = makeTree(u"previewFolders"_s, page);
    m_folders->setModel(m_foldersModel);
    m_folders->setHeaderHidden(false);
    // The height limit leaves the rest of a tall window to the file list, beyond the 1 to 3
    // stretch set below.
    m_folders->setMaximumHeight(180);
    m_listModel = new PreviewListModel(this);
    // A table, not a tree: a screen reader announces rows and columns. Every row has one height, so
    // the view lays out a hundred thousand rows without measuring them.
    m_list = new QTableView(page);
    m_list->setObjectName(u"previewList"_s);
    m_list->setFont(AppTheme::body());
    m_list->setModel(m_listModel);
    m_list->setAlternatingRowColors(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Elided in the middle, a long path keeps its beginning and its file name in view.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height comes from the font in use: a font 20 pixels high gives rows of 26.
    m_list->verticalHeader()->setDefaultSectionSize(QFontMetrics(AppTheme::body()).height() + 6);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_folders, 1);
    layout->addWidget(m_list, 3);

    m_note = makeTextLabel(u"previewNote"_s, TextLabelStyle(AppTheme::font(16)), page);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_note);
    // The handler reads m_option at the press, so the run gets the option chosen last. The label
    // is left empty because showTexts() sets it for each option.
    m_startButton = myNextStep(
        this,
        [this] {
            if (m_start)
                m_start(m_option);
        },
        QString());
    m_startButton->setObjectName(u"previewStartButton"_s);
    layout->addWidget(m_startButton, 0, Qt::AlignHCenter);
    setContent(myContainerPadding(page, this));

    // Connected before startPlan() sets a future, so that even a plan that ends at once is not
    // missed.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &MyPreview::showPreview);
    // Comes last, since it clears both models. Its call of showTexts() returns early here, and
    // retranslate() draws the words later.
    startPlan(m_option);
}

MyPreview::~MyPreview() {
    // Raises the flag without waiting for the worker, which holds its own share of it and can
    // still read it after this object is gone.
    if (m_stop)
        *m_stop = true;
}

// Replaces whatever plan is running or shown by a new one for `option`. The screen is in its
// "working" state until showPreview() accepts the result.
void MyPreview::startPlan(MoveOption option) {
    if (m_stop)
        *m_stop = true; // the plan of the other option ends; its result is never shown
    m_option = option;
    m_preview.reset();
    // The list model holds its own share of the old preview, so resetting m_preview alone would
    // leave the old rows on view.
    m_listModel->setPreview(nullptr);
    m_foldersModel->removeRows(0, m_foldersModel->rowCount());
    // The job is copied here, on the interface thread, so the worker never reads the file manager.
    // The option is set on the copy alone; the file manager keeps its own.
    RunJob job = RunJob::of(*fileManager);
    job.moveOption = option;
    // Each plan gets a new flag. Setting the old one back to false could let the overtaken worker
    // run on.
    m_stop = std::make_shared<std::atomic_bool>(false);
    // The worker owns its snapshot of the job and its stop flag: it may outlive this screen.
    m_watcher.setFuture(QtConcurrent::run([job = std::move(job), stop = m_stop]() -> std::shared_ptr<const RunPreview> {
        return std::make_shared<const RunPreview>(RunPreview::of(job, *stop));
    }));
    showTexts();
}

// Runs on the interface thread once the future is finished, so result() does not block. A null,
// stopped or overtaken plan is dropped, and the screen stays as startPlan() left it.
void MyPreview::showPreview() {
    std::shared_ptr<const RunPreview> preview = m_watcher.result();
    if (!preview || !preview->isComplete() || preview->moveOption() != m_option)
        return;
    // Stored before showTexts(), which reads it. The list model shares the same object, so the
    // entries are not copied.
    m_preview = std::move(preview);
    m_listModel->setPreview(m_preview);
    showTexts();
    emit previewShown();
}

// Rebuilds every text that depends on the option or the plan, and may be called at any time and
// repeatedly. It ends in one of three states: still working, run refused, or the counts with their
// folders.
void MyPreview::showTexts() {
    if (!m_textsTaken)
        return; // no catalogue yet: retranslate() comes when the screen is pushed
    const AppLocalizations& texts = AppLocalizations::of(this);
    // Numbers follow the interface's language, not the system's: 1234 is "1,234" in English and
    // "1.234" in German.
    const QLocale locale(texts.languageCode());
    m_startButton->setText(m_option == MoveOption::move ? texts.pageMoveMove() : texts.pageMoveCopy());
    m_startButton->setAccessibleName(m_startButton->text());
    m_dateSources->setVisible(m_preview && fileManager->dateSource == DateSource::captureDate);
    // Worked out before the early returns below, so that the warning of an earlier plan disappears
    // while the next one is running.
    const std::optional<FileFailure> unlisted = m_preview ? m_preview->unlistedFolder() : std::nullopt;
    m_unlistedFolder->setVisible(unlisted.has_value());
    if (unlisted) {
        m_unlistedFolder->setText(texts.pagePreviewFolderNotSearched(unlisted->path));
        m_unlistedFolder->setToolTip(plainToolTip(unlisted->text()));
    }
    if (!m_preview) {
        m_status->setText(texts.pagePreviewWorking());
        return;
    }
    // A refused plan gets its message in place of the counts. The folder tree stays empty, since
    // startPlan() cleared it, and the line of date sources shown above is hidden again.
    if (refusesRun(m_preview->refusal())) {
        m_status->setText(texts.pagePreviewRefused());
        m_dateSources->hide();
        return;
    }
    m_status->setText(countLines(texts, locale, *m_preview));
    m_dateSources->setText(dateSourcesLine(texts, locale, m_preview->dateSources()));
    // The tree is emptied before it is filled, so a second call for the same plan, as after a
    // change of language, does not double the rows.
    fillPreviewFolders(*m_foldersModel, m_preview->folders(), locale);
    m_foldersModel->setHorizontalHeaderLabels({texts.pagePreviewFolders(), texts.pagePreviewFiles()});
    // Every level open while the tree stays short; the years alone for a run of many days.
    if (m_preview->folders().size() <= 100)
        m_folders->expandAll();
    else
        m_folders->expandToDepth(0);
    // Section 1 must exist before its mode is set. The two header labels above give the model two
    // columns even when the plan lists no folder.
    m_folders->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_folders->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // A stretched last section would override the mode just set, and the counts would not shrink
    // to their contents.
    m_folders->header()->setStretchLastSection(false);
}

void MyPreview::retranslate() {
    // Set before showTexts() is called below, which otherwise returns at once.
    m_textsTaken = true;
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pagePreviewTitle());
    m_asCopy->setText(texts.pagePreviewAsCopy());
    if (m_asMove)
        m_asMove->setText(texts.pagePreviewAsMove());
    m_folders->setAccessibleName(texts.pagePreviewFolders());
    m_list->setAccessibleName(texts.pagePreviewList());
    m_note->setText(texts.pagePreviewNothingWritten());
    // The four words are matched by position with the fields of Words. All are strings, so a
    // swapped pair would compile and show the wrong text.
    m_listModel->setWords({texts.pagePreviewFile(), texts.pagePreviewGoesTo(), texts.pagePreviewAlreadyThere(),
                           texts.pagePreviewStays()});
    // showTexts() returns before its own header labels while a plan is running, so they are set
    // here for that time too.
    m_foldersModel->setHorizontalHeaderLabels({texts.pagePreviewFolders(), texts.pagePreviewFiles()});
    showTexts();
}
