#pragma once

#include "common/screen.h"

#include <QList>
#include <QStringList>

#include <memory>

class ElidedLabel;
class FileManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class UndatedFilesChoice;

// The third step of the wizard: the date layout of the folders the run makes under the destination, chosen in
// a drop-down and shown as an example tree from the destination down to a sample file. Continue writes the
// layout into the job. Under the drop-down, a check box writes into the job at once whether files go by the
// date their photo or video was taken, and under it what becomes of a file that has no such date.
class MySelectOrganization final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MySelectOrganization)

public:
    // The job must hold a destination path.
    explicit MySelectOrganization(std::shared_ptr<FileManager> fileManager, QWidget* parent = nullptr);
    ~MySelectOrganization() override;

    const std::shared_ptr<FileManager> fileManager;

    // The layout key shown in the drop-down; "yearMonthDay" on every new visit.
    QString selectedOrganization() const { return m_selectedOrganization; }

    // The example's folder names: the chosen layout's example date split at "-".
    QStringList _buildExample() const;
    // The short form of the job's destination that heads the example tree.
    QString _simplifyDestinationPath() const;
    // The short form of `destinationPath`, cut at its backslashes: the whole path when it holds none; the two
    // parts joined by "/" for two parts ("C:\Photos" is "C:/Photos"); otherwise ".../" and the last two parts
    // joined by "/" ("C:\Data\Photos" is ".../Data/Photos").
    static QString _simplifyDestinationPath(const QString& destinationPath);

    // Indent of the example line `line` (counted from 0) and of the file line below `folders` folder lines.
    static int folderLineIndent(int line) { return 60 * line; }
    static int fileLineIndent(int folders) { return 80 * folders; }

protected:
    void retranslate() override;

private:
    void selectOrganization(const QString& key);
    void redraw();
    void rebuildTree();
    void updateContinue();
    void onContinuePressed();

    QString m_selectedOrganization;
    QLabel* m_fieldLabel;
    QComboBox* m_dropdown;
    QCheckBox* m_captureDate;
    UndatedFilesChoice* m_undatedFiles;
    QLabel* m_sentence;
    ElidedLabel* m_destination;
    QWidget* m_tree;
    QVBoxLayout* m_treeLayout;
    QPushButton* m_continueButton;
};
