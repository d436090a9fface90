// Takeback: what each game move changed, kept so that undo and remove can put
// the game back exactly as it was before the move.
#include <cstring>

#include "game/game.h"

namespace {

struct TakebackPoint {
    Position before;      // mainBoard before the move (key, castling, ply count)
    MoveRecord record;    // moveHistory[before.gamePly] before the move wrote it
    size_t recordLength;  // length of gameRecord before the move's text
    int irreversible;     // lastIrreversible before the move
};

TakebackPoint takebacks[MAX_GAME_PLY];

}  // namespace

void saveTakeback() {
    const int ply = mainBoard.gamePly;
    if (ply < 0 || ply >= MAX_GAME_PLY) return;
    TakebackPoint& point = takebacks[ply];
    point.before = mainBoard;
    point.record = moveHistory[ply];
    point.recordLength = strlen(gameRecord);
    point.irreversible = lastIrreversible;
}

bool takeBack(int plies) {
    // Every ply must belong to this game: at or after its first position, and
    // kept by the move that led to the position after it (a position set up
    // by a test command or a tool run has no such chain).
    uint64_t keyAfter = mainBoard.hashkey;
    const int ply = mainBoard.gamePly;
    for (int k = 1; k <= plies; ++k) {
        const int at = ply - k;
        if (at < gameStartPly || at < 0 || at >= MAX_GAME_PLY) return false;
        const TakebackPoint& point = takebacks[at];
        if (point.before.gamePly != at || moveHistory[at].key != keyAfter) return false;
        keyAfter = point.before.hashkey;
    }
    for (int k = 1; k <= plies; ++k) {
        const TakebackPoint& point = takebacks[ply - k];
        mainBoard = point.before;
        moveHistory[ply - k] = point.record;
        if (point.recordLength < sizeof gameRecord) gameRecord[point.recordLength] = 0;
        lastIrreversible = point.irreversible;
    }
    return true;
}
