/*
 * Shows a fixed number of text lines in a list view, asking a callback for a row's text whenever
 * it is needed instead of storing the lines. The model and the delegate each hold a copy of that
 * callback: the model serves rows through it, and the delegate measures them with it slice by
 * slice from the event loop. As wider lines turn up, the delegate reports a new size hint, so the
 * horizontal scroll range grows to fit. The callback must stay usable as long as the view lives.
 */
#include "screens/text_lines_list.h"

#include "common/text_label.h"
#include "common/theme.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {
class TextLinesModel final : public QAbstractListModel {
public:
    TextLinesModel(qsizetype count, TextLinesList::LineText lineText, QObject* parent)
        : QAbstractListModel(parent)
        , m_count(static_cast<int>(std::min<qsizetype>(count, INT_MAX)))
        , m_lineText(std::move(lineText)) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_count)
            return {};
        // The edit role must return the text too: the delegate's default editor is picked by the
        // value's type, and a string gets a line edit.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_lineText(index.row());
        if (role == Qt::ToolTipRole)
            return plainToolTip(m_lineText(index.row()));
        return {};
    }

    // Editable only so that a line can be opened in a read-only field to select part of it.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

private:
    int m_count;
    TextLinesList::LineText m_lineText;
};

class TextLineDelegate final : public QStyledItemDelegate {
public:
    TextLineDelegate(qsizetype count, TextLinesList::LineText lineText, QString editorName, QListView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_count(count)
        , m_lineText(std::move(lineText))
        , m_editorName(std::move(editorName)) {
        measureFrom(0);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Every row claims the widest width measured so far, so with a widest line of 500 pixels a
        // row is at least 516 wide.
        size.setWidth(std::max(size.width(), m_widestLine + lineMargins));
        size.setHeight(size.height() + lineSpacing);
        return size;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* field = qobject_cast<QLineEdit*>(editor)) {
            field->setReadOnly(true);
            field->setObjectName(m_editorName);
        }
        return editor;
    }

    // Left empty so that closing the read-only field writes nothing back to the model.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    static constexpr int linesPerSlice = 1000;
    static constexpr int lineMargins = 16;
    // Air between the lines, so that each reads as one entry.
    static constexpr int lineSpacing = 10;

    // Measures one slice and queues the next: 2500 lines take rows 0 to 999, 1000 to 1999 and 2000
    // to 2499. The first slice runs inside the constructor, so the view needs its font by then.
    void measureFrom(qsizetype first) {
        const QFontMetrics metrics(m_view->font());
        const qsizetype end = std::min(first + linesPerSlice, m_count);
        int widest = m_widestLine;
        for (qsizetype row = first; row < end; ++row)
            widest = std::max(widest, metrics.horizontalAdvance(m_lineText(row)));
        if (widest > m_widestLine && m_view->model() && m_view->model()->rowCount() > 0) {
            m_widestLine = widest;
            // Row 0 stands for all rows, since the view uses uniform item sizes.
            emit sizeHintChanged(m_view->model()->index(0, 0));
        } else {
            m_widestLine = widest;
        }
        // A zero timer lets pending events run between slices, and having the delegate as context
        // drops the call once it is destroyed.
        if (end < m_count)
            QTimer::singleShot(0, this, [this, end] { measureFrom(end); });
    }

    QListView* m_view;
    qsizetype m_count;
    TextLinesList::LineText m_lineText;
    QString m_editorName;
    int m_widestLine = 0;
};
} // namespace

TextLinesList::TextLinesList(qsizetype count, LineText lineText, const QString& editorName, QWidget* parent)
    : QListView(parent) {
    setFont(AppTheme::body());
    setModel(new TextLinesModel(count, lineText, this));
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    // The callback is moved away here, so the model must take its copy first.
    setItemDelegate(new TextLineDelegate(count, std::move(lineText), editorName, this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);

    auto* copy = new QShortcut(QKeySequence::Copy, this);
    // Fires only while the list itself has the focus, so an open line field keeps its own copy
    // key.
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        QModelIndexList selected = selectionModel()->selectedIndexes();
        // The selection comes in no promised order; sorting copies rows picked as 5, then 2, in
        // list order.
        std::sort(selected.begin(), selected.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QStringList lines;
        lines.reserve(selected.size());
        for (const QModelIndex& index : std::as_const(selected))
            lines.append(index.data().toString());
        if (!lines.isEmpty())
            QApplication::clipboard()->setText(lines.join(u'\n'));
    });
}

TextLinesList::~TextLinesList() = default;
