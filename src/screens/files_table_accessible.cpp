#include "files_table_accessible.h"

#include "screens/files_table.h"
#include "screens/files_table_line_accessible.h"
#include "screens/files_table_view.h"

namespace {
QAccessibleInterface* filesTableInterface(const QString&, QObject* object) {
    auto* card = qobject_cast<FilesTableCard*>(object);
    return card ? new FilesTableAccessible(card) : nullptr;
}
} // namespace

FilesTableAccessible::FilesTableAccessible(FilesTableCard* card)
    : QAccessibleWidget(card, QAccessible::Table) {}

FilesTableAccessible::~FilesTableAccessible() {
    // By id: at shutdown the cache may have dropped a line already, and then the id finds nothing.
    for (const QAccessible::Id id : std::as_const(m_lines))
        QAccessible::deleteAccessibleInterface(id);
}

void FilesTableAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(filesTableInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

FilesTableCard* FilesTableAccessible::card() const {
    return static_cast<FilesTableCard*>(widget());
}

QAccessibleInterface* FilesTableAccessible::line(int line) const {
    if (line < 0 || line >= rowCount())
        return nullptr;
    while (m_lines.size() <= line) {
        auto* made = new FilesTableLineAccessible(card(), static_cast<int>(m_lines.size()));
        m_lines.append(QAccessible::registerAccessibleInterface(made));
    }
    return QAccessible::accessibleInterface(m_lines.at(line));
}

// The children in screen order: the heading, the lines, the page controls.
int FilesTableAccessible::childCount() const {
    return rowCount() + 2;
}

QAccessibleInterface* FilesTableAccessible::child(int index) const {
    if (index == 0)
        return QAccessible::queryAccessibleInterface(card()->heading());
    if (index == rowCount() + 1)
        return QAccessible::queryAccessibleInterface(card()->pageControls());
    return line(index - 1);
}

int FilesTableAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    if (child->object() == card()->heading())
        return 0;
    if (child->object() == card()->pageControls())
        return rowCount() + 1;
    const int rows = qMin(rowCount(), static_cast<int>(m_lines.size()));
    for (int row = 0; row < rows; ++row) {
        if (QAccessible::accessibleInterface(m_lines.at(row)) == child)
            return row + 1;
    }
    return -1;
}

QAccessibleInterface* FilesTableAccessible::focusChild() const {
    if (!card()->hasFocus())
        return nullptr;
    const int current = card()->currentLine();
    return current < 0 ? QAccessible::queryAccessibleInterface(card()->selectAllBox()) : line(current);
}

void* FilesTableAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* FilesTableAccessible::caption() const {
    return QAccessible::queryAccessibleInterface(card()->extensionLabel());
}

QAccessibleInterface* FilesTableAccessible::summary() const {
    return QAccessible::queryAccessibleInterface(card()->pageRangeLabel());
}

QAccessibleInterface* FilesTableAccessible::cellAt(int row, int column) const {
    return column == 0 ? line(row) : nullptr;
}

int FilesTableAccessible::rowCount() const {
    return card()->visibleRowCount();
}

int FilesTableAccessible::selectedCellCount() const {
    return selectedRowCount();
}

QList<QAccessibleInterface*> FilesTableAccessible::selectedCells() const {
    QAccessibleInterface* current = line(card()->currentLine());
    return current ? QList<QAccessibleInterface*>{current} : QList<QAccessibleInterface*>{};
}

int FilesTableAccessible::selectedRowCount() const {
    return card()->currentLine() >= 0 ? 1 : 0;
}

QList<int> FilesTableAccessible::selectedRows() const {
    const int current = card()->currentLine();
    return current >= 0 ? QList<int>{current} : QList<int>{};
}

bool FilesTableAccessible::isRowSelected(int row) const {
    return row >= 0 && row == card()->currentLine();
}

bool FilesTableAccessible::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    card()->setCurrentLine(row);
    return true;
}
