#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// One file found by the scan. Records are made once and shared by pointer between the job's
// catalogue, the select-files screen and the run; nothing copies them. The path is kept as its
// folder part, one text shared by every record of that folder, and the name, so a record's memory
// does not grow with the depth of its folder.
struct FileRecord {
    FileRecord() = default;
    explicit FileRecord(const QString& path) { setPath(path); }

    // The full path as the listing gave it.
    QString path() const { return m_folder + m_name; }
    void setPath(const QString& path);
    // The path `folder` + `name`, where `folder` ends with the separator (or is empty); pass the
    // same `folder` text to the records of one folder so that they share it.
    void setPath(const QString& folder, const QString& name);

    qint64 size = -1;   // bytes; -1 when the entry's status could not be read
    QDateTime modified; // last modification, local time
    QDateTime created;  // status-change time (creation time on Windows), local time
    bool selected = true;
    bool isLink = false; // the listing reached the file through a symbolic link of this name

    // The path up to and including its last separator.
    const QString& folder() const { return m_folder; }
    // The last component of the path.
    QString name() const;
    // The text after the last "." anywhere in the path, or the whole path when it holds no ".".
    QString extension() const;
    // The listing's entry names the same path.
    QString file() const { return path(); }

private:
    QString m_folder; // the path up to and including its last separator
    QString m_name;   // the rest
};
using FileRecordPtr = std::shared_ptr<FileRecord>;

// All files of one extension, in scan order.
struct ExtensionGroup {
    bool selected = true;
    QList<FileRecordPtr> files;
    qint64 totalSize = 0;
    qint64 totalFiles = 0;
};
using ExtensionGroupPtr = std::shared_ptr<ExtensionGroup>;

// The catalogue: extension groups in the order in which the scan first met each extension.
// Copying it copies only the outer map; the groups stay shared.
class FilesByExtension {
public:
    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype size() const { return m_keys.size(); }
    const QList<QString>& keys() const { return m_keys; }
    bool contains(const QString& extension) const { return m_groups.contains(extension); }
    // The group of `extension`, or null.
    ExtensionGroupPtr value(const QString& extension) const { return m_groups.value(extension); }
    ExtensionGroupPtr at(qsizetype index) const { return m_groups.value(m_keys.at(index)); }
    // Adds the group at the end, or replaces the group of an existing key in its place.
    void insert(const QString& extension, ExtensionGroupPtr group);
    // Gives back the spare room of the key list and of every group's list once they are complete.
    void squeeze();

private:
    QList<QString> m_keys;
    QHash<QString, ExtensionGroupPtr> m_groups;
};
