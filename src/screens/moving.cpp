#include "screens/moving.h"

#include "common/accessible_kind.h"
#include "common/catalogue.h"
#include "common/icons.h"
#include "common/navigator.h"
#include "common/text_label.h"
#include "common/theme.h"
#include "components/my_container_padding.h"
#include "localization/app_localizations.h"
#include "manager/file_manager.h"
#include "screens/complete.h"
#include "screens/elided_label.h"
#include "screens/moving_details.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
struct RunSeams {
    std::optional<MyMoving::StopAnswer> nextStopAnswer;
    std::function<void(qsizetype)> fileStartedHook;
    int pauseBeforeSummary = MyMoving::pauseBeforeSummaryMs;
};

RunSeams& seams() {
    static RunSeams instance;
    return instance;
}

// The bar's scale for a run of more files than an int counts; any other run is counted in files, so that a
// screen reader reads the same numbers as the counter shows.
constexpr int barScale = 10000;

QLabel* makeLine(const QString& objectName, QWidget* parent) {
    return makeTextLabel(
        objectName,
        TextLabelStyle(AppTheme::font(20)).withAlignment(Qt::AlignCenter).withInteraction(Qt::NoTextInteraction),
        parent);
}
} // namespace

MyMoving::MyMoving(std::shared_ptr<FileManager> fileManager_, QWidget* parent)
    : Screen(parent)
    , fileManager(std::move(fileManager_))
    , m_run(new OrganizeRun(*fileManager, this)) {
    setObjectName(u"moving"_s);
    setShowsBackArrow(false);
    setTitleCentered(true);

    auto* page = new QWidget;
    page->setObjectName(u"movingPage"_s);
    m_icon = MaterialIcons::label(MaterialIcon::copy, 50, AppTheme::textPrimary(), page);
    m_icon->setObjectName(u"movingIcon"_s);
    m_progressLine = makeLine(u"movingProgressLine"_s, page);
    m_counter = makeLine(u"movingCounter"_s, page);
    m_transfer = makeTextLabel(u"movingTransfer"_s,
                               TextLabelStyle(AppTheme::font(16))
                                   .withColor(AppTheme::textSecondary())
                                   .withAlignment(Qt::AlignCenter)
                                   .withInteraction(Qt::NoTextInteraction)
                                   .wrapped(),
                               page);
    // Its text changes ten times a second; what a screen reader hears is its name, set when it is told.
    setAccessibleKind(m_transfer, AccessibleKind::alert);
    // Elided in the middle: both the start of the path and the file name stay readable.
    m_currentPath = new ElidedLabel(Qt::ElideMiddle, page);
    m_currentPath->setObjectName(u"movingCurrentPath"_s);
    m_currentPath->setFont(AppTheme::font(20));
    m_currentPath->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(page);
    m_bar->setObjectName(u"movingProgressBar"_s);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(20);
    m_bar->setRange(0, 1);
    m_bar->setStyleSheet(u"QProgressBar { background-color: %1; border: none; border-radius: 0px; }"
                         u"QProgressBar::chunk { background-color: %2; }"_s.arg(
                             styleSheetColor(QColor(0xBD, 0xBD, 0xBD)), styleSheetColor(AppTheme::success())));

    // Ends the run after the file in hand; the summary follows as after any run.
    m_stopButton = new QPushButton(page);
    m_stopButton->setObjectName(u"movingStopButton"_s);
    m_stopButton->setCursor(Qt::PointingHandCursor);
    m_stopButton->setFont(AppTheme::font(18));
    m_stopButton->setStyleSheet(u"QPushButton { padding: 8px 28px; border-radius: 8px; }"_s);
    connect(m_stopButton, &QPushButton::clicked, this, &MyMoving::stopRun);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_progressLine);
    layout->addWidget(m_counter);
    layout->addWidget(m_transfer);
    layout->addWidget(m_currentPath);
    layout->addSpacing(8);
    layout->addWidget(m_bar);
    layout->addSpacing(8);
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setContent(myContainerPadding(page, this));

    // The run reports at most about ten times a second, whatever the number of files, and always once
    // more in its final state: the screen does no work per file.
    connect(m_run, &OrganizeRun::progressChanged, this, &MyMoving::showProgress);
    connect(m_run, &OrganizeRun::finished, this, &MyMoving::runFinished);
    if (seams().fileStartedHook)
        m_run->setFileStartedHook(seams().fileStartedHook);
    redraw();
    m_clock.start();
    m_run->start();
}

MyMoving::~MyMoving() = default;

QMessageBox* MyMoving::stopQuestion() const {
    return m_stopQuestion;
}

void MyMoving::setNextStopAnswer(std::optional<StopAnswer> answer) {
    seams().nextStopAnswer = answer;
}

void MyMoving::setPauseBeforeSummary(int milliseconds) {
    seams().pauseBeforeSummary = milliseconds;
}

void MyMoving::setFileStartedHook(std::function<void(qsizetype processed)> hook) {
    seams().fileStartedHook = std::move(hook);
}

void MyMoving::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const bool copying = fileManager->moveOption == MoveOption::copy;
    setTitle(copying ? texts.pageMovingTitleCopy() : texts.pageMovingTitleMove());
    m_progressLine->setText((copying ? texts.pageMovingCopying() : texts.pageMovingMoving()) + u"..."_s);
    m_bar->setAccessibleName(copying ? texts.pageMovingCopying() : texts.pageMovingMoving());
    m_stopButton->setText(m_stopPressed ? texts.pageMovingStopping() : texts.pageMovingStop());
    redraw(); // the transfer line in the new language
}

