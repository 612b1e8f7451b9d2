#include "files_table_line_accessible.h"

#include "screens/files_table.h"
#include "screens/files_table_view.h"

#include <QKeySequence>

FilesTableLineAccessible::FilesTableLineAccessible(FilesTableCard* card, int line)
    : m_card(card)
    , m_line(line) {}

bool FilesTableLineAccessible::isValid() const {
    return m_card && m_line < m_card->visibleRowCount();
}

QWindow* FilesTableLineAccessible::window() const {
    const QAccessibleInterface* table = parent();
    return table ? table->window() : nullptr;
}

QAccessibleInterface* FilesTableLineAccessible::parent() const {
    return m_card ? QAccessible::queryAccessibleInterface(m_card) : nullptr;
}

QAccessibleInterface* FilesTableLineAccessible::table() const {
    return parent();
}

QString FilesTableLineAccessible::text(QAccessible::Text type) const {
    if (type != QAccessible::Name || !isValid())
        return {};
    const std::optional<FilesTableRow> file = m_card->fileOnLine(m_line);
    return file ? file->name : QString();
}

QRect FilesTableLineAccessible::rect() const {
    if (!isValid())
        return {};
    const QWidget* line = m_card->lineWidget(m_line);
    return QRect(line->mapToGlobal(QPoint(0, 0)), line->size());
}

QAccessible::State FilesTableLineAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const std::optional<FilesTableRow> file = m_card->fileOnLine(m_line);
    state.checkable = true;
    state.checked = file && file->selected;
    state.selectable = true;
    state.selected = isSelected();
    state.focusable = true;
    state.focused = state.selected && m_card->hasFocus();
    state.invisible = !m_card->isVisible();
    return state;
}

void* FilesTableLineAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool FilesTableLineAccessible::isSelected() const {
    return m_card && m_card->currentLine() == m_line;
}

QStringList FilesTableLineAccessible::actionNames() const {
    return {toggleAction(), setFocusAction()};
}

void FilesTableLineAccessible::doAction(const QString& actionName) {
    if (!isValid())
        return;
    if (actionName == toggleAction()) {
        // Straight into the job: the table redraws from it and tells of the new state.
        const std::optional<FilesTableRow> file = m_card->fileOnLine(m_line);
        if (file)
            file->onSelectChanged(!file->selected);
    } else if (actionName == setFocusAction()) {
        m_card->setFocus(Qt::OtherFocusReason);
        m_card->setCurrentLine(m_line);
    }
}

QStringList FilesTableLineAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == toggleAction())
        return {QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)};
    return {};
}
