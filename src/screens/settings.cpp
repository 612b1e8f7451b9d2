#include "settings.h"

#include "common/accessible_kind.h"
#include "common/icons.h"
#include "common/my_app.h"
#include "common/rounded_panel.h"
#include "common/text_label.h"
#include "common/theme.h"
#include "common/window_size.h"
#include "components/drop_down_list.h"
#include "components/flash_message.h"
#include "components/my_container_padding.h"
#include "localization/app_localizations.h"
#include "localization/language.h"
#include "model/locale_model.h"
#include "supabase.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The entries of the language list, in the order shown.
constexpr std::array<Language, languageCount> listedLanguages{Language::English, Language::Spanish, Language::Catalan};

// The feedback form lies on a raised white surface in the look of a dialog: rounded corners over a soft shadow.
RoundedPanel::Look feedbackPanelLook() {
    return RoundedPanel::Look(AppTheme::surface(), 4).withShadow(8);
}

// The drop-down list of languages with the arrow of a Material drop-down at its right end (the style sheet
// that draws its underline leaves no arrow of its own).
class LanguageList final : public DropDownList {
public:
    using DropDownList::DropDownList;

protected:
    void paintEvent(QPaintEvent* event) override {
        DropDownList::paintEvent(event);
        QPainter painter(this);
        painter.setFont(MaterialIcons::font(24));
        painter.setPen(isEnabled() ? AppTheme::textSecondary() : AppTheme::disabledText());
        painter.drawText(QRect(width() - 32, 0, 28, height()), Qt::AlignCenter, MaterialIcons::text(_arrowDropDown));
    }

private:
    static constexpr char16_t _arrowDropDown = 0xe5c5;
};

QLabel* makeHeading(const QString& objectName) {
    return makeTextLabel(
        objectName, TextLabelStyle(AppTheme::font(20, QFont::Bold)).withAlignment(Qt::AlignHCenter).wrapped(), nullptr);
}

// A heading over its body, both centred; the body keeps its own width up to its maximum.
QWidget* makeSection(QLabel* heading, QWidget* body) {
    auto* section = new QWidget;
    heading->setParent(section);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(body, 1000);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addLayout(row);
    return section;
}

QString feedbackFieldStyle() {
    return uR"(
QPlainTextEdit#feedbackField {
    background-color: #f0f0f0;
    border: none;
    border-bottom: 1px solid %1;
    border-top-left-radius: 4px;
    border-top-right-radius: 4px;
    padding: 8px 6px 6px 6px;
}
QPlainTextEdit#feedbackField:focus { border-bottom: 2px solid %2; }
QPlainTextEdit#feedbackField[invalid="true"] { border-bottom: 2px solid %3; }
)"_s.arg(styleSheetColor(AppTheme::textSecondary()), styleSheetColor(AppTheme::primary()),
         styleSheetColor(AppTheme::error()));
}

QString languageListStyle() {
    return uR"(
QComboBox#languageDropdown {
    background-color: transparent;
    border: none;
    border-bottom: 1px solid %1;
    padding: 8px 4px;
    min-width: 240px;
}
QComboBox#languageDropdown:focus { border-bottom: 2px solid %2; }
QComboBox#languageDropdown::drop-down { border: none; width: 28px; }
)"_s.arg(styleSheetColor(AppTheme::textSecondary()), styleSheetColor(AppTheme::primary()));
}
} // namespace

MySettings::MySettings(const QString& appVersion, QWidget* parent)
    : Screen(parent)
    , m_appVersion(appVersion) {
    setObjectName(u"settings"_s);

    auto* page = new QWidget;
    page->setObjectName(u"settingsPage"_s);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(24);
    pageLayout->addStretch(1);
    pageLayout->addWidget(makeLanguageSection());
    pageLayout->addStretch(1);
    pageLayout->addWidget(makeVersionSection());
    pageLayout->addStretch(1);
    pageLayout->addWidget(makeFeedbackSection());
    pageLayout->addStretch(1);
    followWindowSize(page, [page](QSize window) { page->setMinimumHeight(qRound(window.height() * 0.8)); });

    setContent(myScrollablePage(page, this, u"settingsScroll"_s));

    setTabOrder(m_language, m_feedback);
    setTabOrder(m_feedback, m_send);
}

MySettings::~MySettings() = default;

QWidget* MySettings::makeLanguageSection() {
    m_languageHeading = makeHeading(u"languageHeading"_s);
    m_language = new LanguageList;
    m_language->setObjectName(u"languageDropdown"_s);
    m_language->setFont(AppTheme::font(16));
    m_language->setStyleSheet(languageListStyle());
    m_language->setFocusPolicy(Qt::StrongFocus);
    m_language->setMaximumWidth(320);
    for (const Language language : listedLanguages)
        m_language->addItem(QString(), languageInfo(language).code.toString());
    m_languageHeading->setBuddy(m_language);
    // activated, not currentIndexChanged: choosing the language already in use still sets it.
    connect(m_language, &QComboBox::activated, this, &MySettings::chooseLanguage);
    return makeSection(m_languageHeading, m_language);
}

QWidget* MySettings::makeVersionSection() {
    m_versionHeading = makeHeading(u"versionHeading"_s);
    m_version = new QLabel(m_appVersion);
    m_version->setObjectName(u"versionText"_s);
    m_version->setFont(AppTheme::font(20));
    m_version->setTextFormat(Qt::PlainText);
    m_version->setAlignment(Qt::AlignHCenter);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return makeSection(m_versionHeading, m_version);
}

