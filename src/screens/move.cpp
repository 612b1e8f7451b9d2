#include "move.h"

#include "common/accessible_kind.h"
#include "common/bottom_sheet.h"
#include "common/catalogue.h"
#include "common/icons.h"
#include "common/navigator.h"
#include "common/rounded_panel.h"
#include "common/text_label.h"
#include "common/theme.h"
#include "common/window_size.h"
#include "components/my_container_padding.h"
#include "localization/app_localizations.h"
#include "manager/file_manager.h"
#include "platform_services.h"
#include "screens/moving.h"
#include "screens/preview.h"
#include "screens/run_journal_folder.h"
#include "screens/wizard_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int choiceIconSize = 50;
constexpr int iconGap = 10;

int& pauseBeforeRun() {
    static int milliseconds = MyMove::pauseBeforeRunMs;
    return milliseconds;
}

// The white panel of the preparing sheet: rounded top corners and the text in its centre.
class PreparingPanel final : public RoundedPanel {
public:
    explicit PreparingPanel(QWidget* parent)
        : RoundedPanel(Look(Qt::white, 10).withCorners(Corners::Top), parent)
        , m_text(new QLabel(this)) {
        setObjectName(u"preparingPanel"_s);
        m_text->setObjectName(u"preparingText"_s);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setFont(AppTheme::font(16));
        m_text->setAlignment(Qt::AlignCenter);
        m_text->setWordWrap(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_text);
    }

    void takeText(const QWidget* place) {
        if (const AppLocalizations* texts = catalogueAt(place))
            m_text->setText(texts->pageMovePreparingFiles());
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange)
            takeText(this);
        RoundedPanel::changeEvent(event);
    }

private:
    QLabel* m_text;
};

BigButton* makeChoiceButton(const QString& objectName, char16_t glyph, QWidget* parent) {
    auto* button = new BigButton(glyph, choiceIconSize, BigButton::Arrangement::IconBeside, parent);
    button->setObjectName(objectName);
    button->setGap(iconGap);
    button->labelWidget()->setWordWrap(false);
    followWindowSize(button, [button](QSize window) {
        button->setInnerMargins(qRound(window.width() * 0.30), qRound(window.height() * 0.10));
    });
    return button;
}
// A centred row of a label and its check box, named `<name>Row`, `<name>Label` and `<name>Box`.
QWidget* makeLabelledBox(const QString& name, QWidget* parent, QLabel*& label, QCheckBox*& box) {
    auto* row = new QWidget(parent);
    row->setObjectName(name + u"Row"_s);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    label = new QLabel(row);
    label->setObjectName(name + u"Label"_s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(22));
    box = new QCheckBox(row);
    box->setObjectName(name + u"Box"_s);
    box->setStyleSheet(u"QCheckBox::indicator { width: 22px; height: 22px; }"_s);
    label->setBuddy(box);
    pressOnEnter(box);
    rowLayout->addStretch(1);
    rowLayout->addWidget(label);
    rowLayout->addWidget(box);
    rowLayout->addStretch(1);
    return row;
}
} // namespace

BottomSheet* prepareModal(QWidget* context) {
    // The sheet's box is see-through; the white panel fills it.
    auto* box = new QWidget;
    box->setObjectName(u"preparingBox"_s);
    box->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PreparingPanel(box);
    panel->takeText(context);
    layout->addWidget(panel);
    return BottomSheet::open(context, box, 0.30);
}

