#include "select_organization.h"

#include "common/icons.h"
#include "common/navigator.h"
#include "common/text_label.h"
#include "common/theme.h"
#include "components/drop_down_list.h"
#include "components/my_container_padding.h"
#include "components/next_step.h"
#include "localization/app_localizations.h"
#include "manager/dates/date_layout.h"
#include "manager/file_manager.h"
#include "manager/run/organize_run.h"
#include "manager/run/run_preview.h"
#include "screens/elided_label.h"
#include "screens/move.h"
#include "screens/undated_files_choice.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {
constexpr int arrowIconSize = 30;
constexpr int lineIconSize = 40;
constexpr int captionSize = 13;

// A drop-down in an outlined box whose caption sits in a gap of the outline's top edge.
class OutlinedField final : public QWidget {
public:
    OutlinedField(QLabel* caption, QWidget* field, QWidget* parent)
        : QWidget(parent)
        , m_caption(caption) {
        caption->setParent(this);
        caption->setFont(AppTheme::font(captionSize));
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, AppTheme::primary());
        caption->setPalette(palette);
        auto* layout = new QVBoxLayout(this);
        const int top = QFontMetrics(caption->font()).height() / 2;
        layout->setContentsMargins(12, top + 8, 12, 8);
        layout->addWidget(field);
        field->setParent(this);
        // The outline is drawn thicker, in the primary colour, while the field holds the focus.
        connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        m_caption->adjustSize();
        m_caption->move(12, 0);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int top = m_caption->height() / 2;
        const QRectF box = QRectF(rect()).adjusted(1, top + 1, -1, -1);
        painter.setPen(
            QPen(hasFocusInside() ? AppTheme::primary() : AppTheme::textSecondary(), hasFocusInside() ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
        // The gap behind the caption.
        painter.fillRect(QRect(m_caption->x() - 4, 0, m_caption->width() + 8, m_caption->height()),
                         palette().color(QPalette::Window));
    }

private:
    bool hasFocusInside() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus && isAncestorOf(focus);
    }

    QLabel* m_caption;
};

QLabel* makeHeadlineLabel(const QString& objectName, const QString& text, QWidget* parent) {
    QLabel* label = makeTextLabel(objectName, TextLabelStyle(AppTheme::headlineSmall()), parent);
    label->setText(text);
    return label;
}

// One line of the example tree: the arrow, an icon and a text, `indent` from the left.
QWidget* makeTreeLine(const QString& objectName, int indent, char16_t glyph, const QString& text, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(objectName);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        MaterialIcons::label(MaterialIcon::subdirectoryArrowRight, arrowIconSize, AppTheme::textSecondary(), line));
    QLabel* icon = MaterialIcons::label(glyph, lineIconSize, AppTheme::primary(), line);
    icon->setObjectName(u"lineIcon"_s);
    layout->addWidget(icon);
    QLabel* label = makeHeadlineLabel(u"lineText"_s, text, line);
    layout->addWidget(label);
    layout->addStretch(1);
    return line;
}
} // namespace

