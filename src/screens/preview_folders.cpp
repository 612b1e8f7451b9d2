/*
 * Turns a flat map of folder paths into a two-column tree in two passes: the first makes the items
 * and sums the files, the second writes the sums beside them.
 */
#include "screens/preview_folders.h"

#include <QHash>
#include <QStandardItemModel>

void fillPreviewFolders(QStandardItemModel& model, const QMap<QString, qsizetype>& folders, const QLocale& locale) {
    model.removeRows(0, model.rowCount());
    // The folder items by their path, and the files each receives with those below it.
    QHash<QString, QStandardItem*> items;
    QHash<QStandardItem*, qsizetype> counts;
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
        QStandardItem* parent = model.invisibleRootItem();
        QString path;
        for (const QString& level : folder.key().split(u'/', Qt::SkipEmptyParts)) {
            path += path.isEmpty() ? level : u'/' + level;
            // A reference into the hash: a new path starts as null, and the assignment below
            // stores its item. "2024/05" makes "2024" and "2024/05"; "2024/06" then finds "2024"
            // and adds one item.
            QStandardItem*& item = items[path];
            if (!item) {
                item = new QStandardItem(level);
                item->setEditable(false);
                auto* count = new QStandardItem;
                count->setEditable(false);
                count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                parent->appendRow({item, count});
            }
            // Added at every level of the path: 3 files in "2024/05" and 4 in "2024/06" give
            // "2024" a sum of 7.
            counts[item] += folder.value();
            parent = item;
        }
    }
    for (auto item = counts.cbegin(); item != counts.cend(); ++item) {
        // parent() is null for a top-level item, whose row belongs to the invisible root.
        QStandardItem* parent = item.key()->parent() ? item.key()->parent() : model.invisibleRootItem();
        parent->child(item.key()->row(), 1)->setText(locale.toString(qint64(item.value())));
    }
}
