#include "restartable_root.h"

#include "app_icon.h"
#include "common/my_app.h"
#include "common/navigator.h"
#include "common/screen.h"
#include "common/window_size.h"
#include "screens/home.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RestartableRoot::RestartableRoot(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(u"restartableRoot"_s);
    setWindowTitle(u"Plivra"_s);
    setWindowIcon(appIcon());
    // At any scale factor the window opens inside the screen's free area, where every control can be reached.
    const QSize available = screen()->availableGeometry().size();
    setMinimumSize(firstWindowSize(QSize(640, 480), available));
    resize(firstWindowSize(QSize(1280, 720), available));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_app = addApp();
}

RestartableRoot::~RestartableRoot() = default;

void RestartableRoot::restart() {
    MyApp* old = m_app;
    disconnect(old, nullptr, this, nullptr);
    m_layout->removeWidget(old);
    old->discard();
    // Out of the window at once, so nothing of it is reached through the root any more; deleted once the
    // handler that asked for the restart has returned.
    old->setParent(nullptr);
    old->deleteLater();

    m_app = addApp();
    m_app->show();
    emit restarted(m_app);
}

MyApp* RestartableRoot::addApp() {
    auto* app = new MyApp(this);
    app->navigator()->push(new MyHome);
    connect(app, &MyApp::restartRequested, this, &RestartableRoot::restart);
    m_layout->addWidget(app);
    return app;
}

void RestartableRoot::closeEvent(QCloseEvent* event) {
    // The top screen is asked first; a screen beneath may still hold unfinished work.
    const QList<Screen*> stack = m_app->navigator()->screens();
    for (auto screen = stack.crbegin(); screen != stack.crend(); ++screen) {
        if (!(*screen)->handleWindowCloseRequest()) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

RestartableRoot* RestartableRoot::of(const QWidget* widget) {
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto* root = qobject_cast<RestartableRoot*>(const_cast<QWidget*>(current)))
            return root;
    }
    return nullptr;
}