MySelectOrganization::MySelectOrganization(std::shared_ptr<FileManager> fileManager_, QWidget* parent)
    : Screen(parent)
    , fileManager(std::move(fileManager_))
    , m_selectedOrganization(dateLayout::_dateFormatsKeys().first()) {
    setObjectName(u"selectOrganization"_s);
    if (!fileManager->destinationPath)
        qFatal("MySelectOrganization: the job has no destination folder");

    auto* page = new QWidget;
    page->setObjectName(u"selectOrganizationPage"_s);

    m_fieldLabel = new QLabel;
    m_fieldLabel->setObjectName(u"dateFormatLabel"_s);
    m_dropdown = new DropDownList;
    m_dropdown->setObjectName(u"dateFormatDropdown"_s);
    m_dropdown->setFont(AppTheme::font(18));
    m_dropdown->setMinimumHeight(40);
    m_dropdown->setFrame(false);
    // The outlined field draws the box; the drop-down inside it draws none of its own.
    m_dropdown->setStyleSheet(u"QComboBox { border: none; background: transparent; padding: 4px 4px; }"_s);
    m_fieldLabel->setBuddy(m_dropdown);
    for (const QString& key : dateLayout::_dateFormatsKeys())
        m_dropdown->addItem(QString(), key);
    m_dropdown->setCurrentIndex(0);
    connect(m_dropdown, &QComboBox::currentIndexChanged, this,
            [this](int index) { selectOrganization(m_dropdown->itemData(index).toString()); });
    auto* field = new OutlinedField(m_fieldLabel, m_dropdown, page);
    field->setObjectName(u"dateFormatField"_s);

    m_captureDate = new QCheckBox(page);
    m_captureDate->setObjectName(u"captureDateCheckBox"_s);
    m_captureDate->setFont(AppTheme::font(16));
    m_captureDate->setChecked(fileManager->dateSource == DateSource::captureDate);
    // toggled, not clicked: the keyboard, a screen reader's toggle action and setChecked all reach the job.
    connect(m_captureDate, &QCheckBox::toggled, this, [this](bool checked) {
        fileManager->dateSource = checked ? DateSource::captureDate : DateSource::fileTimes;
        m_undatedFiles->setEnabled(checked);
        updateContinue();
        if (checked)
            startCounting();
        else
            stopCounting();
        showDateSources();
    });
    // Only capture dates leave files without a date: the choice waits for the check box.
    m_undatedFiles = new UndatedFilesChoice(fileManager, page);
    m_undatedFiles->setEnabled(m_captureDate->isChecked());
    connect(m_undatedFiles, &UndatedFilesChoice::validityChanged, this, &MySelectOrganization::updateContinue);
    // The rule changes no file's date, only what the files without one are counted as.
    connect(m_undatedFiles, &UndatedFilesChoice::ruleChanged, this, &MySelectOrganization::showDateSources);

    m_dateSources = makeTextLabel(u"dateSourcesLabel"_s,
                                  TextLabelStyle(AppTheme::font(16)).withColor(AppTheme::textSecondary()), page);
    m_dateSources->setWordWrap(true);
    m_dateSources->setContentsMargins(28, 6, 0, 0);
    m_dateSources->hide();
    connect(&m_countWatcher, &QFutureWatcherBase::finished, this, &MySelectOrganization::countsArrived);

    m_sentence = new QLabel(page);
    m_sentence->setObjectName(u"exampleSentence"_s);
    m_sentence->setTextFormat(Qt::RichText);
    m_sentence->setWordWrap(true);
    m_sentence->setAlignment(Qt::AlignCenter);
    m_sentence->setFont(AppTheme::font(20));

    // The tree: the short destination and one line per level, as a block centred on the page.
    auto* example = new QWidget(page);
    example->setObjectName(u"exampleTree"_s);
    auto* exampleLayout = new QVBoxLayout(example);
    exampleLayout->setContentsMargins(0, 0, 0, 0);
    exampleLayout->setSpacing(4);
    // Cut in the middle where it does not fit, so that a long destination never widens the page.
    m_destination = new ElidedLabel(Qt::ElideMiddle, example);
    m_destination->setObjectName(u"exampleDestination"_s);
    m_destination->setFont(AppTheme::headlineSmall());
    m_destination->setFullText(_simplifyDestinationPath());
    // It asks for its whole text's width, and shrinks to what the page has.
    m_destination->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    exampleLayout->addWidget(m_destination);
    m_tree = new QWidget(example);
    m_treeLayout = new QVBoxLayout(m_tree);
    m_treeLayout->setContentsMargins(0, 0, 0, 0);
    m_treeLayout->setSpacing(4);
    exampleLayout->addWidget(m_tree);

    m_continueButton = myNextStep(this, [this] { onContinuePressed(); });
    m_continueButton->setAutoDefault(true);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(field);
    layout->addSpacing(12);
    layout->addWidget(m_captureDate, 0, Qt::AlignLeft);
    layout->addWidget(m_undatedFiles, 0, Qt::AlignLeft);
    layout->addWidget(m_dateSources);
    layout->addStretch(1);
    layout->addSpacing(24);
    layout->addWidget(m_sentence);
    layout->addSpacing(16);
    layout->addWidget(example, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addSpacing(24);
    layout->addWidget(m_continueButton, 0, Qt::AlignHCenter);

    QScrollArea* scroll = myScrollablePage(page, this, u"selectOrganizationScroll"_s);
    setContent(scroll);

    rebuildTree();
}

MySelectOrganization::~MySelectOrganization() {
    stopCounting();
}

QStringList MySelectOrganization::_buildExample() const {
    for (const dateLayout::DateFormat& format : dateLayout::_dateFormats()) {
        if (format.key == m_selectedOrganization)
            return format.example.split(u'-');
    }
    qFatal("MySelectOrganization: no date layout \"%s\"", qUtf8Printable(m_selectedOrganization));
}

QString MySelectOrganization::_simplifyDestinationPath() const {
    return _simplifyDestinationPath(fileManager->destinationPath.value_or(QString()));
}

QString MySelectOrganization::_simplifyDestinationPath(const QString& destinationPath) {
    const QStringList parts = destinationPath.split(u'\\', Qt::KeepEmptyParts);
    if (parts.size() == 1)
        return destinationPath;
    if (parts.size() == 2)
        return parts.at(0) + u"/"_s + parts.at(1);
    return u".../"_s + parts.at(parts.size() - 2) + u"/"_s + parts.last();
}

void MySelectOrganization::retranslate() {
    m_textsTaken = true;
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pageSelectOrganizationTitle());
    m_fieldLabel->setText(texts.pageSelectOrganizationDateFormat());
    m_fieldLabel->adjustSize();
    m_dropdown->setAccessibleName(texts.pageSelectOrganizationDateFormat());
    for (int i = 0; i < m_dropdown->count(); ++i)
        m_dropdown->setItemText(i, texts.pageSelectOrganizationDropdownValues(m_dropdown->itemData(i).toString()));
    m_fieldLabel->parentWidget()->update();
    m_captureDate->setText(texts.pageSelectOrganizationCaptureDate());
    m_undatedFiles->retranslate();
    redraw();
    showDateSources();
}

