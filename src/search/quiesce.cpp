// Quiescence: below the full-width search only sound captures are tried, so a
// position is never judged in the middle of an exchange.
#include <cassert>
#include <cstdio>

#include "eval/eval.h"
#include "moves/moves.h"
#include "search/search_internal.h"

namespace {

constexpr int MAX_CAPTURES = 250;  // moves of one list looked at
constexpr int ORDERED_PLACES = 3;  // only the most promising captures are sorted
constexpr int ORDER_BAR = -200;

}  // namespace

int quiesce(Position& pos, int depth, int alpha, int beta) {
    return quiesceFrom(pos, depth, alpha, beta, evaluate(pos, depth));
}

// The attack maps are those of pos: stand is its evaluation, which built them.
int quiesceFrom(Position& pos, int depth, int alpha, int beta, int stand) {
    // The side to move may always stand pat.
    if (stand >= beta) return beta;
    if (stand > alpha) alpha = stand;

    Move list[MOVE_LIST_SIZE];
    int score[MAX_CAPTURES];
    const int n = genLegalCaptures(pos, list);

    // Keep the captures that do not lose material, in generation order. The
    // list holds captures only: a pawn taking en passant has an empty target
    // and the generator leaves it out.
    int kept = 0;
    const int limit = n < MAX_CAPTURES ? n : MAX_CAPTURES;
    for (int i = 0; i < limit; ++i) {
        const Move m = list[i];
        assert(moveCaptured(m) != 0);
        const int exchange = staticExchange(m, pos);
        if (exchange < 0) continue;
        list[kept] = m;
        // Victim and attacker by kind number, then the exchange balance.
        score[kept] = (moveCaptured(m) & 15) - (movePiece(m) & 15) + exchange;
        ++kept;
    }

    for (int place = 0; place < ORDERED_PLACES && place < kept; ++place) {
        int best = place, bar = ORDER_BAR;
        for (int j = place; j < kept; ++j) {
            if (score[j] > bar) {
                bar = score[j];
                best = j;
            }
        }
        const Move m = list[place];
        const int s = score[place];
        list[place] = list[best];
        score[place] = score[best];
        list[best] = m;
        score[best] = s;
    }

    for (int i = 0; i < kept; ++i) {
        const Move played = list[i];
        makeMove(pos, list[i]);
        countNode();
        if (searchError) {
            traceSearchError('Q', depth, pos, played);
            return 0;
        }
        const int value = -quiesce(pos, depth - PLY, -beta, -alpha);
        unmakeMove(pos, list[i]);
        if (searchError) {
            traceSearchError('R', depth, pos, played);
            return 0;
        }
        if (value >= beta) return beta;
        if (value > alpha) alpha = value;
        if (i + 1 > MAX_CAPTURES) {
            logPrintf(LOG_CONSOLE, "Error: more than 250 moves\n");
            return alpha;
        }
    }
    return alpha;
}
