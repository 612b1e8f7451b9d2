#include "screens/file_lines.h"

#include "components/my_container_padding.h"
#include "localization/app_localizations.h"
#include "screens/text_lines_list.h"

using namespace Qt::StringLiterals;

MyFileLines::MyFileLines(const QString& name, CatalogueText title, CatalogueText listName, TextLinesList* list)
    : m_title(title)
    , m_listName(listName)
    , m_list(list) {
    setObjectName(name);
    m_list->setObjectName(name + u"List"_s);
    setContent(myContainerPadding(m_list, this));
}

MyFileLines* MyFileLines::alreadyInDestination(std::shared_ptr<const QList<Placement>> placements) {
    if (!placements)
        placements = std::make_shared<const QList<Placement>>();
    auto* list = new TextLinesList(
        placements->size(),
        [placements](qsizetype row) -> QString {
            const Placement& placement = placements->at(row);
            return placement.source + u"  \u2192  "_s + placement.target;
        },
        u"alreadyInDestinationLineText"_s);
    return new MyFileLines(u"alreadyInDestination"_s, &AppLocalizations::pageCompleteAlreadyInDestination,
                           &AppLocalizations::pageAlreadyInDestinationList, list);
}

MyFileLines* MyFileLines::withoutCaptureDate(std::shared_ptr<const QList<Placement>> placements) {
    if (!placements)
        placements = std::make_shared<const QList<Placement>>();
    auto* list = new TextLinesList(
        placements->size(), [placements](qsizetype row) { return placements->at(row).source; },
        u"withoutCaptureDateLineText"_s);
    return new MyFileLines(u"withoutCaptureDate"_s, &AppLocalizations::pageCompleteSkippedUndated,
                           &AppLocalizations::pageSkippedUndatedList, list);
}

MyFileLines* MyFileLines::notUndone(std::shared_ptr<const QList<JournalUndo::Step>> steps) {
    if (!steps)
        steps = std::make_shared<const QList<JournalUndo::Step>>();
    auto* list = new TextLinesList(
        steps->size(),
        [steps](qsizetype row) -> QString {
            const JournalUndo::Step& step = steps->at(row);
            return step.file.target + u": "_s + step.reason;
        },
        u"notUndoneLineText"_s);
    return new MyFileLines(u"notUndone"_s, &AppLocalizations::pageUndoKeptTitle, &AppLocalizations::pageUndoKeptList,
                           list);
}

void MyFileLines::retranslate() {
    const AppLocalizations& texts = AppLocalizations::of(this);
    setTitle((texts.*m_title)());
    m_list->setAccessibleName((texts.*m_listName)());
}
