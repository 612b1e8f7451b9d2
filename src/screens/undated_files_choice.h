#pragma once

#include "manager/dates/undated_files.h"

#include <QWidget>

#include <memory>

class FileManager;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

// Under the capture-date check box: what becomes of a file that has no capture date. Placed by its
// file times (the default), left where it is, or put into one folder of the destination whose name
// the user may change; each choice is written into the job at once. A folder name that cannot be
// made leaves the job's choice as it was and says so under the field; isValid() then says false.
class UndatedFilesChoice final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UndatedFilesChoice)

public:
    explicit UndatedFilesChoice(std::shared_ptr<FileManager> fileManager, QWidget* parent = nullptr);
    ~UndatedFilesChoice() override;

    // False while the folder choice holds a name that cannot be a folder.
    bool isValid() const;
    // Sets the texts of the language in effect; the folder's name, while the user has not typed
    // one, is that language's default name.
    void retranslate();

signals:
    void validityChanged(bool valid);
    // The job's choice changed to another one (a new folder name included).
    void ruleChanged(UndatedFiles::Rule rule);

private:
    UndatedFiles chosen() const;
    void update();

    const std::shared_ptr<FileManager> m_fileManager;
    QLabel* m_caption;
    QButtonGroup* m_group;
    QRadioButton* m_byFileTimes;
    QRadioButton* m_skip;
    QRadioButton* m_folder;
    QLineEdit* m_folderName;
    QLabel* m_folderProblem;
    bool m_nameTyped = false;
    bool m_valid = true;
};
