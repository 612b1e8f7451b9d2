/*
 * Gathers the figures of one case and writes them as a single tab-separated line. count(),
 * addFailed() and note() add to the row, so a case with several runs can call them repeatedly;
 * write() comes last, shows the line in the log and appends it to the table when one is named.
 */
#include "stress_table.h"

#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

void StressRow::count(const QHash<QString, int>& checked) {
    lost += checked.value(u"lost"_s);
    damaged += checked.value(u"damaged"_s);
}

void StressRow::addFailed(qsizetype files) {
    // From the initial -1, addFailed(0) gives 0 and the row shows "0" instead of "-"; addFailed(3)
    // and then addFailed(2) give 5.
    failed = qMax(failed, 0) + int(files);
}

void StressRow::note(const QString& text) {
    notes += (notes.isEmpty() ? QString() : u", "_s) + text;
}

void StressRow::write(bool fault) const {
    QString shown = notes;
    if (!skipped.isEmpty())
        shown = u"skipped: "_s + skipped;
    else if (fault)
        shown += (shown.isEmpty() ? QString() : u" "_s) + u"[FAULT: see the test's log]"_s;
    const QString line = QStringList{name,
                                     skipped.isEmpty() ? QString::number(trials) : u"0"_s,
                                     QString::number(files),
                                     QString::number(lost),
                                     QString::number(damaged),
                                     failed < 0 ? u"-"_s : QString::number(failed),
                                     shown}
                             .join(u'\t');
    qInfo("row: %s", qPrintable(line));
    const QString table = qEnvironmentVariable("PLIVRA_STRESS_TABLE");
    if (table.isEmpty())
        return;
    QFile file(table);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QString clean = line;
        // A line break in a note would split the row in two.
        clean.replace(u'\n', u' ');
        file.write(clean.toUtf8() + '\n');
    }
}
