// The trace printed at each level when the search unwinds after an inconsistency.
#include <cstdio>

#include "moves/moves.h"
#include "search/search_internal.h"

void traceSearchError(char letter, int depth, const Position& pos, Move move) {
    logPrintf(LOG_CONSOLE, "Search Error%c tracing back to depth %d.\n", letter, depth);
    displayBoard(pos, 0);
    displayBoard(pos, 1);
    printMove(LOG_CONSOLE_AND_FILE, move);
    logPrintf(LOG_CONSOLE_AND_FILE, "\n");
    char fen[256];
    writeFen(fen, pos);
    logPrintf(LOG_CONSOLE, "FEN: %s\n", fen);
}
