#include "screens/error_files.h"

#include "common/text_label.h"
#include "common/theme.h"
#include "components/my_container_padding.h"
#include "localization/app_localizations.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// The failures as list lines; each line's text is made only when the view asks for it, so a list of a
// hundred thousand failures opens at once.
class FailureListModel final : public QAbstractListModel {
public:
    FailureListModel(std::shared_ptr<const QList<FileFailure>> failures, QObject* parent)
        : QAbstractListModel(parent)
        , m_failures(std::move(failures)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(std::min<qsizetype>(m_failures->size(), INT_MAX));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_failures->at(index.row()).text();
        if (role == Qt::ToolTipRole)
            return plainToolTip(m_failures->at(index.row()).text());
        return {};
    }

    // Editable only so that a line can be opened in a read-only field to select part of it.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

private:
    std::shared_ptr<const QList<FileFailure>> m_failures;
};

// Draws the failure lines and opens one as read-only text, so part of it (a path) can be selected and
// copied. Every line has the height of the first and the width of the widest, so the view lays out a hundred
// thousand lines at once and scrolls sideways to the end of the longest. The widest line is measured a slice
// at a time on later turns of the event loop, so a long list never holds up the interface.
class FailureLineDelegate final : public QStyledItemDelegate {
public:
    FailureLineDelegate(std::shared_ptr<const QList<FileFailure>> failures, QListView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_failures(std::move(failures)) {
        measureFrom(0);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(std::max(size.width(), m_widestLine + lineMargins));
        size.setHeight(size.height() + lineSpacing);
        return size;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* field = qobject_cast<QLineEdit*>(editor)) {
            field->setReadOnly(true);
            field->setObjectName(u"errorLineText"_s);
        }
        return editor;
    }

    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    static constexpr int linesPerSlice = 1000;
    static constexpr int lineMargins = 16;
    // Air between the lines, so that each failure reads as one entry.
    static constexpr int lineSpacing = 10;

    void measureFrom(qsizetype first) {
        const QFontMetrics metrics(m_view->font());
        const qsizetype end = std::min(first + linesPerSlice, m_failures->size());
        int widest = m_widestLine;
        for (qsizetype row = first; row < end; ++row)
            widest = std::max(widest, metrics.horizontalAdvance(m_failures->at(row).text()));
        if (widest > m_widestLine && m_view->model() && m_view->model()->rowCount() > 0) {
            m_widestLine = widest;
            emit sizeHintChanged(m_view->model()->index(0, 0));
        } else {
            m_widestLine = widest;
        }
        if (end < m_failures->size())
            QTimer::singleShot(0, this, [this, end] { measureFrom(end); });
    }

    QListView* m_view;
    std::shared_ptr<const QList<FileFailure>> m_failures;
    int m_widestLine = 0;
};
} // namespace

MyErrorFiles::MyErrorFiles(std::shared_ptr<const QList<FileFailure>> errors_, QWidget* parent)
    : Screen(parent)
    , errors(errors_ ? std::move(errors_) : std::make_shared<const QList<FileFailure>>())
    , m_list(new QListView) {
    setObjectName(u"errorFiles"_s);

    m_list->setObjectName(u"errorFilesList"_s);
    m_list->setFont(AppTheme::body());
    m_list->setModel(new FailureListModel(errors, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setItemDelegate(new FailureLineDelegate(errors, m_list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAlternatingRowColors(true);

    // Ctrl+C copies the selected lines, in list order, one per line.
    auto* copy = new QShortcut(QKeySequence::Copy, m_list);
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
        std::sort(selected.begin(), selected.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QStringList lines;
        lines.reserve(selected.size());
        for (const QModelIndex& index : std::as_const(selected))
            lines.append(index.data().toString());
        if (!lines.isEmpty())
            QApplication::clipboard()->setText(lines.join(u'\n'));
    });

    setContent(myContainerPadding(m_list, this));
}

MyErrorFiles::~MyErrorFiles() = default;

void MyErrorFiles::retranslate() {
    // The same words in every language.
    setTitle(u"Error Files"_s);
    // Without a name of its own a screen reader announces the list only as "list".
    m_list->setAccessibleName(AppLocalizations::of(this).pageErrorFilesList());
}
