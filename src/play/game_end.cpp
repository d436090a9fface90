// Game-end adjudication: mate, stalemate, repetition, resignation, the
// fifty-move rule and insufficient material, in that order.
#include <cstdio>

#include "game/game.h"
#include "moves/moves.h"
#include "play/play.h"

int checkGameEnd(const Position& pos) {
    const int gamePly = pos.gamePly < MOVE_HISTORY_SIZE ? pos.gamePly : MOVE_HISTORY_SIZE;
    const int last = gamePly - 1;  // the record of the move that led here

    Move list[MOVE_LIST_SIZE];
    if (genLegalMoves(pos, list) == 0) {
        // The generator has left the attack maps of this position.
        const bool whiteToMove = pos.onMove == 0;
        const int king = whiteToMove ? pos.wKingSquare : pos.bKingSquare;
        if (!kingAttacked(king, whiteToMove ? bAttacks : wAttacks))
            printf("1/2-1/2 {stalemate}\n");
        else if (whiteToMove)
            printf("0-1 {black wins}\n");
        else
            printf("1-0 {white wins}\n");
        return 1;
    }
    // Under an interface that referees the game the engine plays on in
    // every position that has a legal move.
    if (!engineAdjudicates) return 0;

    // Three earlier occurrences make the fourth: the position before the
    // first move has no record and is never counted.
    if (last > 0) {
        int repeats = 0;
        for (int i = 0; i < last; ++i)
            if (moveHistory[i].key == pos.hashkey) ++repeats;
        if (repeats > 2) {
            printf("1/2-1/2 {drawn by repetition}\n");
            return 1;
        }
    }

    // Resign after three bad scores of the engine's own moves anywhere in the
    // game; the scores are from white's point of view. A threshold of 0, the
    // value without a configuration, turns resigning off: three scores a
    // centipawn below equality are no reason to give a game up.
    const int first = computerColor == 1 ? 1 : 0;
    if (resignThreshold > 0 && first < last) {
        int bad = 0;
        for (int i = first; i < last; ++i) {
            int score = moveHistory[i].score;
            if ((computerColor == 0 && score < -resignThreshold) ||
                (computerColor == 1 && score > resignThreshold))
                ++bad;
        }
        if (bad > 2) {
            printf("resign\n");
            printf("# resigned because we had %d scores worse than %d.\n", bad, resignThreshold);
            for (int j = 0; j < gamePly; ++j)
                printf("# move %d, score: %d\n", j, moveHistory[j].score);
            return 1;
        }
    }

    // 104 plies, not 100: the claim comes a little late, never early.
    if (pos.gamePly - lastIrreversible > 104) {
        printf("1/2-1/2 {drawn by 50 move rule}\n");
        return 1;
    }

    if (insufficientMaterial(pos)) {
        printf("1/2-1/2 {drawn - insufficient material}\n");
        return 1;
    }
    return 0;
}

bool stopAtGameEnd() {
    if (!checkGameEnd(mainBoard)) return false;
    printf("Entering forcemode.\n");
    forceMode = 1;
    return true;
}

bool insufficientMaterial(const Position& pos) {
    int pieces = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (pos.mailbox[sq] != EMPTY) ++pieces;
    bool minorOnly = (pos.wKnight | pos.wBishop | pos.bKnight | pos.bBishop) != 0;
    return pieces == 2 || (pieces == 3 && minorOnly);
}
