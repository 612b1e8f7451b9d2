#pragma once

#include <QWidget>

#include <functional>

class Navigator;
class QToolButton;
class QVBoxLayout;
class TitleBar;

// One screen of the navigation stack: a title bar over the screen's content.
//
// Texts: a screen takes all its texts in retranslate(), which runs when the screen is pushed (it is then
// below the interface's localization scope, so AppLocalizations::of(this) answers) and again after every
// language change, without rebuilding anything else: fields, choices and scroll positions stay. A screen
// must not read the catalogue in its constructor. Child widgets that hold texts of their own follow the
// same rule by handling QEvent::LanguageChange in changeEvent(), which reaches every widget of the screen.
class Screen : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Screen)

public:
    explicit Screen(QWidget* parent = nullptr);
    ~Screen() override;

    TitleBar* titleBar() const { return m_titleBar; }
    void setTitle(const QString& title);
    QString title() const;
    // Screens show the back arrow unless they say otherwise.
    void setShowsBackArrow(bool shows);
    bool showsBackArrow() const;
    void setTitleCentered(bool centered);

    // A white icon button at the right end of the title bar that runs `onClicked`. Give its tooltip and
    // accessible name in retranslate() through setTitleActionText().
    QToolButton* addTitleAction(const QString& objectName, char16_t glyph, std::function<void()> onClicked);
    static void setTitleActionText(QToolButton* action, const QString& text);

    // Puts `content` below the title bar (the screen takes it over); replaces the content set before.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // False keeps the screen on the stack when the back arrow, Escape, Alt+Left or the system asks to go back.
    virtual bool acceptsBackRequest() const { return true; }

    // The user asks to close the window while this screen is on the stack. True lets the window close now;
    // false keeps it open, the screen having taken the request over (it may ask first, and close the window
    // itself once its work allows).
    virtual bool handleWindowCloseRequest() { return true; }

    // True while the screen is on the navigation stack of the live interface. Work that resumes after a wait
    // checks this before it shows or pushes anything.
    bool isInInterface() const;
    // The navigator whose stack holds this screen, or nullptr.
    Navigator* navigator() const;

protected:
    // Takes every text of the screen from the catalogue in effect (AppLocalizations::of(this)).
    virtual void retranslate() {}

    void changeEvent(QEvent* event) override;

private:
    TitleBar* m_titleBar;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