MyMove::MyMove(std::shared_ptr<FileManager> fileManager_, QWidget* parent)
    : Screen(parent)
    , fileManager(std::move(fileManager_))
    , m_android(runsOnAndroid()) {
    setObjectName(u"move"_s);

    auto* page = new QWidget;
    page->setObjectName(u"movePage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_copyButton = makeChoiceButton(u"copyButton"_s, MaterialIcon::copy, page);
    connect(m_copyButton, &QPushButton::clicked, this, &MyMove::onCopyPressed);
    // As wide as its inner margins and content make it, centred: it does not stretch to the page.
    layout->addWidget(m_copyButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addSpacing(16);
    layout->addWidget(makeDivider(2, page));
    layout->addSpacing(16);
    layout->addStretch(1);

    if (m_android) {
        m_androidNotice = new QLabel(page);
        m_androidNotice->setObjectName(u"notAvailableNotice"_s);
        m_androidNotice->setTextFormat(Qt::RichText);
        m_androidNotice->setWordWrap(true);
        m_androidNotice->setAlignment(Qt::AlignCenter);
        m_androidNotice->setFont(AppTheme::font(26));
        followWindowSize(m_androidNotice,
                         [this](QSize window) { m_androidNotice->setFixedHeight(qRound(window.height() * 0.20)); });
        layout->addWidget(m_androidNotice);
    } else {
        m_moveButton = makeChoiceButton(u"moveButton"_s, MaterialIcon::move, page);
        connect(m_moveButton, &QPushButton::clicked, this, &MyMove::onMovePressed);
        layout->addWidget(m_moveButton, 0, Qt::AlignHCenter);
        layout->addSpacing(16);

        m_note = new QLabel(page);
        m_note->setObjectName(u"moveNote"_s);
        m_note->setTextFormat(Qt::PlainText);
        m_note->setWordWrap(true);
        m_note->setFont(AppTheme::font(16));
        layout->addWidget(m_note);
        layout->addSpacing(12);

        // The state, not the click: a screen reader's Toggle action changes the box without clicking it.
        layout->addWidget(makeLabelledBox(u"deleteEmptyFolders"_s, page, m_deleteLabel, m_deleteBox));
        connect(m_deleteBox, &QCheckBox::toggled, this, &MyMove::onDeleteEmptyFoldersToggled);
    }

    // The options of both buttons stand apart under their own heading, after everything of the move.
    layout->addSpacing(16);
    layout->addWidget(makeDivider(2, page));
    layout->addSpacing(12);
    layout->addWidget(makeRunOptions(page));

    // Where the files would go, before anything is written.
    layout->addSpacing(12);
    m_previewButton = new QPushButton(page);
    m_previewButton->setObjectName(u"previewButton"_s);
    m_previewButton->setFont(AppTheme::font(18));
    pressOnEnter(m_previewButton);
    connect(m_previewButton, &QPushButton::clicked, this, &MyMove::openPreview);
    layout->addWidget(m_previewButton, 0, Qt::AlignHCenter);

    QScrollArea* scroll = myScrollablePage(page, this, u"moveScroll"_s);
    setContent(scroll);

    redraw();
}

MyMove::~MyMove() = default;

QWidget* MyMove::makeRunOptions(QWidget* page) {
    auto* options = new QWidget(page);
    options->setObjectName(u"runOptions"_s);
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_runOptionsHeading = new QLabel(options);
    m_runOptionsHeading->setObjectName(u"runOptionsHeading"_s);
    m_runOptionsHeading->setTextFormat(Qt::PlainText);
    m_runOptionsHeading->setFont(AppTheme::font(18, QFont::Medium));
    m_runOptionsHeading->setAlignment(Qt::AlignCenter);
    setAccessibleKind(m_runOptionsHeading, AccessibleKind::heading);
    column->addWidget(m_runOptionsHeading);

    // A file whose identical copy stands in its target folder stays out. The choices that refine it go
    // in its own column, under the box.
    auto* skip = new QWidget(options);
    skip->setObjectName(u"skipIdenticalOption"_s);
    m_skipIdenticalChoices = new QVBoxLayout(skip);
    m_skipIdenticalChoices->setContentsMargins(0, 0, 0, 0);
    m_skipIdenticalChoices->setSpacing(4);
    m_skipIdenticalChoices->addWidget(makeLabelledBox(u"skipIdentical"_s, skip, m_skipLabel, m_skipBox));
    connect(m_skipBox, &QCheckBox::toggled, this, &MyMove::onSkipIdenticalToggled);
    // Where a copy counts: in the file's own date folder, or anywhere in the destination.
    m_skipScope = new QComboBox(skip);
    m_skipScope->setObjectName(u"skipIdenticalScope"_s);
    m_skipScope->setFont(AppTheme::font(16));
    m_skipScope->addItem(QString());
    m_skipScope->addItem(QString());
    m_skipIdenticalChoices->addWidget(m_skipScope, 0, Qt::AlignHCenter);
    connect(m_skipScope, &QComboBox::activated, this, &MyMove::onSkipScopeChosen);
    column->addWidget(skip);

    // Each copy read back and compared. A move to another disk does so always; on the same disk it makes no copy.
    column->addWidget(makeLabelledBox(u"verifyCopies"_s, options, m_verifyLabel, m_verifyBox));
    connect(m_verifyBox, &QCheckBox::toggled, this, [this](bool checked) { fileManager->verifyCopies = checked; });
    return options;
}

void MyMove::setPauseBeforeRun(int milliseconds) {
    pauseBeforeRun() = milliseconds;
}

void MyMove::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pageMoveTitle());
    m_copyButton->setLabel(texts.pageMoveCopy());
    m_skipLabel->setText(texts.pageMoveSkipIdentical());
    m_skipBox->setAccessibleName(texts.pageMoveSkipIdentical());
    m_runOptionsHeading->setText(texts.pageMoveRunOptions());
    m_verifyLabel->setText(texts.pageMoveVerifyCopies());
    m_verifyBox->setAccessibleName(texts.pageMoveVerifyCopies());
    m_verifyBox->setAccessibleDescription(texts.pageMoveVerifyCopiesHint());
    m_verifyLabel->setToolTip(plainToolTip(texts.pageMoveVerifyCopiesHint()));
    m_verifyBox->setToolTip(plainToolTip(texts.pageMoveVerifyCopiesHint()));
    m_previewButton->setText(texts.pageMovePreview());
    m_skipScope->setItemText(0, texts.pageMoveSkipIdenticalInDateFolder());
    m_skipScope->setItemText(1, texts.pageMoveSkipIdenticalAnywhere());
    m_skipScope->setAccessibleName(texts.pageMoveSkipIdenticalWhere());
    if (m_android) {
        m_androidNotice->setText(u"<p style=\"line-height: 150%;\">"_s +
                                 texts.pageMoveNotAvailableAndroid().toHtmlEscaped() + u"</p>"_s);
        m_androidNotice->setAccessibleName(texts.pageMoveNotAvailableAndroid());
        return;
    }
    m_moveButton->setLabel(texts.pageMoveMove());
    m_note->setText(texts.pageMoveInfoFolders() + u". "_s + texts.pageMoveInfoDeleteEmptyFolders());
    m_deleteLabel->setText(texts.pageMoveDeleteEmptyFolders());
    m_deleteBox->setAccessibleName(texts.pageMoveDeleteEmptyFolders());
}

