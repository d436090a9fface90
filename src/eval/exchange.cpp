// Static exchange evaluation: both sides take turns capturing on the target
// square with their least valuable direct attacker, and either may stop when
// going on would lose.
#include <cstdio>
#include <cstring>

#include "eval/eval.h"
#include "moves/moves.h"

namespace {

// Exchange values by piece kind (code & 7): a bishop counts as a knight here,
// and the king so much that taking it back is never worth it for the opponent.
constexpr int exchangeValue[8] = {0, 100, 300, 5000, 0, 300, 500, 900};

constexpr int SLOTS = 24;        // even slots: the capturing side, odd slots: the other
constexpr int PER_SIDE = 12;     // attackers taken per side
constexpr int NO_VALUE = 20000;  // value of an empty slot; also lifts the capturer first

// Whether the sets of a table hold one square. A 32-bit target reads only
// the half of each set that holds the square's bit.
class HoldsSquare {
#if defined(SKARVEL_SCAN_32)
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the high half is the second word");
    const unsigned char* half;  // the half of entry 0 that holds the bit
    uint32_t bit;

   public:
    HoldsSquare(const Bitboard (&sets)[64], int s)
        : half(reinterpret_cast<const unsigned char*>(sets) + (s < 32 ? 4 : 0)),
          bit(0x80000000u >> (s & 31)) {}
    bool operator()(int j) const {
        uint32_t word;
        std::memcpy(&word, half + 8 * j, 4);
        return (word & bit) != 0;
    }
#else
    const Bitboard* sets;
    Bitboard bit;

   public:
    HoldsSquare(const Bitboard (&table)[64], int s) : sets(table), bit(squareMask[s]) {}
    bool operator()(int j) const {
        return (sets[j] & bit) != 0;
    }
#endif
};

}  // namespace

int staticExchange(Move move, const Position& pos) {
    const int target = moveTo(move);
    const int from = moveFrom(move);
    const int capturer = pos.mailbox[from];

    // Slot k holds the value the k-th capture puts at stake: even slots the
    // capturing side's attackers, odd slots the other's, each side's by
    // ascending value. Only the filled slots are read, and slot 0 before any
    // capturer is seen.
    int value[SLOTS];
    value[0] = NO_VALUE;

    // The direct attackers in square order. Only pieces on the target's rank,
    // file, diagonals or a knight's jump away can attack it; their attack sets
    // decide, and each is kept by a count rather than a branch, which would
    // follow no pattern.
    const HoldsSquare attacksTarget(pieceAttacks, target);
    int attacker[64];  // a square can be on the lines of 35 at most
    int found = 0;
    forEachSquareUp((pos.wPieces | pos.bPieces) & attackerLines[target], [&](int j) {
        attacker[found] = j;
        found += attacksTarget(j);
    });
    // Each put in its place among its side's as it comes. The capturing side
    // fills the even slots and its opponent the odd ones, so a Black capture
    // is the exact colour mirror of a White one.
    int next[2] = {0, 1};
    for (int i = 0; i < found; ++i) {
        const int j = attacker[i];
        // The colour bit of the piece codes tells the sides apart.
        const int code = pos.mailbox[j];
        const int side = ((code ^ capturer) >> 4) & 1;
        int slot = next[side];
        if (slot >= SLOTS) continue;  // a thirteenth attacker is left out
        next[side] += 2;
        // The capturing piece goes first on its side: its value is lowered
        // below every other's until the side is in order.
        const int v = exchangeValue[code & 7] - (j == from ? NO_VALUE : 0);
        for (; slot > side && value[slot - 2] > v; slot -= 2) value[slot] = value[slot - 2];
        value[slot] = v;
    }
    if (value[0] < 0) value[0] += NO_VALUE;

    // gain[k]: material balance for the side making the k-th capture after it.
    int gain[SLOTS];
    gain[0] = exchangeValue[pos.mailbox[target] & 7];
    int k = 1;
    while (k < SLOTS && k < next[k & 1]) {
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
