// Analyze mode and the GUI's questions about the position: the status
// update of an analysis, the hint and the book moves.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "moves/moves.h"
#include "search/search.h"
#include "shell/commands.h"
#include "shell/engine_state.h"

void cmdAnalyze(const CommandLine&) {
    // A search for the engine's own move or a ponder ends first.
    if (stopSearchFirst()) return;
    // Like force mode, the engine plays no side; it thinks about the side to move.
    analyzeMode = 1;
    forceMode = 1;
    computerColor = NO_SIDE;
    restartAnalysis();
}

void cmdStatusUpdate(const CommandLine&) {
    if (!analyzeMode) return;
    int total = 0;
    while (rootMoves[total]) ++total;
    // While the analysis runs: the root move under search and those after it
    // are left at this depth. Once it has ended: its figures and best move.
    const bool running = thinkMode == THINK_ANALYSIS && inSearch != 0;
    const double elapsed = running ? elapsedSince(startTime) : searchSeconds;
    const int index = running ? rootMoveNumber : bestRoot;
    const int left = running && index < total ? total - index : 0;
    printf("stat01: %d %" PRIu64 " %d %d %d", int(elapsed * 100), uint64_t(nodes), rootDepth / PLY,
           left, total);
    if (index >= 0 && index < total) {
        char text[6];
        moveToText(text, rootMoves[index]);
        printf(" %s", text);
    }
    printf("\n");
}

void cmdHint(const CommandLine&) {
    // A running analysis suggests its best move so far (its position is the
    // game's: commands that change it wait for the analysis to stop).
    const bool analysing = thinkMode == THINK_ANALYSIS && inSearch != 0;
    const Move hint = analysing ? rootMoves[bestRoot] : hintMove;
    // Only a move that is legal here now: the position may have changed
    // since the move was predicted.
    if ((!analysing && hintKey != mainBoard.hashkey) || hint == 0) return;
    char wanted[6];
    moveToText(wanted, hint);
    if (legalMoveFromText(mainBoard, wanted)) printf("Hint: %s\n", wanted);
}

void cmdBk(const CommandLine&) {
    listBookMoves();
}
