#include "files_table.h"

#include "manager/file_manager.h"

MyFilesTable::MyFilesTable(QString extension_, ExtensionGroupPtr extensionGroup_,
                           std::shared_ptr<FileManager> fileManager_, const FilesByExtension& shownGroups_,
                           QObject* parent)
    : QObject(parent)
    , extension(std::move(extension_))
    , extensionGroup(std::move(extensionGroup_))
    , fileManager(std::move(fileManager_))
    , shownGroups(shownGroups_) {
    Q_ASSERT(extensionGroup);
}

MyFilesTable::~MyFilesTable() = default;

qsizetype MyFilesTable::rowCount() const {
    return extensionGroup->files.size();
}

int MyFilesTable::rowsPerPage() const {
    return rowsPerPageFor(rowCount());
}

int MyFilesTable::rowsPerPageFor(qsizetype rowCount) {
    return rowCount < pageSize ? static_cast<int>(rowCount) : pageSize;
}

FilesTableRow MyFilesTable::getRow(qsizetype index) {
    const FileRecord& record = *extensionGroup->files.at(index);
    return FilesTableRow{record.selected, record.name(),
                         [this, index](bool selected) { setRowSelected(index, selected); }};
}

void MyFilesTable::setRowSelected(qsizetype index, bool selected) {
    FileRecord& record = *extensionGroup->files.at(index);
    // A repeated answer must not count the file twice in the totals.
    if (record.selected == selected)
        return;
    record.selected = selected;
    ExtensionGroup& group = shownGroup();
    const qint64 sign = selected ? 1 : -1;
    group.totalFiles += sign;
    group.totalSize += sign * record.size;
    emit changed();
}

void MyFilesTable::_selectAll(bool selected) {
    qint64 size = 0;
    for (const FileRecordPtr& record : std::as_const(extensionGroup->files)) {
        record->selected = selected;
        size += record->size;
    }
    ExtensionGroup& group = shownGroup();
    group.totalFiles = selected ? extensionGroup->files.size() : 0;
    group.totalSize = selected ? size : 0;
    emit changed();
}

qint64 MyFilesTable::totalFiles() const {
    return shownGroup().totalFiles;
}

qint64 MyFilesTable::totalSize() const {
    return shownGroup().totalSize;
}

ExtensionGroup& MyFilesTable::shownGroup() const {
    const ExtensionGroupPtr group = shownGroups.value(extension);
    Q_ASSERT(group);
    return *group;
}
