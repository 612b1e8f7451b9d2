#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMap>

#include <functional>

class FilesTableCard;
class MyFilesTable;

// The scrollable column of the select-files screen: one paged table per extension group, one below the other.
// Only the tables that are on view (and the one holding the keyboard focus) exist as widgets; the others are
// made when they scroll into view and dropped when they leave it, so a catalogue of any number of groups costs
// a bounded number of widgets. The height of every table is known from its group's rows per page alone.
//
// Keyboard: entering the list forwards (Tab) focuses the first table on view, entering it backwards
// (Shift+Tab) the last one; inside, Tab and Shift+Tab go from table to table (each one stop, worked with the
// arrow keys and Space, see FilesTableCard), scrolling the next table into view, and leave the list after
// the last (or before the first) group.
class FilesTableList final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilesTableList)

public:
    using RowsPerPageAt = std::function<int(qsizetype group)>;
    using TableAt = std::function<MyFilesTable*(qsizetype group)>;

    explicit FilesTableList(QWidget* parent = nullptr);
    ~FilesTableList() override;

    // Shows `count` groups; `rowsPerPageAt` gives a group's rows per page without making its table,
    // `tableAt` gives (and may make) its data source.
    void setGroups(qsizetype count, RowsPerPageAt rowsPerPageAt, TableAt tableAt);
    qsizetype groupCount() const { return m_offsets.isEmpty() ? 0 : m_offsets.size() - 1; }

    // The tables that exist now, by group, and the one of `group` (nullptr when it is not made).
    QList<FilesTableCard*> cards() const { return m_cards.values(); }
    FilesTableCard* cardOf(qsizetype group) const { return m_cards.value(group); }
    // Scrolls so that the table of `group` is on view, and makes it.
    FilesTableCard* showGroup(qsizetype group);

    // Redraws every table that exists from its data source.
    void refreshCards();

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    qsizetype groupAtY(qint64 y) const;
    qint64 contentHeight() const;
    int cardHeightOf(qsizetype group) const;
    void updateScrollBar();
    void layoutCards();
    FilesTableCard* makeCard(qsizetype group);
    FilesTableCard* cardHolding(const QWidget* widget) const;
    QList<QWidget*> controlsOf(const FilesTableCard* card) const;
    void focusControl(QWidget* control, Qt::FocusReason reason);
    void ensureVisible(const QWidget* control);
    // The first (or last) focusable widget of the window outside this list, in the tab order.
    QWidget* neighbourOutside(bool next) const;

    RowsPerPageAt m_rowsPerPageAt;
    TableAt m_tableAt;
    QList<qint64> m_offsets; // top of each group's table, and the end of the last one
    QMap<qsizetype, FilesTableCard*> m_cards;
    QHash<qsizetype, int> m_pages; // the page on view of each group that left the first one
};
