#pragma once

#include <QAccessibleWidget>
#include <QList>

class FilesTableCard;

// A files table as a screen reader sees it: a table named after its extension (".jpg") and described by its page
// range ("1–5 of 12"), with one row for each file on the page on view and one column, whose cells are the lines
// (FilesTableLineAccessible). The table's current line is its selection and, while the table has the keyboard
// focus, its focused child. Around the lines are the heading (the select-all box and the totals) before them and
// the page controls after them, as on screen; the check boxes and labels that draw the lines are left out, since
// the lines say what they show.
//
// FilesTableCard installs it; the lines are made when first asked for and dropped with the table's interface.
class FilesTableAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit FilesTableAccessible(FilesTableCard* card);
    ~FilesTableAccessible() override;

    // Makes every FilesTableCard answer with this interface. Call before the first one is asked for.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The extension, and the page range.
    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    int columnCount() const override { return 1; }
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    // Selecting a row makes it the current line; nothing else is selectable.
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The lines read the table whenever asked, so a change of its files needs nothing here.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    FilesTableCard* card() const;
    QAccessibleInterface* line(int line) const;

    mutable QList<QAccessible::Id> m_lines; // by line, made when first asked for
};