void MySelectOrganization::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    // Back on view (from the next screen, or for the first time with the box ticked already).
    if (m_captureDate->isChecked() && !m_dateSourceCounts && !isCountingDates()) {
        startCounting();
        showDateSources();
    }
}

void MySelectOrganization::hideEvent(QHideEvent* event) {
    Screen::hideEvent(event);
    // Nobody waits for counts that are not on view: the plan stops, and starts over on the way back.
    stopCounting();
}

void MySelectOrganization::selectOrganization(const QString& key) {
    if (key == m_selectedOrganization)
        return;
    m_selectedOrganization = key;
    rebuildTree();
}

void MySelectOrganization::redraw() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    const QString date = dateLayout::now().toString(u" yyyy-MM-dd "_s);
    m_sentence->setText(texts.pageSelectOrganizationExample().toHtmlEscaped() + u"<b>"_s + date.toHtmlEscaped() +
                        u"</b>"_s + texts.pageSelectOrganizationWillBe().toHtmlEscaped());
    m_sentence->setAccessibleName(texts.pageSelectOrganizationExample() + date + texts.pageSelectOrganizationWillBe());
}

void MySelectOrganization::rebuildTree() {
    const int index = static_cast<int>(dateLayout::_dateFormatsKeys().indexOf(m_selectedOrganization));
    if (m_dropdown->currentIndex() != index)
        m_dropdown->setCurrentIndex(index);
    while (QLayoutItem* item = m_treeLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList folders = _buildExample();
    for (int i = 0; i < folders.size(); ++i) {
        m_treeLayout->addWidget(makeTreeLine(u"exampleFolderLine%1"_s.arg(i), folderLineIndent(i),
                                             MaterialIcon::folderOpen, folders.at(i), m_tree));
    }
    m_treeLayout->addWidget(makeTreeLine(u"exampleFileLine"_s, fileLineIndent(static_cast<int>(folders.size())),
                                         MaterialIcon::image, u"file.jpg"_s, m_tree));
}

void MySelectOrganization::updateContinue() {
    // A folder name that cannot be made is not taken into the job: the run would not be the one shown.
    m_continueButton->setEnabled(!m_captureDate->isChecked() || m_undatedFiles->isValid());
}

void MySelectOrganization::startCounting() {
    stopCounting();
    m_dateSourceCounts.reset();
    RunJob job = RunJob::of(*fileManager);
    // Neither changes any file's date; a look for copies anywhere in the destination would cost a walk
    // through all of it.
    job.skipIdentical = false;
    job.skipIdenticalAnywhere = false;
    // The files without a capture date are those the file times place under this rule, and those
    // another rule leaves or gathers: the count is the same, only its name follows the rule chosen.
    job.undated = UndatedFiles{};
    m_countStop = std::make_shared<std::atomic_bool>(false);
    // The worker owns its snapshot of the job and its stop flag: it may outlive this screen.
    m_countWatcher.setFuture(
        QtConcurrent::run([job = std::move(job), stop = m_countStop]() -> std::shared_ptr<const RunPreview> {
            return std::make_shared<const RunPreview>(RunPreview::of(job, *stop));
        }));
}

void MySelectOrganization::stopCounting() {
    if (!m_countStop)
        return;
    *m_countStop = true; // the plan ends after the file in hand; its result is never shown
    m_countStop.reset();
}

void MySelectOrganization::countsArrived() {
    const std::shared_ptr<const RunPreview> preview = m_countWatcher.result();
    if (!m_countStop || !preview || !preview->isComplete())
        return; // stopped: a newer plan, or none, stands in its place
    m_countStop.reset();
    m_dateSourceCounts = preview->dateSources();
    showDateSources();
    emit dateSourcesShown();
}

void MySelectOrganization::showDateSources() {
    if (!m_textsTaken)
        return; // no catalogue yet: retranslate() comes when the screen is pushed
    if (!m_captureDate->isChecked()) {
        m_dateSources->hide();
        return;
    }
    const AppLocalizations& texts = AppLocalizations::of(this);
    if (isCountingDates()) {
        m_dateSources->setText(texts.pageSelectOrganizationCountingDates());
        m_dateSources->show();
        return;
    }
    // Nothing to count: no file selected, or a destination the run refuses.
    if (!m_dateSourceCounts || m_dateSourceCounts->isEmpty()) {
        m_dateSources->hide();
        return;
    }
    // As the complete screen counts the run: "1,204 by capture date, 37 by file times".
    const QLocale locale(texts.languageCode());
    const DateSourceCounts& counts = *m_dateSourceCounts;
    const qsizetype undated = counts.of(DateOrigin::file) + counts.of(DateOrigin::none);
    const bool byFileTimes = fileManager->undatedFiles.rule == UndatedFiles::Rule::fileTimes;
    m_dateSources->setText(locale.toString(qint64(counts.byCaptureDate())) + u' ' + texts.pageCompleteByCaptureDate() +
                           u", "_s + locale.toString(qint64(undated)) + u' ' +
                           (byFileTimes ? texts.pageCompleteByFileTimes() : texts.pageCompleteWithoutDate()));
    m_dateSources->show();
}

void MySelectOrganization::onContinuePressed() {
    if (const std::optional<DateLayout> layout = dateLayoutOfKey(m_selectedOrganization))
        fileManager->organization = *layout;
    if (isInInterface())
        navigator()->push(new MyMove(fileManager));
}
