/*
 * Serves the entries of a shared, read-only preview as table rows, making each text on request
 * from the entry and the current words. setPreview() and setWords() may come in either order, and
 * each tells the view what to read again.
 */
#include "screens/preview_list_model.h"

#include <QDir>

#include <climits>

using namespace Qt::StringLiterals;

PreviewListModel::PreviewListModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void PreviewListModel::setPreview(std::shared_ptr<const RunPreview> preview) {
    // The reset makes views drop their indexes, which may point past the end of the new preview.
    beginResetModel();
    m_preview = std::move(preview);
    endResetModel();
}

void PreviewListModel::setWords(Words words) {
    m_words = std::move(words);
    // Without rows there is no last index to name. Only column 1 contains words; column 0 holds
    // paths.
    if (rowCount() > 0)
        emit dataChanged(index(0, 1), index(rowCount() - 1, 1));
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

int PreviewListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    if (parent.isValid() || !m_preview)
        return 0;
    // Qt counts rows as int, so a longer list is cut at INT_MAX rather than turning negative.
    return int(std::min<size_t>(m_preview->entries().size(), INT_MAX));
}

int PreviewListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QString PreviewListModel::targetText(const RunPreview::Entry& entry) const {
    switch (entry.fate) {
    case RunPreview::Fate::skipped:
        return m_words.stays;
    case RunPreview::Fate::alreadyThere:
        return QDir::toNativeSeparators(entry.target) + u" ("_s + m_words.alreadyThere + u')';
    case RunPreview::Fate::placed:
        break;
    }
    return QDir::toNativeSeparators(entry.target);
}

QVariant PreviewListModel::data(const QModelIndex& index, int role) const {
    // rowCount() is 0 without a preview, so this test also keeps m_preview from being read while
    // null. The tooltip gives in full the path that the view may elide.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const RunPreview::Entry& entry = m_preview->entries().at(size_t(index.row()));
    return index.column() == 0 ? QDir::toNativeSeparators(entry.source) : targetText(entry);
}

QVariant PreviewListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and other roles keep the base class's answers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? m_words.file : m_words.goesTo;
}
