// Pieces shared by the search's own files: node counting with the input poll,
// the error trace, and line handling.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/position.h"
#include "game/game.h"
#include "moves/moves.h"
#include "search/search.h"

// Looks at the input (which also holds the clock) and at the node limit.
void pollDuringSearch();

// Counts a move made by the search and polls every pollnodes + 1 moves.
inline void countNode() {
    ++nodes;
    if (ply > selDepth) selDepth = ply;
    if ((nodes & uint64_t(uint32_t(pollnodes))) == 0) pollDuringSearch();
}

// A root move has raised the score: the front end's reporter shows its line,
// and the line is kept for the result while the search still runs in time.
void reportRootImprovement(int score, const PvLine& line);
// The root is about to search rootMoves[index].
void reportRootMove(int index);

// floor((2^64 - 1) / ttEntries), set with the table: the home slot of a key is
// found by a multiplication instead of a 64-bit division.
extern uint64_t ttReciprocal;

// The high 64 bits of the 128-bit product, with a 32-bit path giving the same.
inline uint64_t multiplyHigh(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
    return uint64_t((unsigned __int128)a * b >> 64);
#else
    const uint64_t a0 = uint32_t(a), a1 = a >> 32, b0 = uint32_t(b), b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + uint32_t(p01) + uint32_t(p10);
    return p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}

// The key as an unsigned 64-bit number modulo the number of home slots. The
// estimated quotient falls short by at most two, which two selected
// subtractions make good: a loop's branch would go either way too often to be
// foreseen.
inline uint64_t homeSlot(uint64_t key) {
#if SIZE_MAX > UINT32_MAX
    const uint64_t slots = uint64_t(ttEntries);
    uint64_t rest = key - multiplyHigh(key, ttReciprocal) * slots;
#else
    // A 32-bit address space: the table's bytes fit it, so there are fewer than
    // 2^28 entries and the rest, below three times that, follows from the low
    // 32 bits of the key and of the quotient.
    const uint32_t slots = uint32_t(ttEntries);
    uint32_t rest = uint32_t(key) - uint32_t(multiplyHigh(key, ttReciprocal)) * slots;
#endif
    rest -= rest >= slots ? slots : 0;
    rest -= rest >= slots ? slots : 0;
    assert(rest < slots);
    return rest;
}

// A position's entry is looked for in the bucket of entries from its home slot on.
constexpr int BUCKET_ENTRIES = 4;

// A table bucket asked for from memory, with the key it was asked for.
struct BucketAhead {
    uint64_t key;
    TTEntry* bucket;  // nullptr: none
};
// The one the last prefetch asked for: the probe that follows finds it without
// working the home slot out again. A new or freed table clears it.
extern BucketAhead bucketAhead;

// Asks the memory for the table bucket of a position about to be probed: both
// cache lines it may reach into, since its four entries start at any entry of
// the table.
inline BucketAhead prefetchEntry(uint64_t key) {
    if (!trantable) return {key, nullptr};
    TTEntry* bucket = trantable + homeSlot(key);
    bucketAhead = {key, bucket};
#if defined(__GNUC__)
    const char* first = reinterpret_cast<const char*>(bucket);
    __builtin_prefetch(first);
    __builtin_prefetch(first + sizeof(TTEntry) * BUCKET_ENTRIES - 1);
#endif
    return bucketAhead;
}

// A bucket asked for earlier, found again for the probe of a position whose key
// proved to be the one asked for; others are asked for now. The table stays as
// it is during a search (its size changes only between searches).
inline void expectBucket(uint64_t key, const BucketAhead& asked) {
    if (asked.bucket && key == asked.key)
        bucketAhead = asked;
    else
        prefetchEntry(key);
}

// The ply from which the running search counts the fifty-move rule (the
// game's last capture or pawn move), or NO_FIFTY_MOVE_RULE when it does not.
constexpr int NO_FIFTY_MOVE_RULE = 1 << 30;
extern int fiftyMoveStart;

// Counts the keys of the game history before pos for the repetition test. The
// root does it; a search started below the root must call it first.
void countHistoryKeys(const Position& pos);

// Quiescence of a position whose static score (evaluate with this depth) is
// already known.
int quiesceFrom(Position& pos, int depth, int alpha, int beta, int stand);

// Reports an inconsistency found while a move was made or taken back: the
// message with its letter and depth, the position in both views, the move, the FEN.
void traceSearchError(char letter, int depth, const Position& pos, Move move);

// line = move followed by rest, cut at the line's capacity.
inline void extendLine(PvLine& line, Move move, const PvLine& rest) {
    int count = rest.count + 1;
    if (count > PV_CAPACITY) count = PV_CAPACITY;
    line.moves[0] = move;
    for (int i = 1; i < count; ++i) line.moves[i] = rest.moves[i - 1];
    line.count = count;
}

// Full-width nodes this far below the root only evaluate: the deepest line, with
// its quiescence tail, then still fits the game history, and the stack holds.
constexpr int MAX_FULL_WIDTH_PLY = MAX_SEARCH_PLY - 64;

constexpr int INFINITE_SCORE = 2147483647;
constexpr int KILLER_SLOTS = 100;
