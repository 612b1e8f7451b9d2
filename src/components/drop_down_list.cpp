#include "drop_down_list.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

DropDownList::DropDownList(QWidget* parent)
    : QComboBox(parent) {
    setItemDelegate(new QStyledItemDelegate(this));
    // Installed after the list's own container filter, so it sees the key first.
    view()->installEventFilter(this);
}

DropDownList::~DropDownList() = default;

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel) && view()->isVisible()) {
        // Claimed here, the key goes to the list as a key press, and the list closes on it.
        event->accept();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