QWidget* MySettings::makeFeedbackSection() {
    m_feedbackHeading = makeHeading(u"feedbackHeading"_s);

    auto* panel = new RoundedPanel(feedbackPanelLook());
    panel->setObjectName(u"feedbackPanel"_s);
    panel->setMaximumWidth(760);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_feedback = new QPlainTextEdit(panel);
    m_feedback->setObjectName(u"feedbackField"_s);
    m_feedback->setStyleSheet(feedbackFieldStyle());
    m_feedback->setFont(AppTheme::font(16));
    m_feedback->setTabChangesFocus(true);
    m_feedback->setMinimumHeight(120);
    m_feedback->installEventFilter(this);

    m_validation = new QLabel(panel);
    m_validation->setObjectName(u"feedbackValidation"_s);
    m_validation->setFont(AppTheme::font(12));
    m_validation->setTextFormat(Qt::PlainText);
    setAccessibleKind(m_validation, AccessibleKind::alert);
    QPalette validationPalette = m_validation->palette();
    validationPalette.setColor(QPalette::WindowText, AppTheme::error());
    m_validation->setPalette(validationPalette);
    m_validation->hide();

    m_send = new QPushButton(panel);
    m_send->setObjectName(u"sendFeedbackButton"_s);
    m_send->setFlat(true);
    m_send->setFont(AppTheme::font(16, QFont::Medium));
    m_send->setCursor(Qt::PointingHandCursor);
    // The theme draws no focus mark on buttons; keyboard users see where Tab went.
    m_send->setStyleSheet(
        u"QPushButton:focus { background-color: %1; }"_s.arg(styleSheetColor(AppTheme::primaryLight())));
    // Stays enabled while a request is under way: every valid press sends one row.
    connect(m_send, &QPushButton::clicked, this, &MySettings::send);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(panel->shadowMargins() + QMargins(24, 24, 24, 12));
    layout->setSpacing(6);
    layout->addWidget(m_feedback);
    layout->addWidget(m_validation);
    layout->addSpacing(10);
    layout->addWidget(m_send, 0, Qt::AlignRight);

    return makeSection(m_feedbackHeading, panel);
}

QString MySettings::feedbackText() const {
    // The raw text keeps non-breaking spaces as typed; its line and paragraph breaks become "\n".
    QString text = m_feedback->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void MySettings::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pageSettingsTitle());

    m_languageHeading->setText(texts.pageSettingsChangeLanguage());
    m_language->setAccessibleName(texts.pageSettingsChangeLanguage());
    for (int i = 0; i < m_language->count(); ++i)
        m_language->setItemText(i, texts.pageSettingsInputLanguage(m_language->itemData(i).toString()));
    {
        const QSignalBlocker quiet(m_language);
        m_language->setCurrentIndex(m_language->findData(texts.languageCode()));
    }

    m_versionHeading->setText(texts.pageSettingsVersion());
    // The heading and the number together: a name alone would hide the number from a screen reader.
    m_version->setAccessibleName(m_appVersion.isEmpty() ? texts.pageSettingsVersion()
                                                        : texts.pageSettingsVersion() + u" "_s + m_appVersion);

    m_feedbackHeading->setText(texts.pageSettingsFeedback());
    m_feedback->setPlaceholderText(texts.pageSettingsFeedbackPlaceholder());
    m_feedback->setAccessibleName(texts.pageSettingsFeedback());
    describeFeedbackField();
    m_validation->setText(texts.pageSettingsFeedbackValidator());
    m_send->setText(texts.pageSettingsFeedbackSubmit());
}

bool MySettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_feedback && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            send();
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

void MySettings::chooseLanguage(int index) {
    if (index < 0 || index >= m_language->count())
        return;
    if (MyApp* app = MyApp::of(this))
        app->localeModel().set(QLocale(m_language->itemData(index).toString()));
}

void MySettings::send() {
    const QString text = feedbackText();
    if (text.isEmpty()) {
        showValidationMessage(true);
        return;
    }
    showValidationMessage(false);
    SupabaseClient* client = supabase();
    if (!client) {
        showResult(false);
        return;
    }
    // The screen is the context: once it is gone no answer is shown.
    client->insertFeedback(text, this, [this](bool sent, const QString&) { showResult(sent); });
}

void MySettings::showValidationMessage(bool shown) {
    m_validation->setVisible(shown);
    if (m_feedback->property("invalid").toBool() == shown)
        return;
    m_feedback->setProperty("invalid", shown);
    describeFeedbackField();
    if (shown)
        announceAlert(m_validation);
    m_feedback->style()->unpolish(m_feedback);
    m_feedback->style()->polish(m_feedback);
}

void MySettings::describeFeedbackField() {
    // The warning belongs to the field: a screen reader reads it with the field's name.
    const AppLocalizations& texts = AppLocalizations::of(this);
    m_feedback->setAccessibleDescription(m_feedback->property("invalid").toBool()
                                             ? texts.pageSettingsFeedbackValidator()
                                             : texts.pageSettingsFeedbackPlaceholder());
}

void MySettings::showResult(bool sent) {
    // A screen that was left meanwhile shows nothing; the texts are those of the language in effect now.
    if (!isInInterface())
        return;
    const AppLocalizations& texts = AppLocalizations::of(this);
    FlashMessage::showSnackBarPlain(this,
                                    sent ? texts.pageSettingsFeedbackSuccess() : texts.pageSettingsFeedbackError());
}
