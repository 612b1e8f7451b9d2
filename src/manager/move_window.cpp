#include "move_window.h"

void writeOutAndReadBack(MoveWindow& window) {
    for (const HeldMove& move : window.moves) {
        if (move.copy) {
            window.written = move.copy->flushFileSystem();
            break;
        }
    }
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
