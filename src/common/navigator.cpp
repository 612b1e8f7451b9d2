#include "navigator.h"

#include "bottom_sheet.h"
#include "my_app.h"
#include "screen.h"
#include "title_bar.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

Navigator::Navigator(QWidget* parent)
    : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { requestBack(); });
    }
}

Navigator::~Navigator() = default;

void Navigator::push(Screen* screen) {
    if (m_discarded) {
        screen->deleteLater();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!m_screens.isEmpty()) {
        Screen* below = m_screens.last().screen;
        m_screens.last().focusBeforePush = (focus && below->isAncestorOf(focus)) ? focus : nullptr;
    }
    m_screens.append(Entry{screen, nullptr});
    addWidget(screen);
    setCurrentWidget(screen);
    // The screen is now below the localization scope: let it (and everything in it) take its texts.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(screen, &languageChange);
    // On the new screen's title, which a screen reader announces as its heading.
    screen->titleBar()->focusTitle();
    emit topScreenChanged(screen);
}

void Navigator::pop() {
    if (m_discarded || m_screens.size() < 2)
        return;
    Screen* leaving = m_screens.takeLast().screen;
    Entry& top = m_screens.last();
    setCurrentWidget(top.screen);
    removeWidget(leaving);
    leaving->hide();
    leaving->deleteLater();
    if (top.focusBeforePush)
        top.focusBeforePush->setFocus(Qt::OtherFocusReason);
    else
        top.screen->titleBar()->focusTitle();
    emit topScreenChanged(top.screen);
}

bool Navigator::requestBack() {
    Screen* top = topScreen();
    if (!top || m_discarded)
        return false;
    if (BottomSheet* sheet = BottomSheet::openOn(top)) {
        sheet->dismiss();
        return true;
    }
    if (m_screens.size() < 2 || !top->acceptsBackRequest())
        return false;
    pop();
    return true;
}

Screen* Navigator::topScreen() const {
    return m_screens.isEmpty() ? nullptr : m_screens.last().screen;
}

QList<Screen*> Navigator::screens() const {
    QList<Screen*> result;
    result.reserve(m_screens.size());
    for (const Entry& entry : m_screens)
        result.append(entry.screen);
    return result;
}

bool Navigator::contains(const Screen* screen) const {
    if (m_discarded || !screen)
        return false;
    for (const Entry& entry : m_screens) {
        if (entry.screen == screen)
            return true;
    }
    return false;
}

void Navigator::discard() {
    m_discarded = true;
}

Navigator* Navigator::of(const QWidget* widget) {
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(current)))
            return navigator;
        if (auto* app = qobject_cast<const MyApp*>(current))
            return app->navigator();
    }
    return nullptr;
}

bool isInInterface(const Screen* screen) {
    return screen && screen->isInInterface();
}
