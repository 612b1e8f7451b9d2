#pragma once

#include "manager/scan/file_records.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class FileManager;

// What the table shows on one row and what a change of its check box does.
struct FilesTableRow {
    bool selected = false;
    QString name;
    std::function<void(bool)> onSelectChanged;
};

// The data source of one extension group's paged table. Its rows are the group's file records in scan
// order; ticks are written straight into those records (the job's own objects) and the group's totals,
// reached through the screen's map of shown groups, follow at once. Listeners connect to changed().
class MyFilesTable final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyFilesTable)

public:
    // The largest number of rows on one page.
    static constexpr int pageSize = 5;

    // `shownGroups` is the screen's map and must outlive the table.
    MyFilesTable(QString extension, ExtensionGroupPtr extensionGroup, std::shared_ptr<FileManager> fileManager,
                 const FilesByExtension& shownGroups, QObject* parent = nullptr);
    ~MyFilesTable() override;

    const QString extension;
    const ExtensionGroupPtr extensionGroup;
    const std::shared_ptr<FileManager> fileManager;
    const FilesByExtension& shownGroups;

    qsizetype rowCount() const;
    // Rows on one page: the group's size below pageSize, else pageSize.
    int rowsPerPage() const;
    static int rowsPerPageFor(qsizetype rowCount);
    FilesTableRow getRow(qsizetype index);

    // The row handler: ticks or unticks record `index` and moves the group's totals by its size.
    void setRowSelected(qsizetype index, bool selected);
    // The select-all box: ticks or unticks every record of the group, on every page.
    void _selectAll(bool selected);

    // The group's totals as the heading shows them, read from the shown groups.
    qint64 totalFiles() const;
    qint64 totalSize() const;

signals:
    void changed();

private:
    ExtensionGroup& shownGroup() const;
};