void MyMove::redraw() {
    m_skipBox->setChecked(fileManager->skipIdentical);
    m_verifyBox->setChecked(fileManager->verifyCopies);
    m_skipScope->setCurrentIndex(fileManager->skipIdenticalAnywhere ? 1 : 0);
    m_skipScope->setEnabled(fileManager->skipIdentical);
    if (m_deleteBox)
        m_deleteBox->setChecked(fileManager->deleteEmptyFolders);
}

void MyMove::onCopyPressed() {
    if (m_runPending)
        return;
    fileManager->deleteEmptyFolders = false;
    redraw();
    fileManager->moveOption = MoveOption::copy;
    startRun();
}

void MyMove::onMovePressed() {
    if (m_runPending)
        return;
    fileManager->moveOption = MoveOption::move;
    startRun();
}

void MyMove::onDeleteEmptyFoldersToggled(bool checked) {
    fileManager->deleteEmptyFolders = checked;
}

void MyMove::onSkipIdenticalToggled(bool checked) {
    fileManager->skipIdentical = checked;
    m_skipScope->setEnabled(checked);
}

void MyMove::onSkipScopeChosen(int index) {
    fileManager->skipIdenticalAnywhere = index == 1;
}

void MyMove::startRun() {
    m_runPending = true;
    // Each run its own journal, so that the complete screen can undo it while the window is open.
    if (const QString journal = newRunJournalPath(); !journal.isEmpty())
        fileManager->runJournalPath = journal;
    else
        fileManager->runJournalPath.reset();
    prepareModal(this);
    QTimer::singleShot(pauseBeforeRun(), this, [this] {
        // Also when the sheet was closed meanwhile; but never from a screen that has left the interface.
        if (isInInterface())
            navigator()->push(new MyMoving(fileManager));
    });
}

void MyMove::openPreview() {
    if (m_runPending)
        return;
    // The preview's button comes back here and presses Copy or Move, as the user would.
    navigator()->push(new MyPreview(fileManager, [this](MoveOption option) {
        if (navigator()->topScreen() != this)
            navigator()->pop();
        if (option == MoveOption::move && m_moveButton)
            onMovePressed();
        else
            onCopyPressed();
    }));
}
