// Game moves: the one way a move enters the game, from the user, the book, a
// game file or the engine's own search.
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "moves/moves.h"

bool roomForGameMove(int textLength) {
    // The history has room for the game's plies plus a search's below them;
    // the game record for the text of every move played and its terminator.
    if (mainBoard.gamePly >= MAX_GAME_PLY) {
        logPrintf(LOG_CONSOLE, "Error: game too long, no more than %d plies are kept\n",
                  MAX_GAME_PLY);
        return false;
    }
    if (strlen(gameRecord) + size_t(textLength) >= sizeof gameRecord) {
        logPrintf(LOG_CONSOLE, "Error: game too long, the record of its moves is full\n");
        return false;
    }
    return true;
}

int playGameMove(Move move) {
    char text[6];
    moveToText(text, move);
    if (!roomForGameMove(int(strlen(text)))) return 0;
    saveTakeback();
    if (!makeMove(mainBoard, move)) return 0;
    strcat(gameRecord, text);
    // The fifty-move count starts again after a capture or a pawn move.
    if (moveCaptured(move) != EMPTY || (movePiece(move) & 15) == W_PAWN)
        lastIrreversible = mainBoard.gamePly;
    return 1;
}
