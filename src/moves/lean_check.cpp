// The lean make and unmake held against the general ones, leaf by leaf of a
// perft tree: the two must never drift apart, and a drift shows at once in the
// position, the key or the word a make hands back. A debug-build instrument
// only; the release build has none of it.
#ifndef NDEBUG

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "game/game.h"
#include "moves/make_lean.h"
#include "moves/moves.h"

namespace {

bool samePosition(const Position& a, const Position& b) {
    return memcmp(&a, &b, sizeof(Position)) == 0;
}

// What one make leaves behind besides the position: the word it hands back,
// the history entry it writes and the ply count.
struct MadeMove {
    Position pos;
    Move word;
    MoveRecord record;
    int plyAfter;
};

// Makes move on a copy of pos the lean way when lean, the general way
// otherwise, and takes it back the same way; restored is the position after
// the take-back and restoredWord the word it hands back.
MadeMove makeOnCopy(const Position& pos, Move move, unsigned verdict, bool lean, Position& restored,
                    Move& restoredWord) {
    MadeMove made{pos, move, {}, 0};
    if (lean)
        makeLean(made.pos, made.word, verdict);
    else
        makeMoveSlow(made.pos, made.word);
    made.record = moveHistory[pos.gamePly];
    made.plyAfter = ply;
    restored = made.pos;
    restoredWord = made.word;
    if (lean)
        unmakeLean(restored, restoredWord, verdict, move);
    else
        unmakeMoveSlow(restored, restoredWord);
    return made;
}

// Whether the lean and the general way agree on move in pos; prints what
// differs otherwise. A move the lean way does not take goes the general way
// in both, so there is nothing to compare.
bool leanAgrees(const Position& pos, Move move) {
    const unsigned verdict = leanVerdict(moveTables, move, ~LOW_FIELDS);
    if (verdict == 0) return true;
    Position leanBack, generalBack;
    Move leanWord, generalWord;
    const MadeMove lean = makeOnCopy(pos, move, verdict, true, leanBack, leanWord);
    const MadeMove general = makeOnCopy(pos, move, verdict, false, generalBack, generalWord);
    const char* drift = nullptr;
    if (lean.pos.hashkey != general.pos.hashkey)
        drift = "key after the move";
    else if (!samePosition(lean.pos, general.pos))
        drift = "position after the move";
    else if (lean.word != general.word)
        drift = "made word";
    else if (lean.record.move != general.record.move || lean.record.key != general.record.key)
        drift = "history entry";
    else if (lean.plyAfter != general.plyAfter)
        drift = "ply count";
    else if (!samePosition(leanBack, pos) || !samePosition(generalBack, pos))
        drift = "position taken back";
    else if (leanWord != generalWord)
        drift = "word taken back";
    if (!drift) return true;
    char fen[256], text[6];
    writeFen(fen, pos);
    moveToText(text, move);
    printf("Error: lean and general make differ in the %s: %s in %s\n", drift, text, fen);
    return false;
}

uint64_t drifts;

void walk(int depth) {
    Move list[MOVE_LIST_SIZE];
    genLegalMoves(mainBoard, list);
    for (int i = 0; list[i]; ++i) {
        if (depth == 1) {
            if (!leanAgrees(mainBoard, list[i])) ++drifts;
            // Counted as the full-make perft counts: a refused make is no leaf.
            withMoveMade(mainBoard, list[i], [] { ++nodes; });
        } else {
            withMoveMade(mainBoard, list[i], [depth] { walk(depth - 1); });
        }
    }
}

}  // namespace

uint64_t leanDriftPerft(int depth) {
    drifts = 0;
    if (depth <= 0)
        ++nodes;
    else
        walk(depth);
    return drifts;
}

#endif  // NDEBUG
