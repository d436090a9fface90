// The time budget of a search and the start-up speed step.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/game.h"
#include "moves/moves.h"
#include "platform/platform.h"
#include "search/search.h"

double limitA = 10, limitB = 10, limitC = 10;
int assumedNps = 300000;
int pollnodes = 0x7ffff;

namespace {

// An analysis runs until a command ends it; it looks at the input often, so
// that a move or a status request from the GUI is answered at once.
constexpr double ANALYSIS_LIMIT = 1e9;
constexpr int ANALYSIS_POLL_NODES = 65535;
// A search that only a command or its own limit ends.
constexpr double UNTIMED_LIMIT = 1e9;

// 2^floor(log2(x)) - 1, or -1 when x has no finite logarithm or is below 1.
int64_t maskBelow(double x) {
    if (!(x >= 1.0) || !std::isfinite(x)) return -1;
    int exponent = int(std::floor(std::log2(x)));
    if (exponent > 40) exponent = 40;
    return (int64_t(1) << exponent) - 1;
}

}  // namespace

void budgetTime(const SearchRequest& request) {
    const int mode = request.mode;
    const double perMove = request.clock.perMove;
    const double added = request.clock.increment;
    const double total = request.clock.remaining;
    const int moves = request.clock.controlMoves;
    if (moves >= 1) {
        int played = (mainBoard.gamePly / 2) % moves;
        int left = moves - played;
        // One move in hand as a reserve, except on the last move before the control
        // (counted as a double: a control of 2^31 - 1 moves has no room for one more).
        double share = total / (left > 1 ? double(left) + 1 : double(left));
        limitA = 0.5 * share;
        limitB = 0.9 * share;
        limitC = 4 * share;
        if (limitC > 0.7 * total) limitC = 0.7 * total;
        if (left == 1) {
            limitA /= 2;
            limitB /= 2;
            limitC /= 2;
        }
    } else {
        double cap = added != 0 ? 0.7 * total : 0.2 * total;
        double share = total / 35 + added;
        limitA = 0.5 * share;
        limitB = 0.9 * share;
        if (limitB > cap) limitB = cap;
        limitC = 4 * share;
        if (limitC > cap) limitC = cap;
    }

    // A fixed time per move: unused time is not carried forward, so the
    // search runs until the move's time is nearly used up, whatever the clock
    // says. A GUI counts the move's way to it on the engine's clock and calls
    // the flag the moment that runs out: a tenth is kept in reserve (at least
    // 0.1 s, at most a second, and never more than half the time).
    if (perMove > 0 && mode != THINK_RECORD) {
        double reserve = std::min(std::max(0.1 * perMove, 0.1), 1.0);
        reserve = std::min(reserve, 0.5 * perMove);
        limitA = limitB = limitC = perMove - reserve;
    }
    if (!request.clock.timed && mode != THINK_RECORD) limitA = limitB = limitC = UNTIMED_LIMIT;

    // At least twelve polls before limit B and one per four seconds of search,
    // both at the assumed speed.
    int64_t perB = maskBelow(double(assumedNps) * limitB / 12);
    if (perB < 8) perB = 1023;
    int64_t perFourSeconds = maskBelow(4.0 * assumedNps);
    if (perFourSeconds < 0) perFourSeconds = 1023;
    pollnodes = int(perB < perFourSeconds ? perB : perFourSeconds);
    if (request.pollCap > 0 && pollnodes > request.pollCap) pollnodes = request.pollCap;

    if (mode == THINK_PONDER) {
        // Pondering runs on the opponent's time: stop only on a command.
        limitA *= 10;
        limitB *= 10;
        limitC *= 10;
    } else if (mode == THINK_RECORD) {
        limitA = limitB = total;
        limitC = 1.2 * total;
    } else if (mode == THINK_ANALYSIS) {
        limitA = limitB = limitC = ANALYSIS_LIMIT;
        pollnodes = ANALYSIS_POLL_NODES;
    }
    logPrintf(LOG_CONSOLE_AND_FILE, "comptime %5.2f  A=%6.3f  B=%6.3f  C=%6.3f pollnodes=%d\n",
              total, limitA, limitB, limitC, pollnodes);
}

void calibrateSpeed() {
    readFen(START_FEN, mainBoard);
    limitA = limitB = limitC = 10;
    pollnodes = 524287;
    nodes = 0;
    letSearchRun();
    inPonder = 1;
    startTime = readClock();
    Move list[MOVE_LIST_SIZE];
    int count = genLegalMoves(mainBoard, list);
    for (int i = 0; i < count && i < 254; ++i) rootMoves[i] = list[i];
    rootMoves[count < 254 ? count : 254] = 0;
    // The speed is a fixed figure: nothing is measured.
    assumedNps = 300000;
    printf("# Assumed system speed: %d NPS\n", assumedNps);
    readFen(START_FEN, mainBoard);
    computerColor = NO_SIDE;
    inSearch = 0;
    forceMode = 1;
    inPonder = 0;
    requestStop(STOP_LIMIT_A);
    mainBoard.gamePly = 0;
}
