#include "screens/error_files.h"

#include "components/my_container_padding.h"
#include "localization/app_localizations.h"
#include "screens/text_lines_list.h"

using namespace Qt::StringLiterals;

MyErrorFiles::MyErrorFiles(std::shared_ptr<const QList<FileFailure>> errors_, QWidget* parent)
    : Screen(parent)
    , errors(errors_ ? std::move(errors_) : std::make_shared<const QList<FileFailure>>())
    , m_list(new TextLinesList(
          errors->size(), [errors = errors](qsizetype row) { return errors->at(row).text(); }, u"errorLineText"_s)) {
    setObjectName(u"errorFiles"_s);
    m_list->setObjectName(u"errorFilesList"_s);
    setContent(myContainerPadding(m_list, this));
}

MyErrorFiles::~MyErrorFiles() = default;

void MyErrorFiles::retranslate() {
    // The same words in every language.
    setTitle(u"Error Files"_s);
    // Without a name of its own a screen reader announces the list only as "list".
    m_list->setAccessibleName(AppLocalizations::of(this).pageErrorFilesList());
}
