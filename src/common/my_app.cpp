#include "my_app.h"

#include "localization/app_localizations.h"
#include "localization/localization_scope.h"
#include "message_bar_host.h"
#include "model/language_resolution.h"
#include "model/locale_model.h"
#include "navigator.h"
#include "theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

MyApp::MyApp(QWidget* parent)
    : QWidget(parent)
    , m_localeModel(new LocaleModel(this))
    , m_scope(new LocalizationScope(this))
    , m_navigator(nullptr)
    , m_messageBars(nullptr) {
    setObjectName(QStringLiteral("myApp"));
    // The theme's style sheet lives here rather than on the application, so that it reaches every screen
    // and the dialogs they open, and not the windows of the system's own (the folder chooser keeps the
    // desktop's look).
    setStyleSheet(AppTheme::instance().styleSheet());
    applyLanguage();

    m_navigator = new Navigator(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    // Created after the navigator so that it lies above every screen.
    m_messageBars = new MessageBarHost(this);

    connect(m_localeModel, &LocaleModel::changed, this, &MyApp::applyLanguage);
}

MyApp::~MyApp() {
    // The screens go before Qt's translations are removed below: that removal announces a language change to
    // every window, and no screen should answer it while this app is half torn down.
    delete m_messageBars;
    delete m_navigator;
}

QString MyApp::languageCode() const {
    const AppLocalizations* catalogue = m_scope->catalogue();
    return catalogue ? catalogue->languageCode() : QString();
}

void MyApp::applyLanguage() {
    const QLocale language = resolveLanguage(m_localeModel->locale(), systemPreferredLanguages());
    m_scope->setCatalogue(AppLocalizations::delegate.load(language));
    const QString code = languageCode();
    if (!m_toolkitTranslations.install(code) && code != QLatin1String("en"))
        qWarning("MyApp: Qt's own translations for \"%s\" could not be loaded", qUtf8Printable(code));
    // Installing Qt's catalogue already announces a language change to the windows; this reaches every widget
    // of the interface also when the catalogue stayed the same.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &languageChange);
}

void MyApp::discard() {
    if (m_navigator)
        m_navigator->discard();
    // Dialogs and other windows of this app are children of its widgets but windows of their own.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window != this && window->isVisible() && of(window) == this)
            window->hide();
    }
    hide();
}

MyApp* MyApp::of(const QWidget* widget) {
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto* app = qobject_cast<MyApp*>(const_cast<QWidget*>(current)))
            return app;
    }
    return nullptr;
}

LocaleModel& MyApp::localeModelOf(const QWidget* widget) {
    MyApp* app = of(widget);
    if (!app)
        qFatal("MyApp::localeModelOf: the widget is not inside the interface");
    return app->localeModel();
}

void restartFromRoot(QWidget* anyWidgetBelowTheRoot) {
    MyApp* app = MyApp::of(anyWidgetBelowTheRoot);
    if (!app || app->navigator()->isDiscarded()) {
        qWarning("restartFromRoot: the widget is not inside a live interface; nothing restarted");
        return;
    }
    emit app->restartRequested();
}
