#include "screens/complete.h"

#include "common/accessible_kind.h"
#include "common/catalogue.h"
#include "common/icons.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/text_label.h"
#include "common/theme.h"
#include "components/my_container_padding.h"
#include "localization/app_localizations.h"
#include "manager/file_manager.h"
#include "manager/placement/folder_overlap.h"
#include "screens/error_files.h"
#include "screens/file_lines.h"
#include "screens/run_undo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int lineSize = 30;

// A label of a count line: the texts plain, the numbers bold in their own colour.
QLabel* makeCountText(const QString& objectName, const QColor& color, bool bold, QWidget* parent) {
    return makeTextLabel(objectName,
                         TextLabelStyle(AppTheme::font(lineSize, bold ? QFont::Bold : QFont::Normal)).withColor(color),
                         parent);
}

// A centred row of the page holding `widgets` side by side.
QWidget* makeRow(const QList<QWidget*>& widgets, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

// The small indigo button with a white eye that opens a list, named `objectName`.
QPushButton* makeEyeButton(const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(MaterialIcons::icon(MaterialIcon::visibility, AppTheme::onPrimary(), 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setStyleSheet(u"QPushButton { padding: 0px; border-radius: 6px; }"_s);
    return button;
}

// Room between a line and its eye button.
QWidget* makeGap(QWidget* parent) {
    auto* gap = new QWidget(parent);
    gap->setFixedWidth(12);
    return gap;
}

// Whether undo has anything to reverse: a placed file, or an origin a move removed for its copy in the
// destination.
bool changedSomething(const RunResult& result) {
    const bool moved = result.moveOption == MoveOption::move;
    return !result.placements.isEmpty() || (moved && !result.alreadyInDestination.isEmpty());
}
} // namespace

MyComplete::MyComplete(std::shared_ptr<FileManager> fileManager_, std::shared_ptr<const QList<FileFailure>> errors_,
                       qsizetype total_, std::optional<FileFailure> writeOutFailure_, qsizetype alreadyInDestination_,
                       bool refused_, qsizetype skippedUndated_, DateSourceCounts dateSources_, QWidget* parent)
    : MyComplete(std::move(fileManager_), std::move(errors_), total_, std::move(writeOutFailure_),
                 alreadyInDestination_, refused_, skippedUndated_, std::move(dateSources_), RunDetails{}, parent) {}

MyComplete::MyComplete(std::shared_ptr<FileManager> fileManager_, const RunResult& result, QWidget* parent)
    : MyComplete(std::move(fileManager_), std::make_shared<const QList<FileFailure>>(result.errors), result.total,
                 result.flushFailure, result.alreadyInDestination.size(), refusesRun(result.refusal),
                 result.skipped.size(), result.dateSources,
                 RunDetails{std::make_shared<const QList<Placement>>(result.alreadyInDestination),
                            std::make_shared<const QList<Placement>>(result.skipped), result.journal,
                            changedSomething(result), result.unlistedFolder},
                 parent) {}

MyComplete::MyComplete(std::shared_ptr<FileManager> fileManager_, std::shared_ptr<const QList<FileFailure>> errors_,
                       qsizetype total_, std::optional<FileFailure> writeOutFailure_, qsizetype alreadyInDestination_,
                       bool refused_, qsizetype skippedUndated_, DateSourceCounts dateSources_, RunDetails details,
                       QWidget* parent)
    : Screen(parent)
    , fileManager(std::move(fileManager_))
    , errors(errors_ ? std::move(errors_) : std::make_shared<const QList<FileFailure>>())
    , total(total_)
    , writeOutFailure(std::move(writeOutFailure_))
    , alreadyInDestination(alreadyInDestination_)
    , refused(refused_)
    , skippedUndated(skippedUndated_)
    , dateSources(std::move(dateSources_))
    , alreadyInDestinationFiles(details.alreadyInDestination ? std::move(details.alreadyInDestination)
                                                             : std::make_shared<const QList<Placement>>())
    , skippedUndatedFiles(details.skippedUndated ? std::move(details.skippedUndated)
                                                 : std::make_shared<const QList<Placement>>())
    , journal(details.undoable ? std::move(details.journal) : QString()) {
    setObjectName(u"complete"_s);
    setShowsBackArrow(false);
    setTitleCentered(true);
    m_homeButton = addTitleAction(u"homeButton"_s, MaterialIcon::home, [this] { returnHome(); });

    auto* page = new QWidget;
    page->setObjectName(u"completePage"_s);

    m_resultIcon = runFailed() ? MaterialIcons::label(MaterialIcon::warning, 150, AppTheme::error(), page)
                               : MaterialIcons::label(MaterialIcon::checkCircle, 150, AppTheme::success(), page);
    m_resultIcon->setObjectName(runFailed() ? u"resultWarningIcon"_s : u"resultCheckIcon"_s);

    m_countLabel = makeCountText(u"countLabel"_s, Qt::black, false, page);
    m_countNumber = makeCountText(u"countNumber"_s, AppTheme::success(), true, page);
    m_countNumber->setText(QString::number(numberPlaced()));
    QWidget* countRow = makeRow({m_countLabel, m_countNumber}, page);
    m_countRow = countRow;

    // Its own line, shown only when the run skipped files: they were neither copied nor moved.
    QWidget* alreadyThereRow = nullptr;
    if (alreadyInDestination > 0) {
        m_alreadyThereLabel = makeCountText(u"alreadyInDestinationLabel"_s, Qt::black, false, page);
        QLabel* number = makeCountText(u"alreadyInDestinationNumber"_s, Qt::black, true, page);
        number->setText(QString::number(alreadyInDestination));
        QList<QWidget*> widgets{m_alreadyThereLabel, number};
        // The list, when the run handed it over.
        if (!alreadyInDestinationFiles->isEmpty()) {
            m_showAlreadyThereButton = makeEyeButton(u"showAlreadyInDestinationButton"_s, page);
            connect(m_showAlreadyThereButton, &QPushButton::clicked, this, &MyComplete::showAlreadyInDestination);
            widgets << makeGap(page) << m_showAlreadyThereButton;
        }
        alreadyThereRow = makeRow(widgets, page);
    }
    // Likewise for the files left for want of a capture date.
    QWidget* skippedRow = nullptr;
    if (skippedUndated > 0) {
        m_skippedLabel = makeCountText(u"skippedUndatedLabel"_s, Qt::black, false, page);
        QLabel* number = makeCountText(u"skippedUndatedNumber"_s, Qt::black, true, page);
        number->setText(QString::number(skippedUndated));
        QList<QWidget*> widgets{m_skippedLabel, number};
        if (!skippedUndatedFiles->isEmpty()) {
            m_showSkippedButton = makeEyeButton(u"showSkippedUndatedButton"_s, page);
            connect(m_showSkippedButton, &QPushButton::clicked, this, &MyComplete::showSkippedUndated);
            widgets << makeGap(page) << m_showSkippedButton;
        }
        skippedRow = makeRow(widgets, page);
    }
    // Which dates placed the files, when they went by capture dates: the files that had none stand out.
    if (fileManager && fileManager->dateSource == DateSource::captureDate && !dateSources.isEmpty()) {
        m_dateSourcesLabel = makeTextLabel(
            u"dateSourcesLabel"_s, TextLabelStyle(AppTheme::font(18)).withColor(AppTheme::textSecondary()), page);
        m_dateSourcesLabel->setWordWrap(true);
        m_dateSourcesLabel->setAlignment(Qt::AlignCenter);
    }

    m_errorLabel = makeCountText(u"errorLabel"_s, Qt::black, false, page);
    m_errorNumber = makeCountText(u"errorNumber"_s, AppTheme::error(), true, page);
    m_errorNumber->setText(QString::number(numberFailed()));
    QList<QWidget*> errorWidgets{m_errorLabel, m_errorNumber};
    if (hasErrors()) {
        m_showErrorsButton = makeEyeButton(u"showErrorFilesButton"_s, page);
        connect(m_showErrorsButton, &QPushButton::clicked, this, &MyComplete::showErrorFiles);
        errorWidgets << makeGap(page) << m_showErrorsButton;
    }
    QWidget* errorRow = makeRow(errorWidgets, page);

    // Its own line under the counts, in the error colour, wrapped: the counts say what was copied,
    // this line says that it may not have reached the disk. The system's reason is its tooltip.
    if (writeOutFailure) {
        m_writeOutLabel = makeCountText(u"writeOutFailedLabel"_s, AppTheme::error(), false, page);
        m_writeOutLabel->setWordWrap(true);
        m_writeOutLabel->setAlignment(Qt::AlignCenter);
        m_writeOutLabel->setToolTip(plainToolTip(writeOutFailure->text()));
    }

    // A folder of the destination not searched for copies: a file copied again may have one there.
    if (details.unlistedFolder) {
        m_unlistedFolder = details.unlistedFolder->path;
        m_unlistedLabel = makeCountText(u"unlistedFolderLabel"_s, AppTheme::error(), false, page);
        m_unlistedLabel->setWordWrap(true);
        m_unlistedLabel->setAlignment(Qt::AlignCenter);
        m_unlistedLabel->setToolTip(plainToolTip(details.unlistedFolder->text()));
    }

    // The counts are 0 and say nothing of why: a red line says that the folders were refused.
    if (refused) {
        m_refusedLabel = makeCountText(u"refusedLabel"_s, AppTheme::error(), false, page);
        m_refusedLabel->setWordWrap(true);
        m_refusedLabel->setAlignment(Qt::AlignCenter);
    }

    // Undo while the window is open: a flat button, so that the return button stays the one to press;
    // under it, once pressed, what the undo did, with what stayed one press away.
    QWidget* undoRow = nullptr;
    QWidget* undoStatusRow = nullptr;
    if (!journal.isEmpty()) {
        m_undoButton = new QPushButton(page);
        m_undoButton->setObjectName(u"undoRunButton"_s);
        m_undoButton->setFlat(true);
        m_undoButton->setCursor(Qt::PointingHandCursor);
        m_undoButton->setIcon(MaterialIcons::icon(MaterialIcon::undo, AppTheme::primary(), 24));
        m_undoButton->setIconSize(QSize(24, 24));
        m_undoButton->setFont(AppTheme::font(20));
        m_undoButton->setStyleSheet(u"QPushButton { font-size: 20px; padding: 6px 16px; }"_s);
        connect(m_undoButton, &QPushButton::clicked, this, &MyComplete::startUndo);
        undoRow = makeRow({m_undoButton}, page);

        m_undoStatus = makeTextLabel(u"undoStatusLabel"_s, TextLabelStyle(AppTheme::font(20)), page);
        m_undoStatus->setAlignment(Qt::AlignCenter);
        setAccessibleKind(m_undoStatus, AccessibleKind::alert);
        m_showNotUndoneButton = makeEyeButton(u"showNotUndoneButton"_s, page);
        connect(m_showNotUndoneButton, &QPushButton::clicked, this, &MyComplete::showNotUndone);
        undoStatusRow = makeRow({m_undoStatus, makeGap(page), m_showNotUndoneButton}, page);
        undoStatusRow->setObjectName(u"undoStatusRow"_s);
        m_undoStatus->hide();
        m_showNotUndoneButton->hide();
    }

    m_returnButton = new QPushButton(page);
    m_returnButton->setObjectName(u"returnHomeButton"_s);
    m_returnButton->setCursor(Qt::PointingHandCursor);
    m_returnButton->setIcon(MaterialIcons::icon(MaterialIcon::home, AppTheme::onPrimary(), lineSize));
    m_returnButton->setIconSize(QSize(lineSize, lineSize));
    m_returnButton->setFont(AppTheme::font(lineSize));
    m_returnButton->setStyleSheet(
        u"QPushButton { padding: 14px 32px; border-radius: 10px; font-size: %1px; }"_s.arg(lineSize));
    connect(m_returnButton, &QPushButton::clicked, this, &MyComplete::returnHome);

    // Spread evenly: the same room above, between and below the four parts.
    auto* layout = new QVBoxLayout(page);
    m_layout = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(m_resultIcon, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(countRow);
    if (alreadyThereRow)
        layout->addWidget(alreadyThereRow);
    if (skippedRow)
        layout->addWidget(skippedRow);
    if (m_dateSourcesLabel)
        layout->addWidget(m_dateSourcesLabel);
    layout->addStretch(1);
    layout->addWidget(errorRow);
    if (m_writeOutLabel)
        layout->addWidget(m_writeOutLabel);
    if (m_unlistedLabel)
        layout->addWidget(m_unlistedLabel);
    if (m_refusedLabel)
        layout->addWidget(m_refusedLabel);
    if (undoRow) {
        layout->addStretch(1);
        layout->addWidget(undoRow);
        layout->addWidget(undoStatusRow);
    }
    layout->addStretch(1);
    layout->addWidget(m_returnButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The count lines do not wrap: a narrow window scrolls them sideways.
    setContent(myScrollablePage(page, this, u"completeScroll"_s, Qt::ScrollBarAsNeeded));
}

MyComplete::~MyComplete() = default;

void MyComplete::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pageCompleteTitle());
    setTitleActionText(m_homeButton, texts.pageCompleteReturnHome());
    const bool copied = fileManager && fileManager->moveOption == MoveOption::copy;
    m_countLabel->setText((copied ? texts.pageCompleteCopied() : texts.pageCompleteMoved()) + u": "_s);
    m_errorLabel->setText(texts.pageCompleteErrorFiles());
    if (m_alreadyThereLabel)
        m_alreadyThereLabel->setText(texts.pageCompleteAlreadyInDestination() + u": "_s);
    if (m_skippedLabel)
        m_skippedLabel->setText(texts.pageCompleteSkippedUndated() + u": "_s);
    if (m_dateSourcesLabel)
        m_dateSourcesLabel->setText(dateSourcesText(texts));
    if (m_stoppedLabel)
        m_stoppedLabel->setText(texts.pageCompleteStopped() + u": "_s);
    if (m_writeOutLabel)
        m_writeOutLabel->setText(texts.pageCompleteWriteOutFailed());
    if (m_unlistedLabel)
        m_unlistedLabel->setText(texts.pageCompleteFolderNotSearched(m_unlistedFolder));
    if (m_refusedLabel)
        m_refusedLabel->setText(texts.pageCompleteRefused());
    if (m_showErrorsButton) {
        m_showErrorsButton->setToolTip(texts.pageErrorFilesShow());
        m_showErrorsButton->setAccessibleName(texts.pageErrorFilesShow());
    }
    m_returnButton->setText(texts.pageCompleteReturnHome());
    if (m_showAlreadyThereButton) {
        m_showAlreadyThereButton->setToolTip(texts.pageAlreadyInDestinationShow());
        m_showAlreadyThereButton->setAccessibleName(texts.pageAlreadyInDestinationShow());
    }
    if (m_showSkippedButton) {
        m_showSkippedButton->setToolTip(texts.pageSkippedUndatedShow());
        m_showSkippedButton->setAccessibleName(texts.pageSkippedUndatedShow());
    }
    if (m_undoButton) {
        m_undoButton->setText(texts.pageCompleteUndo());
        m_showNotUndoneButton->setToolTip(texts.pageUndoKeptShow());
        m_showNotUndoneButton->setAccessibleName(texts.pageUndoKeptShow());
        showUndoStatus();
    }
}

QString MyComplete::dateSourcesText(const AppLocalizations& texts) const {
    // "1,204 by capture date, 37 by file times": the numbers as the language writes them.
    const QLocale locale(texts.languageCode());
    QStringList parts{locale.toString(qint64(dateSources.byCaptureDate())) + u' ' + texts.pageCompleteByCaptureDate(),
                      locale.toString(qint64(dateSources.of(DateOrigin::file))) + u' ' +
                          texts.pageCompleteByFileTimes()};
    if (const qsizetype undated = dateSources.of(DateOrigin::none); undated > 0)
        parts.append(locale.toString(qint64(undated)) + u' ' + texts.pageCompleteWithoutDate());
    return parts.join(u", "_s);
}

void MyComplete::showStopped(qsizetype notReached) {
    if (m_stoppedLabel || notReached <= 0)
        return;
    m_notReached = notReached;
    QWidget* page = m_countRow->parentWidget();
    m_stoppedLabel = makeCountText(u"stoppedLabel"_s, Qt::black, false, page);
    QLabel* number = makeCountText(u"stoppedNumber"_s, Qt::black, true, page);
    number->setText(QString::number(notReached));
    // Right under the count of files placed: together they are every selected file.
    m_layout->insertWidget(m_layout->indexOf(m_countRow) + 1, makeRow({m_stoppedLabel, number}, page));
    if (const AppLocalizations* texts = catalogueAt(this))
        m_stoppedLabel->setText(texts->pageCompleteStopped() + u": "_s);
}

void MyComplete::showErrorFiles() {
    if (Navigator* stack = navigator())
        stack->push(new MyErrorFiles(errors));
}

void MyComplete::returnHome() {
    // A fresh home screen: every screen, the job and the chosen language go.
    if (isInInterface())
        restartFromRoot(this);
}

void MyComplete::showAlreadyInDestination() {
    if (Navigator* stack = navigator())
        stack->push(MyFileLines::alreadyInDestination(alreadyInDestinationFiles));
}

void MyComplete::showSkippedUndated() {
    if (Navigator* stack = navigator())
        stack->push(MyFileLines::withoutCaptureDate(skippedUndatedFiles));
}

void MyComplete::startUndo() {
    if (m_undo || journal.isEmpty())
        return;
    m_undoButton->setEnabled(false);
    m_undoState = UndoState::running;
    showUndoStatus();
    m_undo = new RunUndo(journal, this);
    connect(m_undo, &RunUndo::finished, this, &MyComplete::undoFinished);
    m_undo->start();
}

void MyComplete::undoFinished(const UndoOutcome& outcome) {
    if (outcome.problem) {
        m_undoState = UndoState::failed;
        m_undoProblem = *outcome.problem;
    } else {
        m_undoState = UndoState::done;
        m_notUndone = std::make_shared<const QList<JournalUndo::Step>>(outcome.kept);
    }
    // Undone once: the journal now describes a run that is gone.
    m_undoButton->hide();
    showUndoStatus();
    announceAlert(m_undoStatus);
    // The focus was on the button that went: the status is where the user's eye goes.
    if (m_showNotUndoneButton->isVisible())
        m_showNotUndoneButton->setFocus();
    else
        m_returnButton->setFocus();
}

void MyComplete::showUndoStatus() {
    if (!m_undoStatus)
        return;
    const AppLocalizations& texts = AppLocalizations::of(this);
    const bool someKept = m_undoState == UndoState::done && m_notUndone && !m_notUndone->isEmpty();
    switch (m_undoState) {
    case UndoState::none:
        break;
    case UndoState::running:
        m_undoStatus->setText(texts.pageCompleteUndoing());
        break;
    case UndoState::done:
        m_undoStatus->setText(someKept ? texts.pageCompleteUndoKept() + QString::number(m_notUndone->size())
                                       : texts.pageCompleteUndone());
        break;
    case UndoState::failed:
        m_undoStatus->setText(texts.pageCompleteUndoFailed(m_undoProblem));
        break;
    }
    QPalette palette = m_undoStatus->palette();
    palette.setColor(QPalette::WindowText,
                     someKept || m_undoState == UndoState::failed ? AppTheme::error() : AppTheme::textPrimary());
    m_undoStatus->setPalette(palette);
    m_undoStatus->setVisible(m_undoState != UndoState::none);
    m_showNotUndoneButton->setVisible(someKept);
}

void MyComplete::showNotUndone() {
    if (Navigator* stack = navigator(); stack && m_notUndone)
        stack->push(MyFileLines::notUndone(m_notUndone));
}
