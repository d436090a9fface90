// The thinking line that interfaces show as the engine's analysis, and the
// kibitz line sent through a chess server.
#include <cinttypes>
#include <cstdint>

#include "game/game.h"
#include "moves/moves.h"
#include "search/search.h"

namespace {

void printLineMoves(const PvLine& line) {
    char text[6];
    for (int i = 0; i < line.count; ++i) {
        moveToText(text, line.moves[i]);
        logPrintf(LOG_CONSOLE_AND_FILE, "%s ", text);
    }
    logPrintf(LOG_CONSOLE_AND_FILE, "\n");
}

inline int centiseconds(double elapsed) {
    return int(elapsed * 100);
}

}  // namespace

ThinkingLines thinkingLines;

void ThinkingLines::rootLine(const SearchProgress& p) {
    if (!postMode && thinkMode != THINK_ANALYSIS) return;
    // Pondering shows its lines as comments: the interface is not to take
    // them for the analysis of its own move.
    if (inPonder == 1) logPrintf(LOG_CONSOLE, "# ");
    printThinking(p.depth, p.score, p.elapsed, p.nodes, p.line);
}

void ThinkingLines::iterationEnded(const SearchProgress& p) {
    // A chess server's spectators see the line of a long search.
    if (inPonder == 0 && thinkMode != THINK_ANALYSIS && kibitzMode && p.elapsed > 10)
        printKibitz(p.depth, p.score, p.elapsed, p.nodes, p.line);
}

void printThinking(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line) {
    logPrintf(LOG_CONSOLE_AND_FILE, "%2d %6d %7d %10" PRIu64 " ", depth, score,
              centiseconds(elapsed), nodeCount);
    printLineMoves(line);
}

void printKibitz(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line) {
    logPrintf(LOG_CONSOLE_AND_FILE, "tellics kibitz ply=%2d score=%d time=%d nodes=%" PRIu64 "  ",
              depth, score, centiseconds(elapsed), nodeCount);
    // Speed from whole eighths of a second, in 64-bit arithmetic.
    int64_t eighths = int64_t(elapsed * 8);
    if (eighths < 1) eighths = 1;
    logPrintf(LOG_CONSOLE_AND_FILE, "NPS=%d ", int(nodeCount * 8 / uint64_t(eighths)));
    printLineMoves(line);
}

void logBestMove(const SearchResult& result) {
    const Move best = result.best;
    char text[6];
    moveToText(text, best);
    logPrintf(LOG_CONSOLE_AND_FILE, "Best move %d is: %s (%d) %d to %d, score=%d  elapsed=%lf\n",
              mainBoard.gamePly / 2 + 1, text, result.bestIndex, moveFrom(best), moveTo(best),
              result.score, result.elapsed);
}
