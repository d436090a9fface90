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

void (*thinkingHook)(int, int, double, uint64_t, const PvLine&) = nullptr;

void printThinking(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line) {
    if (thinkingHook) thinkingHook(depth, score, elapsed, nodeCount, line);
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
