#pragma once

#include "common/screen.h"
#include "manager/file_manager.h"

#include <QFutureWatcher>

#include <atomic>
#include <functional>
#include <memory>

class PreviewListModel;
class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QTreeView;
class RunPreview;

// What the run will do, before it does anything: the date folders with the number of files each
// receives, how many files are dated by which source, how many are in the destination already,
// and where each file goes. Worked out off the interface thread by the run's own plan
// (RunPreview), as a copy or as a move; nothing is written until the button below is pressed,
// which hands the choice back to the move-option screen (`start`).
class MyPreview final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyPreview)

public:
    MyPreview(std::shared_ptr<FileManager> fileManager, std::function<void(MoveOption)> start,
              QWidget* parent = nullptr);
    // Stops the plan in flight, which ends after the file in hand without this screen.
    ~MyPreview() override;

    const std::shared_ptr<FileManager> fileManager;

    // The preview shown, nullptr while it is being worked out.
    const RunPreview* preview() const { return m_preview.get(); }
    // The option whose plan is shown or being worked out.
    MoveOption option() const { return m_option; }

signals:
    // The plan is on view.
    void previewShown();

protected:
    void retranslate() override;

private:
    void startPlan(MoveOption option);
    void showPreview();
    void showTexts();

    std::function<void(MoveOption)> m_start;
    bool m_textsTaken = false; // retranslate() has run: the catalogue answers
    MoveOption m_option;
    std::shared_ptr<std::atomic_bool> m_stop;
    QFutureWatcher<std::shared_ptr<const RunPreview>> m_watcher;
    std::shared_ptr<const RunPreview> m_preview;
    QRadioButton* m_asCopy;
    QRadioButton* m_asMove = nullptr;
    QLabel* m_status;
    QLabel* m_dateSources;
    QLabel* m_unlistedFolder; // a folder of the destination not searched for copies
    QTreeView* m_folders;
    QStandardItemModel* m_foldersModel;
    QTableView* m_list;
    PreviewListModel* m_listModel;
    QLabel* m_note;
    QPushButton* m_startButton;
};
