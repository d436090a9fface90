// The xboard side's search of the game: a game that is over or full is not
// searched; the search's result becomes the lines the interface reads (the
// best move, the move itself) and the move is played on the game.
#include <cstdio>

#include "book/book.h"
#include "moves/moves.h"
#include "play/play.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace {

void enterForceMode() {
    printf("Entering forcemode.\n");
    forceMode = 1;
}

// Plays the chosen root move on the game board and announces it.
void playMove(Move move, int score, double elapsed) {
    const int32_t whiteScore = mainBoard.onMove == 1 ? -score : score;
    char text[6];
    moveToText(text, move);
    // Only a set-up position in which a king can be taken lets the search
    // choose a move that the board refuses; no game goes on from there.
    if (!playGameMove(move)) {
        enterForceMode();
        return;
    }
    // The score goes with the move's record (a takeback restores the record
    // as it was before the move).
    moveHistory[mainBoard.gamePly - 1].score = whiteScore;
    comptime -= elapsed;
    printf("move %s\n", text);
}

}  // namespace

int think(int mode) {
    // An analysis claims nothing: a finished game is simply not searched.
    if (mode != THINK_ANALYSIS && stopAtGameEnd()) {
        inSearch = 0;
        return 0;
    }
    // The move to be found must fit the game: room is kept for the longest text.
    if (mode == THINK_PLAY && !roomForGameMove(MAX_MOVE_TEXT)) {
        enterForceMode();
        inSearch = 0;
        return 0;
    }
    SearchRequest request = gameSearchRequest(mode);
    if (mode == THINK_PLAY) request.bookMove = probeBook;
    const SearchResult result = search(request);

    if (result.fromBook) {
        char text[6];
        moveToText(text, result.best);
        if (playGameMove(result.best)) printf("move %s\n", text);
        return 0;
    }
    // Nothing to ponder on: the predicted reply ended the game, or the
    // search found a mate.
    if (mode == THINK_PONDER && (result.rootMoveCount == 0 || result.mateFound))
        ponderMode = PONDER_OFF;
    if (mode == THINK_PLAY && result.best) {
        if (ponderMode != PONDER_OFF) ponderMode = PONDER_DUE;
        logBestMove(result);
        if (forceMode == 0) playMove(result.best, result.score, result.elapsed);
        // The reply the line expects is the hint for the opponent.
        if (forceMode == 0 && result.reply) {
            hintMove = result.reply;
            hintKey = mainBoard.hashkey;
        }
    }
    if (mode == THINK_PONDER && ponderMode != PONDER_OFF) ponderMode = PONDER_ON;
    return result.score;
}
