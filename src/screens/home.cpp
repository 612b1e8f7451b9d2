/*
 * Builds the start screen, a list of six numbered steps above a Start button, and looks for a
 * newer published version in the background. The constructor lays out the widgets without their
 * texts, which retranslate() fills in, and ends by starting two independent tasks. One reads the
 * app's own version on a later turn of the event loop, the other asks the server for the published
 * one. Either may finish first, so the comparison goes through whenVersionRead(), which holds it
 * back until the own version is known.
 */
#include "home.h"

#include "common/icons.h"
#include "common/navigator.h"
#include "common/theme.h"
#include "common/window_size.h"
#include "components/my_container_padding.h"
#include "components/my_step.h"
#include "components/next_step.h"
#include "localization/app_localizations.h"
#include "platform_services.h"
#include "screens/select_folders.h"
#include "screens/settings.h"
#include "screens/update_dialog.h"
#include "screens/version_check.h"
#include "supabase.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// A plain widget paints no background of its own, so without the auto fill the palette colour
// would not show.
QWidget* makeDivider(QWidget* parent) {
    auto* divider = new QWidget(parent);
    divider->setObjectName(u"stepsDivider"_s);
    divider->setFixedHeight(2);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, AppTheme::divider());
    divider->setPalette(palette);
    return divider;
}
} // namespace

MyHome::MyHome(QWidget* parent)
    : Screen(parent)
    , m_appVersion(u""_s) {
    setObjectName(u"home"_s);
    setShowsBackArrow(false);
    m_settingsButton = addTitleAction(u"settingsButton"_s, MaterialIcon::settings, [this] { openSettings(); });

    auto* page = new QWidget;
    page->setObjectName(u"homePage"_s);

    // The steps, centred vertically in the space above Start.
    auto* block = new QWidget(page);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(0);
    m_heading = new QLabel(block);
    m_heading->setObjectName(u"stepsHeading"_s);
    m_heading->setFont(AppTheme::font(34, QFont::Bold));
    blockLayout->addWidget(m_heading);
    blockLayout->addSpacing(7);
    blockLayout->addWidget(makeDivider(block));
    blockLayout->addSpacing(7);
    for (int number = 1; number <= 6; ++number) {
        auto* step = new MyStep(number, QString(), block);
        m_steps.append(step);
        // The gap goes before each step but the first, since the space under the divider already
        // sets that one off.
        blockLayout->addSpacing(number == 1 ? 0 : 12);
        blockLayout->addWidget(step);
    }

    m_startButton = myNextStep(
        this, [this] { start(); }, &AppLocalizations::pageHomeStart);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addStretch(1);
    pageLayout->addWidget(block);
    pageLayout->addStretch(1);
    pageLayout->addSpacing(8);
    pageLayout->addWidget(m_startButton, 0, Qt::AlignHCenter);
    pageLayout->addSpacing(8);
    // In a window 900 high the page is at least 720 high, and the two equal stretches share what
    // the steps and the button leave over.
    followWindowSize(page, [page](QSize window) { page->setMinimumHeight(qRound(window.height() * 0.8)); });

    setContent(myScrollablePage(page, this, u"homeScroll"_s));

    startAfterCreation();
}

MyHome::~MyHome() = default;

void MyHome::setAppVersion(const QString& version) {
    m_appVersion = version;
}

void MyHome::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle(texts.pageHomeTitle());
    setTitleActionText(m_settingsButton, texts.pageSettingsTitle());
    m_heading->setText(texts.pageHomeSteps());
    // The order must follow the step numbers, and the array needs an entry for each step made in
    // the constructor: the loop below is bounded by the steps, not by the labels.
    const QString labels[] = {
        texts.pageHomeStepSelectFolders(), texts.pageHomeStepSelectFiles(),  texts.pageHomeStepSelectOrganization(),
        texts.pageHomeStepMoveOption(),    texts.pageHomeStepStartProcess(), texts.pageHomeStepProcessSummary(),
    };
    for (qsizetype i = 0; i < m_steps.size(); ++i)
        m_steps[i]->setLabel(labels[i]);
}

void MyHome::start() {
    // Each press begins a new pass: the select-folders screen makes a fresh organizing job.
    if (Navigator* stack = navigator())
        stack->push(new MySelectFolders);
}

void MyHome::openSettings() {
    if (Navigator* stack = navigator())
        stack->push(new MySettings(m_appVersion));
}

void MyHome::startAfterCreation() {
    // One after the other, without waiting for either; the screen is usable at once.
    _getVersion();
    _checkVersion();
}

void MyHome::_getVersion() {
    // The metadata is read on the next turn of the event loop, as a system's metadata service answers.
    QTimer::singleShot(0, this, [this] {
        // The local shared pointer keeps the metadata alive until this callback ends.
        const std::shared_ptr<const AppMetadata> metadata = platformServices().appMetadata;
        // Set before the waiting call is run, and for good: a later whenVersionRead() then runs
        // its argument at once or drops it.
        m_versionRead = metadata ? VersionRead::Done : VersionRead::Failed;
        if (metadata) {
            setAppVersion(metadata->version());
            update();
        }
        // The exchange empties the member first, so a waiting call runs at most once; after a
        // failed read it is discarded unrun.
        if (std::function<void()> next = std::exchange(m_afterVersionRead, nullptr);
            next && m_versionRead == VersionRead::Done)
            next();
    });
}

// Runs `next` now, later or not at all, depending on the read. There is room for one waiting call:
// a second one made while the read is pending replaces the first.
void MyHome::whenVersionRead(std::function<void()> next) {
    switch (m_versionRead) {
    case VersionRead::Done:
        next();
        break;
    case VersionRead::Pending:
        m_afterVersionRead = std::move(next);
        break;
    case VersionRead::Failed:
        break;
    }
}

void MyHome::_checkVersion() {
    SupabaseClient* client = supabase();
    if (!client)
        return;
    const UpdateTarget target = updateTargetFor(currentOsIdentity());
    // The screen is the context: when it is gone, so is the answer.
    client->fetchLatestVersion(target.platformKey, this,
                               [this, target](std::optional<QString> published, const QString&) {
                                   // No published version ends the check silently; the callback's
                                   // second argument is ignored.
                                   if (!published)
                                       return;
                                   // The version is copied into the closure, which may have to
                                   // outlive this callback while the own version is still pending.
                                   whenVersionRead([this, target, version = *published] {
                                       // Checked only now, because the user may have moved on
                                       // since the request was sent.
                                       if (version != m_appVersion && isInInterface())
                                           _showVersionDialog(target.address, version);
                                   });
                               });
}

void MyHome::_showVersionDialog(const QString& target, const QString& publishedVersion) {
    // Over whatever screen is in view: the dialog covers the whole window of the interface.
    auto* dialog = new UpdateDialog(this, publishedVersion, [target] { _launchURL(target); });
    dialog->open();
}

void MyHome::_launchURL(const QString& address) {
    launchAddress(address);
}
