#pragma once

#include <QAccessible>
#include <QPointer>

class FilesTableCard;

// One line of a files table as a screen reader sees it: a cell of the table's one column, named after the file
// on that line, checkable and checked as the file is ticked in the job, selected while it is the table's current
// line (focused too while the table has the keyboard focus). Its Toggle action ticks or unticks the file in the
// job, as Space on the line does; its SetFocus action makes it the current line.
//
// A line is a place on the page, not a file: turning the page puts another file on it. Lines belong to the
// table's interface (FilesTableAccessible), which makes them and drops them with itself.
class FilesTableLineAccessible final : public QAccessibleInterface,
                                       public QAccessibleTableCellInterface,
                                       public QAccessibleActionInterface {
public:
    FilesTableLineAccessible(FilesTableCard* card, int line);

    bool isValid() const override;
    // None: a line is no widget of its own, and an event about it must not be taken for one about the table.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_line; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QPointer<FilesTableCard> m_card;
    int m_line;
};
