#include "move_window.h"

#include "target_names.h"

int MoveWindow::writeOut() const {
    for (const HeldMove& move : moves) {
        if (move.copy)
            return move.copy->flushFileSystem();
    }
    return 0;
}

void writeOutAndReadBack(MoveWindow& window) {
    window.written = window.writeOut();
    if (window.written != 0)
        return;
    for (const HeldMove& move : window.moves) {
        if (move.copy)
            move.copy->startReadingBack();
    }
    for (HeldMove& move : window.moves) {
        if (move.copy)
            move.readError = move.copy->verifyOnDisk(move.readSame);
    }
}

void MoveWindow::add(HeldMove move, const FileStatus& status) {
    bytes += status.size;
    files.insert(status.identity);
    sourceFolders.insert(TargetNames::parentFolder(move.file.source));
    targetFolders.insert(move.file.folder);
    targetNameRoots.insert(move.file.folder + u'/' + nameRoot(move.file.name));
    moves.push_back(std::move(move));
}

bool MoveWindow::changesLookFor(const QString& targetFolder, const QString& name, const QString& sourceFolder) const {
    return !moves.empty() && (targetNameRoots.contains(targetFolder + u'/' + nameRoot(name)) ||
                              sourceFolders.contains(targetFolder) || targetFolders.contains(sourceFolder));
}

QString nameRoot(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    QStringView stem = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    // Every "(digits)" at the end: the counters counterName adds, once or more.
    for (;;) {
        if (!stem.endsWith(u')'))
            break;
        qsizetype open = stem.size() - 2;
        while (open >= 0 && stem.at(open).isDigit() && stem.at(open).unicode() < 128)
            --open;
        if (open < 0 || open == stem.size() - 2 || stem.at(open) != u'(')
            break;
        stem = stem.left(open);
    }
    // Composed and folded: a file system that folds case or normalizes names takes such names for one.
    return stem.toString().normalized(QString::NormalizationForm_C).toCaseFolded();
}
