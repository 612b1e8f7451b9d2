#pragma once

#include "common/screen.h"
#include "manager/run/file_failure.h"

#include <QList>

#include <memory>

class QListView;

// The failures of a run, one line each in their text form. The lines can be selected and copied
// (Ctrl+C copies the selected lines; a double click opens a line for selecting part of it).
class MyErrorFiles final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyErrorFiles)

public:
    // `errors`: the complete screen's list itself, not a copy.
    explicit MyErrorFiles(std::shared_ptr<const QList<FileFailure>> errors, QWidget* parent = nullptr);
    ~MyErrorFiles() override;

    const std::shared_ptr<const QList<FileFailure>> errors;

    QListView* list() const { return m_list; }

protected:
    void retranslate() override;

private:
    QListView* m_list;
};
