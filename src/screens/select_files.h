#pragma once

#include "common/screen.h"
#include "manager/scan/file_records.h"

#include <QList>

#include <memory>

class FileManager;
class FilesTableList;
class MyFilesTable;
class QLabel;
class QPushButton;

// The second step of the wizard: the job's catalogue as one paged table per extension, where files are ticked
// or unticked one by one or a whole group at a time. Every tick goes straight into the job's records.
class MySelectFiles final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MySelectFiles)

public:
    explicit MySelectFiles(std::shared_ptr<FileManager> fileManager, QWidget* parent = nullptr);
    ~MySelectFiles() override;

    const std::shared_ptr<FileManager> fileManager;

    // The catalogue on show: a copy of the job's outer map, holding the job's own groups.
    const FilesByExtension& shownGroups() const { return m_shownGroups; }
    // The data source of group `index` (made at the first call).
    MyFilesTable* tableAt(qsizetype index);
    FilesTableList* list() const { return m_list; }

protected:
    void retranslate() override;

private:
    void redraw();
    void onContinuePressed();

    FilesByExtension m_shownGroups;
    QList<MyFilesTable*> m_tables; // by group; null until the group's table is first shown
    QLabel* m_info;
    FilesTableList* m_list;
    QPushButton* m_continueButton;
};
