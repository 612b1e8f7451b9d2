#pragma once

#include "common/screen.h"
#include "manager/dates/date_source_counts.h"

#include <QFutureWatcher>
#include <QList>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class ElidedLabel;
class FileManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RunPreview;
class UndatedFilesChoice;

// The third step of the wizard: the date layout of the folders the run makes under the destination, chosen in
// a drop-down and shown as an example tree from the destination down to a sample file. Continue writes the
// layout into the job. Under the drop-down, a check box writes into the job at once whether files go by the
// date their photo or video was taken, and under it what becomes of a file that has no such date.
// While the box is ticked, a line under them counts the selected files by the kind of date that will
// place them ("1,204 by capture date, 37 by file times"), worked out off the interface thread by the
// run's own plan while the screen is on view.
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

    // The counts by date source of the run as the job stands, once worked out; nullopt while the box is
    // off or the plan is still under way.
    const std::optional<DateSourceCounts>& dateSourceCounts() const { return m_dateSourceCounts; }
    // Whether a plan is working the counts out now.
    bool isCountingDates() const { return m_countStop != nullptr; }

signals:
    // The counts by date source are on view.
    void dateSourcesShown();

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void selectOrganization(const QString& key);
    void redraw();
    void rebuildTree();
    void updateContinue();
    void onContinuePressed();
    void startCounting();
    void stopCounting();
    void countsArrived();
    void showDateSources();

    QString m_selectedOrganization;
    QLabel* m_fieldLabel;
    QComboBox* m_dropdown;
    QCheckBox* m_captureDate;
    UndatedFilesChoice* m_undatedFiles;
    QLabel* m_dateSources;
    bool m_textsTaken = false; // retranslate() has run: the catalogue answers
    // Set to stop the plan in flight; null when none runs. The plan holds its own copy.
    std::shared_ptr<std::atomic_bool> m_countStop;
    QFutureWatcher<std::shared_ptr<const RunPreview>> m_countWatcher;
    std::optional<DateSourceCounts> m_dateSourceCounts;
    QLabel* m_sentence;
    ElidedLabel* m_destination;
    QWidget* m_tree;
    QVBoxLayout* m_treeLayout;
    QPushButton* m_continueButton;
};
