#pragma once

#include <QLocale>
#include <QMap>
#include <QString>

class QStandardItemModel;

// Fills `model` with the date folders of a preview as a tree (year, then month, then day, as the
// layout names them), each with the number of files it and the folders inside it receive.
void fillPreviewFolders(QStandardItemModel& model, const QMap<QString, qsizetype>& folders, const QLocale& locale);
