#include "move_window.h"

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
