#pragma once

#include "localization/toolkit_translations.h"

#include <QWidget>

class LocaleModel;
class LocalizationScope;
class MessageBarHost;
class Navigator;
class QLocale;

// The root of the interface below the restartable root. It owns the one LocaleModel, the localization scope
// with the catalogue of the language in effect, Qt's own translations for that language, the navigation stack
// and the one message-bar host. It knows no screen: the window that holds it pushes the first one.
//
// Language changes: each LocaleModel::changed() makes the app resolve the language again, put the new
// catalogue into its scope, install Qt's translations for it and then send QEvent::LanguageChange through
// the whole interface (dialogs included). Screens answer with Screen::retranslate(), other widgets in their
// changeEvent(); nothing is rebuilt, so every screen keeps its state.
class MyApp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyApp)

public:
    explicit MyApp(QWidget* parent = nullptr);
    ~MyApp() override;

    LocaleModel& localeModel() const { return *m_localeModel; }
    Navigator* navigator() const { return m_navigator; }
    MessageBarHost* messageBarHost() const { return m_messageBars; }
    // "ca", "en" or "es": the language of the interface now.
    QString languageCode() const;

    // Marks everything of this app as thrown away (a restart replaced it): its screens are no longer in the
    // interface and its windows are hidden.
    void discard();

    // The app that `widget` belongs to (its parentWidget() chain, through dialogs too), or nullptr.
    static MyApp* of(const QWidget* widget);
    // The LocaleModel of the app that `widget` belongs to; `widget` must be inside an app.
    static LocaleModel& localeModelOf(const QWidget* widget);

signals:
    // Asked for by restartFromRoot(); the window that holds this app answers by replacing it.
    void restartRequested();

private:
    void applyLanguage();

    LocaleModel* m_localeModel;
    LocalizationScope* m_scope;
    ToolkitTranslations m_toolkitTranslations;
    Navigator* m_navigator;
    MessageBarHost* m_messageBars;
};

// Restarts the interface that `anyWidgetBelowTheRoot` belongs to. A widget of an app that was already thrown
// away (a late callback) restarts nothing.
void restartFromRoot(QWidget* anyWidgetBelowTheRoot);
