#include "restartable_root.h"

#include "app_icon.h"
#include "my_app.h"
#include "navigator.h"
#include "screen.h"

#include <QCloseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RestartableRoot::RestartableRoot(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(u"restartableRoot"_s);
    setWindowTitle(u"Plivra"_s);
    setWindowIcon(appIcon());
    setMinimumSize(640, 480);
    resize(1280, 720);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_app = new MyApp(this);
    m_layout->addWidget(m_app);
}

RestartableRoot::~RestartableRoot() = default;

void RestartableRoot::restart() {
    MyApp* old = m_app;
    m_layout->removeWidget(old);
    old->discard();
    // Out of the window at once, so nothing of it is reached through the root any more; deleted once the
    // handler that asked for the restart has returned.
    old->setParent(nullptr);
    old->deleteLater();

    m_app = new MyApp(this);
    m_layout->addWidget(m_app);
    m_app->show();
    emit restarted(m_app);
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

void restartFromRoot(QWidget* anyWidgetBelowTheRoot) {
    RestartableRoot* root = RestartableRoot::of(anyWidgetBelowTheRoot);
    if (!root) {
        qWarning("restartFromRoot: the widget is not inside a live interface; nothing restarted");
        return;
    }
    root->restart();
}
