// A new game: the start position, a full clock, the engine on black, empty
// tables and an empty move history.
#include "board/position.h"
#include "game/game.h"
#include "play/play.h"
#include "search/search.h"

void newGame() {
    endSearch = STOP_NOW;
    readFen(START_FEN, mainBoard);
    comptime = controlMinutes * 60;
    computerColor = 1;
    mainBoard.gamePly = 0;
    gameStartPly = 0;
    forceMode = 0;
    clearTables();
    gameRecord[0] = 0;
    // Move, key and score of every record; the 50-move mark stays as it was.
    for (MoveRecord& record : moveHistory) record = MoveRecord{0, 0, 0};
}
