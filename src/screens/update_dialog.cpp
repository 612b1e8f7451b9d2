#include "update_dialog.h"

#include "common/my_app.h"
#include "common/rounded_panel.h"
#include "common/theme.h"
#include "localization/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The red of the Cancel button.
const QColor cancelRed(0xF4, 0x43, 0x36);

// The theme draws no focus mark on buttons; keyboard users see where Tab went.
QString focusMark() {
    return u"QPushButton { border: 2px solid transparent; } QPushButton:focus { border-color: %1; }"_s.arg(
        styleSheetColor(AppTheme::textPrimary()));
}

QPushButton* makeButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFont(AppTheme::font(20));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(focusMark());
    return button;
}

// The window whose whole area the dialog covers, and the widget that becomes the dialog's parent.
QWidget* parentFor(QWidget* interface) {
    if (MyApp* app = MyApp::of(interface))
        return app;
    return interface->window();
}
} // namespace

UpdateDialog::UpdateDialog(QWidget* interface, const QString& publishedVersion, std::function<void()> onUpdate)
    : QDialog(parentFor(interface), Qt::Dialog | Qt::FramelessWindowHint)
    , m_publishedVersion(publishedVersion)
    , m_onUpdate(std::move(onUpdate))
    , m_covered(interface->window())
    , m_panel(new RoundedPanel(RoundedPanel::Look(AppTheme::surface(), cornerRadius), this)) {
    setObjectName(u"updateDialog"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);

    const AppLocalizations& texts = AppLocalizations::of(interface);
    setWindowTitle(texts.globalUpdateAvailable());
    m_panel->setObjectName(u"updateDialogPanel"_s);
    m_panel->setAccessibleName(texts.globalUpdateAvailable());

    m_title = new QLabel(texts.globalUpdateAvailable(), m_panel);
    m_title->setObjectName(u"updateDialogTitle"_s);
    m_title->setFont(AppTheme::headlineSmall());
    m_title->setTextFormat(Qt::PlainText);
    m_version = new QLabel(u" v"_s + publishedVersion, m_panel);
    m_version->setObjectName(u"updateDialogVersion"_s);
    m_version->setFont(AppTheme::headlineSmall());
    m_version->setTextFormat(Qt::PlainText);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_cancel = makeButton(u"updateCancelButton"_s, texts.globalCancel(), m_panel);
    m_cancel->setStyleSheet(focusMark() + u"QPushButton { background-color: %1; color: white; }"
                                          u"QPushButton:hover { background-color: %2; }"
                                          u"QPushButton:pressed { background-color: %3; }"_s.arg(
                                              styleSheetColor(cancelRed), styleSheetColor(cancelRed.lighter(110)),
                                              styleSheetColor(cancelRed.darker(115))));
    m_update = makeButton(u"updateButton"_s, texts.globalUpdate(), m_panel);
    connect(m_cancel, &QPushButton::clicked, this, &UpdateDialog::reject);
    // The dialog stays open: the user may come back to it if the address did not open.
    connect(m_update, &QPushButton::clicked, this, [this] {
        if (m_onUpdate)
            m_onUpdate();
    });

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(16);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_version);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(16);
    buttonRow->addWidget(m_cancel);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_update);

    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(30, 26, 30, 24);
    panelLayout->setSpacing(28);
    panelLayout->addLayout(titleRow);
    panelLayout->addLayout(buttonRow);
    m_panel->setMinimumWidth(280);
    m_panel->setMaximumWidth(560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 24);
    layout->addStretch(1);
    layout->addWidget(m_panel, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    setTabOrder(m_cancel, m_update);
    m_update->setFocus(Qt::OtherFocusReason);

    if (m_covered)
        m_covered->installEventFilter(this);
    coverInterfaceWindow();
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::coverInterfaceWindow() {
    if (!m_covered)
        return;
    setGeometry(QRect(m_covered->mapToGlobal(QPoint(0, 0)), m_covered->size()));
}

bool UpdateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_covered && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        coverInterfaceWindow();
    return QDialog::eventFilter(watched, event);
}

void UpdateDialog::showEvent(QShowEvent* event) {
    coverInterfaceWindow();
    QDialog::showEvent(event);
}

void UpdateDialog::paintEvent(QPaintEvent*) {
    // The barrier: the interface shows through, dimmed.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void UpdateDialog::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}
