#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>

class Screen;

// The navigation stack of the interface. The top screen is shown; the screens beneath keep their state until
// they are popped. Going back by the title bar's arrow, Escape or Alt+Left passes through requestBack(),
// which first closes a bottom sheet open on the top screen and otherwise pops the top screen unless it
// refuses (Screen::acceptsBackRequest()) or is the last one.
class Navigator final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // Shows `screen` on top and takes it over; it then takes its texts (Screen::retranslate()).
    void push(Screen* screen);
    // Removes the top screen (it is deleted later) and shows the one beneath; never removes the last screen.
    // No refusal applies: this is for the program's own moves.
    void pop();
    // A request to go back; true when something closed (a bottom sheet or the top screen).
    bool requestBack();

    Screen* topScreen() const;
    int depth() const { return static_cast<int>(m_screens.size()); }
    // Bottom first.
    QList<Screen*> screens() const;
    // True while `screen` is on this stack and the stack belongs to the live interface.
    bool contains(const Screen* screen) const;

    // Marks the stack as thrown away (the interface was restarted): no screen of it is in the interface any
    // more, and nothing can be pushed or popped.
    void discard();
    bool isDiscarded() const { return m_discarded; }

    // The navigator of the interface that `widget` belongs to, or nullptr.
    static Navigator* of(const QWidget* widget);

signals:
    // The top screen changed (push or pop).
    void topScreenChanged(Screen* top);

private:
    struct Entry {
        Screen* screen;
        QPointer<QWidget> focusBeforePush; // restored when the screen above is popped
    };

    QList<Entry> m_screens;
    bool m_discarded = false;
};

// True while `screen` is on the navigation stack of the live interface; false for nullptr.
bool isInInterface(const Screen* screen);
