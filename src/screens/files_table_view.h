#pragma once

#include "screens/elided_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

class MyFilesTable;
class QToolButton;

// One extension group's paged table: the group heading with the select-all box, the records of the page on
// view with their check boxes, and the page controls. It shows a MyFilesTable and draws it again on refresh();
// its height depends only on the group's rows per page (cardHeight()).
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

    // The controls in tab order.
    QList<QWidget*> focusableControls() const;

    // Takes everything from the table and the catalogue again.
    void refresh();

signals:
    void pageChanged(int page);

protected:
    void changeEvent(QEvent* event) override;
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

    QPointer<MyFilesTable> m_table;
    int m_page;
    bool m_refreshing = false;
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