void MyMoving::redraw() {
    const bool copying = fileManager->moveOption == MoveOption::copy;
    m_icon->setText(MaterialIcons::text(copying ? MaterialIcon::copy : MaterialIcon::move));
    m_counter->setText(u"%1/%2"_s.arg(m_progress.processed).arg(m_progress.total));
    m_currentPath->setFullText(m_progress.currentPath);
    const qint64 total = m_progress.total;
    const qint64 processed = qBound<qint64>(0, m_progress.processed, total);
    if (total <= 0) {
        m_bar->setRange(0, 1);
        m_bar->setValue(0);
    } else if (total <= std::numeric_limits<int>::max()) {
        m_bar->setRange(0, static_cast<int>(total));
        m_bar->setValue(static_cast<int>(processed));
    } else {
        m_bar->setRange(0, barScale);
        m_bar->setValue(static_cast<int>(static_cast<double>(processed) * barScale / total));
    }
    // The text is not drawn; it is the bar's value to a screen reader: the counter's numbers.
    m_bar->setFormat(m_counter->text());
    // Before the screen is in the interface it has no language, and the run has counted no bytes yet.
    if (const AppLocalizations* texts = catalogueAt(this))
        m_transfer->setText(transferText(*texts, QLocale(texts->languageCode()), m_progress, m_rate));
}

void MyMoving::showProgress(const RunProgress& progress) {
    m_progress = progress;
    m_rate.record(m_clock.elapsed(), progress.bytesDone, progress.bytesTotal);
    redraw();
    if (m_clock.elapsed() - m_lastAnnouncementMs >= announcementIntervalMs)
        announce();
}

void MyMoving::announce() {
    m_lastAnnouncementMs = m_clock.elapsed();
    const AppLocalizations* texts = catalogueAt(this);
    if (!texts)
        return;
    m_transfer->setAccessibleName(progressAnnouncement(*texts, QLocale(texts->languageCode()), m_progress, m_rate));
    announceAlert(m_transfer);
}

void MyMoving::stopRun() {
    if (m_runFinished || m_stopPressed)
        return;
    m_stopPressed = true;
    m_run->requestStop();
    m_stopButton->setEnabled(false);
    if (const AppLocalizations* texts = catalogueAt(this))
        m_stopButton->setText(texts->pageMovingStopping());
}

void MyMoving::runFinished(const RunResult& result) {
    m_runFinished = true;
    m_stopButton->setEnabled(false);
    m_progress.errors = result.errors;
    redraw();
    announce();
    if (result.flushFailure)
        qWarning("Moving: %s", qUtf8Printable(result.flushFailure->text()));
    if (refusesRun(result.refusal))
        qWarning("Moving: %s", qUtf8Printable(refusalText(result.refusal)));

    if (m_closeWhenFinished) {
        // The user asked to close during the run: the file in flight is done, so the window may go now.
        if (m_stopQuestion)
            m_stopQuestion->close();
        if (QWidget* shell = window(); shell && isInInterface())
            shell->close();
        return;
    }

    // The question asked whether to stop a run that is over now: it would stand over the summary, still
    // saying that files are being placed. The window stays; the summary answers the question.
    if (m_stopQuestion) {
        disconnect(m_stopQuestion, &QMessageBox::finished, this, nullptr);
        m_stopQuestion->close();
    }

    // The selected files a stop left before they were reached: neither placed nor failed.
    const qsizetype notReached = result.stopped ? qMax<qsizetype>(0, m_progress.total - result.total) : 0;
    QTimer::singleShot(seams().pauseBeforeSummary, this, [this, result, notReached] {
        if (!isInInterface() || m_closeWhenFinished)
            return;
        auto* complete = new MyComplete(fileManager, result);
        complete->showStopped(notReached);
        navigator()->push(complete);
    });
}

bool MyMoving::handleWindowCloseRequest() {
    if (m_runFinished)
        return true;
    if (!m_closeWhenFinished && !m_stopQuestion)
        askToStop();
    return m_runFinished; // a question answered at once may have let the run end already
}

void MyMoving::askToStop() {
    if (const std::optional<StopAnswer> scripted = std::exchange(seams().nextStopAnswer, std::nullopt)) {
        answerStopQuestion(*scripted);
        return;
    }
    const AppLocalizations& texts = AppLocalizations::of(this);
    auto* question = new QMessageBox(this);
    question->setObjectName(u"stopQuestion"_s);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->setIcon(QMessageBox::Question);
    question->setWindowTitle(texts.pageMovingStopTitle());
    question->setText(texts.pageMovingStopQuestion());
    QPushButton* stop = question->addButton(texts.pageMovingStop(), QMessageBox::DestructiveRole);
    stop->setObjectName(u"stopButton"_s);
    QPushButton* keepGoing = question->addButton(texts.pageMovingKeepGoing(), QMessageBox::RejectRole);
    keepGoing->setObjectName(u"keepGoingButton"_s);
    question->setDefaultButton(keepGoing);
    question->setEscapeButton(keepGoing);
    connect(question, &QMessageBox::finished, this, [this, question, stop] {
        answerStopQuestion(question->clickedButton() == stop ? StopAnswer::stop : StopAnswer::keepGoing);
    });
    m_stopQuestion = question;
    question->open();
}

void MyMoving::answerStopQuestion(StopAnswer answer) {
    if (answer == StopAnswer::keepGoing)
        return;
    if (m_runFinished) {
        if (QWidget* shell = window(); shell && isInInterface())
            shell->close();
        return;
    }
    m_closeWhenFinished = true;
    m_run->requestStop();
}
