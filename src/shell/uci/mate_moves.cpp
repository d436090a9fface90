// The moves to a mate that an info line announces ("score mate N").
#include <cstdlib>

#include "moves/moves.h"
#include "search/search.h"
#include "shell/uci/uci_internal.h"

namespace {

// The plies of the line from the searched position, the game board, when they
// are legal moves that end in checkmate; 0 otherwise (a line cut short by a
// table entry, or one from another position).
int pliesToMateOnLine(const PvLine& line) {
    Position pos = mainBoard;
    Move made[PV_CAPACITY];
    int count = 0;
    bool mate = line.count > 0;
    Move list[MOVE_LIST_SIZE];
    for (int i = 0; i < line.count && mate; ++i) {
        const int n = genLegalMoves(pos, list);
        int k = 0;
        while (k < n && !sameMove(list[k], line.moves[i])) ++k;
        if (k == n) {
            mate = false;
            break;
        }
        made[count] = list[k];
        makeMove(pos, made[count]);
        ++count;
    }
    if (mate && genLegalMoves(pos, list) == 0) {
        // The generator has left the attack maps of the final position.
        const bool whiteToMove = pos.onMove == 0;
        mate = kingAttacked(whiteToMove ? pos.wKingSquare : pos.bKingSquare,
                            whiteToMove ? bAttacks : wAttacks);
    } else {
        mate = false;
    }
    // Taking the moves back restores the ply count the search keeps.
    while (count > 0) {
        --count;
        unmakeMove(pos, made[count]);
    }
    return mate ? line.count : 0;
}

}  // namespace

int mateInMoves(int score, const PvLine& line) {
    const int plies = pliesToMateOnLine(line);
    if (plies > 0) return score > 0 ? (plies + 1) / 2 : -(plies / 2);
    // The score counts the distance in tenths of a ply, and an extended move
    // (out of check, a capture, a single reply) costs less than a ply, so the
    // tenths alone undercount the moves. The mating side's own moves each
    // cost a full ply as long as they are plain moves, and every reply at
    // least a tenth: no more than (tenths + 1) / (PLY + 1) moves then reach
    // the mate, which is the number announced.
    const int tenths = MATE_SCORE - std::abs(score);
    if (score > 0) {
        const int moves = (tenths + 1) / (PLY + 1);
        return moves > 0 ? moves : 1;
    }
    // Being mated: the distance as plies of a ply each, the last one the
    // opponent's mating move.
    const int mated = (tenths + PLY - 1) / PLY;
    return -(mated / 2);
}
