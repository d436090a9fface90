// The moves to a mate that an info line announces ("score mate N").
#include <cstdlib>

#include "search/search.h"
#include "shell/uci/uci_internal.h"

int mateInMoves(int score) {
    const int tenths = MATE_SCORE - std::abs(score);
    if (score > 0) {
        // The score is the distance the side to move can hold the mate to
        // against every defence, counted in tenths of a ply, and an extended
        // move (out of check, a capture, a single reply) costs less than a
        // ply: the defence that lasts longest in moves may be one of checks,
        // cheap in tenths, so neither the tenths as plies nor the moves of
        // the principal line are a bound. As long as the mating side's own
        // moves are plain ones, each costs a full ply and every reply at
        // least a tenth, so no more than (tenths + 1) / (PLY + 1) moves reach
        // the mate whatever the defence: the number announced.
        const int moves = (tenths + 1) / (PLY + 1);
        return moves > 0 ? moves : 1;
    }
    // Being mated: the distance as plies of a ply each, the last one the
    // opponent's mating move.
    const int plies = (tenths + PLY - 1) / PLY;
    return -(plies / 2);
}
