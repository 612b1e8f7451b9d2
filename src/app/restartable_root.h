#pragma once

#include <QWidget>

class MyApp;
class QVBoxLayout;

// The window of the interface. It holds one MyApp, with the home screen at the bottom of its navigation stack,
// and can replace it by a new one (restart, also asked for through restartFromRoot()), which drops every screen,
// the navigation stack, the LocaleModel with the chosen language, and the app's dialogs and sheets.
class RestartableRoot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestartableRoot)

public:
    // Titled "Plivra", with the application's icon, 1280 × 720 at first.
    explicit RestartableRoot(QWidget* parent = nullptr);
    ~RestartableRoot() override;

    MyApp* app() const { return m_app; }

    // Throws the current app away (deleted later, so it is safe from a handler inside it) and shows a new one.
    void restart();

    // The root that `widget` belongs to, or nullptr.
    static RestartableRoot* of(const QWidget* widget);

signals:
    void restarted(MyApp* app);

protected:
    // Every screen on the stack may keep the window open (Screen::handleWindowCloseRequest()).
    void closeEvent(QCloseEvent* event) override;

private:
    // A new app in the window, showing the home screen.
    MyApp* addApp();

    MyApp* m_app = nullptr;
    QVBoxLayout* m_layout;
};
