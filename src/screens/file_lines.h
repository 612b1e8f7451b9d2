#pragma once

#include "common/screen.h"
#include "manager/journal/journal_undo.h"
#include "manager/run/organize_run.h"

#include <QList>

#include <memory>

class AppLocalizations;
class TextLinesList;

// A screen of one long list of file lines under a title, with the usual back arrow: the files a run found
// in the destination already, those it left for want of a capture date, or what its undo left. Both title and list name
// are catalogue texts.
class MyFileLines final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyFileLines)

public:
    using CatalogueText = QString (AppLocalizations::*)() const;

    // The files left because an identical copy stood in the destination: each line names the file and
    // the copy ("origin → copy"), in run order.
    static MyFileLines* alreadyInDestination(std::shared_ptr<const QList<Placement>> placements);
    // The files left where they were for want of a capture date: each line names the file.
    static MyFileLines* withoutCaptureDate(std::shared_ptr<const QList<Placement>> placements);
    // The steps an undo left as they were: each line names the file and the reason.
    static MyFileLines* notUndone(std::shared_ptr<const QList<JournalUndo::Step>> steps);

    TextLinesList* list() const { return m_list; }

protected:
    void retranslate() override;

private:
    MyFileLines(const QString& name, CatalogueText title, CatalogueText listName, TextLinesList* list);

    CatalogueText m_title;
    CatalogueText m_listName;
    TextLinesList* m_list;
};
