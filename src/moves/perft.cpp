// Perft, divide and the move listing: the instruments of the move machinery.
// All of them work on mainBoard in place and leave it as they found it.
#include <cinttypes>
#include <cstdio>

#include "game/game.h"
#include "moves/make_lean.h"
#include "moves/moves.h"
#include "platform/platform.h"

namespace {

inline char letterOf(int code) {
    return code >= 0 && code < 24 ? pieceLetters[code] : ' ';
}

// Whether the king of the given side stands attacked (a side without a king
// is never in check).
bool kingInCheck(const Position& pos, bool white) {
    const int k = white ? pos.wKingSquare : pos.bKingSquare;
    return k != NO_KING && squareAttacked(pos, k, !white);
}

}  // namespace

namespace {

// Counts the leaves `depth` plies below mainBoard into nodes. With Bulk, the
// last ply counts its legal moves without making them wherever making could
// neither fail nor print anything: straight from the generator when that holds
// for every move (countLegalMoves), else move by move on the list (the lean
// way); there castling, promotions, en passant and king captures are still
// made and taken back, so that a refused king capture reports itself and is
// left out exactly as when every leaf is made.
template <bool Bulk>
void countLeaves(int depth) {
    if (depth <= 0) {
        ++nodes;
        return;
    }
    // A count of many minutes stops at a termination request; the test is
    // made only where a few hundred leaves or more hang below the node.
    if (depth >= 3 && terminationRequested) return;
    Move list[MOVE_LIST_SIZE];
    if (Bulk && depth == 1) {
        // Most positions are counted straight from the generator.
        const int count = countLegalMoves(mainBoard, list);
        if (count >= 0) {
            nodes += uint64_t(count);
            return;
        }
        uint64_t counted = 0;
        for (int i = 0; list[i]; ++i) {
            if (__builtin_expect(leanVerdict(moveTables, list[i], ~LOW_FIELDS) != 0, 1)) {
                ++counted;
            } else {
                // The general way may report, and its reports give the count so far.
                nodes += counted;
                counted = 0;
                withMoveMade(mainBoard, list[i], [] { ++nodes; });
            }
            if (i > 250) {
                printf("Error: more than 250 moves.\n");
                break;
            }
        }
        nodes += counted;
        return;
    }
    genLegalMoves(mainBoard, list);
    for (int i = 0; list[i]; ++i) {
        withMoveMade(mainBoard, list[i], [depth] {
            if (depth == 1)
                ++nodes;
            else
                countLeaves<Bulk>(depth - 1);
        });
        if (i > 250) {
            printf("Error: more than 250 moves.\n");
            break;
        }
    }
}

}  // namespace

int perft(int depth) {
    countLeaves<true>(depth);
    return 1;
}

int fullMakePerft(int depth) {
    countLeaves<false>(depth);
    return 1;
}

uint64_t perftCommand(unsigned depth) {
    nodes = 0;
    startTime = readClock();
    perft(int(depth));
    const double seconds = readClock() - startTime;
    if (terminationRequested) {
        // A part of the tree is no count to compare with anything.
        printf("# perft %d stopped by a termination request after %" PRIu64 " nodes\n", int(depth),
               nodes);
    } else if (seconds > 0.01)
        printf("perft %d: %" PRIu64 " nodes   %lf seconds  %d kNPS\n", int(depth), nodes, seconds,
               int(double(nodes) * 0.001 / seconds));
    else
        printf("perft %d: %" PRIu64 " nodes   %lf seconds\n", int(depth), nodes, seconds);
    return nodes;
}

void divide(unsigned depth) {
    startTime = readClock();
    uint64_t sum = 0;
    Move list[MOVE_LIST_SIZE];
    genPseudoMoves(mainBoard, list);
    for (int i = 0; list[i] && !terminationRequested; ++i) {
        const bool white = mainBoard.onMove == 0;
        const Move generated = list[i];
        if (!makeMove(mainBoard, list[i])) continue;  // a refused king capture
        if (!kingInCheck(mainBoard, white)) {
            nodes = 0;
            perft(int(depth) - 1);
            if (terminationRequested) {
                unmakeMove(mainBoard, list[i]);
                break;
            }
            char text[6];
            moveToText(text, generated);
            printf("move %d  (%c)%s(%c): %" PRIu64 "\n", i, letterOf(movePiece(generated)), text,
                   letterOf(moveCaptured(generated)), nodes);
            sum += nodes;
        }
        unmakeMove(mainBoard, list[i]);
    }
    if (terminationRequested) {
        // The move under count when the request came is not shown.
        printf("# divide %d stopped by a termination request\n", int(depth));
        return;
    }
    printf("perft %d: %" PRIu64 " nodes   %lf seconds\n", int(depth), sum, readClock() - startTime);
}

void listMoves(const Move* list) {
    for (int i = 0; list[i] && i < 250; ++i) {
        char text[6];
        moveToText(text, list[i]);
        printf("#Move %d: (%c)%s(%c), special=%d\n", i, letterOf(movePiece(list[i])), text,
               letterOf(moveCaptured(list[i])), moveSpecial(list[i]));
        if (i == 240) printf("Error: 240 moves reached.\n");
    }
}
