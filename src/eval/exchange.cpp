// Static exchange evaluation: both sides take turns capturing on the target
// square with their least valuable direct attacker, and either may stop when
// going on would lose.
#include <cstdio>

#include "eval/eval.h"
#include "moves/moves.h"

namespace {

// Exchange values by piece kind (code & 7): a bishop counts as a knight here,
// and the king so much that taking it back is never worth it for the opponent.
constexpr int exchangeValue[8] = {0, 100, 300, 5000, 0, 300, 500, 900};

constexpr int SLOTS = 24;        // even slots: the capturing side, odd slots: the other
constexpr int PER_SIDE = 12;     // attackers taken per side
constexpr int NO_VALUE = 20000;  // value of an empty slot; also lifts the capturer first

// Whether square s is in a set. A 32-bit target reads only the half that
// holds the square's bit.
inline bool hasSquare(Bitboard set, int s) {
#if defined(SKARVEL_SCAN_32)
    return (s < 32 ? uint32_t(set >> 32) >> (31 - s) : uint32_t(set) >> (63 - s)) & 1;
#else
    return (set & squareMask[s]) != 0;
#endif
}

// Calls visit(j) for every square j of a set, lowest square first. A 32-bit
// target walks the two halves one after the other in 32-bit arithmetic.
template <typename Visit>
inline void forEachSquareUp(Bitboard set, Visit visit) {
#if defined(SKARVEL_SCAN_32)
    for (uint32_t h = uint32_t(set >> 32); h; h ^= 0x80000000u >> __builtin_clz(h))
        visit(__builtin_clz(h));
    for (uint32_t l = uint32_t(set); l; l ^= 0x80000000u >> __builtin_clz(l))
        visit(32 + __builtin_clz(l));
#else
    while (set) {
        const int j = lowestSquare(set);
        set ^= squareMask[j];
        visit(j);
    }
#endif
}

}  // namespace

int staticExchange(Move move, const Position& pos) {
    const int target = moveTo(move);
    const int from = moveFrom(move);
    const Bitboard capturerSide = (pos.wPieces & squareMask[from]) ? pos.wPieces : pos.bPieces;

    int square[SLOTS];
    int value[SLOTS];
    for (int i = 0; i < SLOTS; ++i) {
        square[i] = -1;
        value[i] = NO_VALUE;
    }

    // Collect the direct attackers in square order. The capturing side fills the
    // even slots and its opponent the odd ones, so a Black capture is the exact
    // colour mirror of a White one.
    int next[2] = {0, 1};
    // Only pieces on the target's rank, file, diagonals or a knight's jump away
    // can attack it; their attack sets decide.
    forEachSquareUp((pos.wPieces | pos.bPieces) & attackerLines[target], [&](int j) {
        if (!hasSquare(pieceAttacks[j], target)) return;
        const int side = hasSquare(capturerSide, j) ? 0 : 1;
        int slot = next[side];
        if (slot >= SLOTS) return;  // a thirteenth attacker is left out
        next[side] += 2;
        int v = exchangeValue[pos.mailbox[j] & 7];
        if (j == from) {
            // The capturing piece goes first on its side.
            if (slot != side) {
                square[slot] = square[side];
                value[slot] = value[side];
                slot = side;
            }
            v -= NO_VALUE;
        }
        square[slot] = j;
        value[slot] = v;
    });

    // Each side's attackers by ascending value. Empty slots hold the highest
    // value and stay behind the filled ones, so only those need sorting.
    for (int side = 0; side < 2; ++side) {
        for (int i = side; i < next[side] - 2; i += 2) {
            for (int k = i + 2; k < next[side]; k += 2) {
                if (value[k] < value[i]) {
                    const int s = square[i], v = value[i];
                    square[i] = square[k];
                    value[i] = value[k];
                    square[k] = s;
                    value[k] = v;
                }
            }
        }
    }
    if (square[0] == from) value[0] += NO_VALUE;

    // gain[k]: material balance for the side making the k-th capture after it.
    int gain[SLOTS];
    gain[0] = exchangeValue[pos.mailbox[target] & 7];
    int k = 1;
    while (k < SLOTS && square[k] >= 0) {
        gain[k] = value[k - 1] - gain[k - 1];
        ++k;
    }
    if (k == SLOTS) {
        printf("ERROR! Giant swapList.\n");
        return -1;
    }
    // Either side stops capturing when going on would lose.
    for (int i = k - 1; i >= 1; --i) {
        if (-gain[i] < gain[i - 1]) gain[i - 1] = -gain[i];
    }
    return gain[0];
}

static_assert(PER_SIDE * 2 == SLOTS, "two sides of twelve attackers");
