#pragma once

#include "screens/elided_label.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

struct FilesTableRow;
class MyFilesTable;
class QToolButton;

// One extension group's paged table: the group heading with the select-all box, the records of the page on
// view with their check boxes, and the page controls. It shows a MyFilesTable and draws it again on refresh();
// its height depends only on the group's rows per page (cardHeight()).
//
// Keyboard: the table is one stop of the tab order, as desktop tables are. Up and Down move the current line
// (the heading's select-all box, then the rows), Home and End go to the first and last, Space, Return and
// Enter work the current line's box, Left and Right (or Page Up and Page Down) turn the page.
//
// Screen readers see a table (FilesTableAccessible) whose rows are the lines of the page on view; the focus
// events follow the current line: the select-all box, or the line's cell.
class FilesTableCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilesTableCard)

public:
    FilesTableCard(MyFilesTable* table, int page, QWidget* parent = nullptr);

    static int cardHeight(int rowsPerPage);

    MyFilesTable* table() const { return m_table; }
    int page() const { return m_page; }
    int pageCount() const;
    void setPage(int page);

    // The controls in tab order: the table itself.
    QList<QWidget*> focusableControls() const;
    // The line that the keyboard works: -1 for the select-all box, else a row of the page on view.
    int currentLine() const { return m_current; }
    void setCurrentLine(int line);
    // The rows that the page on view fills.
    int visibleRowCount() const;
    // The file on a row of the page on view, from the job; none past the last row.
    std::optional<FilesTableRow> fileOnLine(int line) const;

    // The parts that the table's accessible interface shows around the rows.
    QWidget* heading() const { return m_heading; }
    QWidget* pageControls() const { return m_pageControls; }
    QWidget* lineWidget(int line) const { return m_rows.at(line).box; }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    QLabel* extensionLabel() const { return m_extension; }
    QLabel* pageRangeLabel() const { return m_range; }

    // Takes everything from the table and the catalogue again.
    void refresh();

signals:
    void pageChanged(int page);

protected:
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QWidget* box;
        QCheckBox* check;
        ElidedLabel* name;
    };

    QWidget* makeHeading();
    QWidget* makeFooter();
    Row makeRow(int slot);
    void onRowToggled(int slot, bool checked);
    void onSelectAllChanged(int state);
    QWidget* currentControl() const;
    // Screen readers' events: nothing is made or sent while none listens.
    void announceCurrentLine();
    QAccessibleInterface* accessibleLine(int line);
    void tellAboutLine(int line, QAccessible::Event change);
    void announceLineChecked(int line);

    QPointer<MyFilesTable> m_table;
    int m_page;
    bool m_refreshing = false;
    qsizetype m_shownFirst = -1; // the first file on the lines, once they are filled
    int m_current = -1;
    QWidget* m_heading = nullptr;
    QWidget* m_pageControls = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QLabel* m_icon = nullptr;
    ElidedLabel* m_extension = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_size = nullptr;
    QList<Row> m_rows;
    QLabel* m_range = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
};
