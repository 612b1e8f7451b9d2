#pragma once

#include "manager/run/run_preview.h"

#include <QAbstractTableModel>

#include <memory>

// The files of a run's preview as a two-column table, "this file" and "that place": each cell's
// text is made only when the view asks for it, so a hundred thousand files cost one row each in
// the preview and nothing in widgets.
class PreviewListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewListModel)

public:
    // The words of the second column for a file found there already and for a file that stays.
    struct Words {
        QString file;
        QString goesTo;
        QString alreadyThere;
        QString stays;
    };

    explicit PreviewListModel(QObject* parent = nullptr);

    // Shows `preview` (nullptr: nothing).
    void setPreview(std::shared_ptr<const RunPreview> preview);
    void setWords(Words words);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString targetText(const RunPreview::Entry& entry) const;

    std::shared_ptr<const RunPreview> m_preview;
    Words m_words;
};
