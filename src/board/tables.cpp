// The precomputed attack and mask tables, filled once at start-up.
#include <cstdlib>

#include "board/position.h"

// Fills the lookup tables that turn a square, or a square plus the occupancy of one line, into a
// bitboard. Square s is bit 63 - s, so square 0 is the top bit and higher squares sit lower. The
// sliding tables come from one walk, lineAttacks, which works on positions along a line; the
// builders then map those positions back to squares. Until initTables has run, the arrays it fills
// hold zeros, and its builders must keep their order because later ones read what earlier ones
// stored.
Bitboard squareMask[64];
// The three rotated masks give a square's bit in an arrangement where its file or diagonal
// occupies adjacent bits, so that one shift yields a table index.
Bitboard squareMaskL90[64];
Bitboard squareMaskA1H8[64];
Bitboard squareMaskH1A8[64];
int rankShift[64];
int fileShift[64];

// Right shift that brings a square's diagonal into the low bits of the rotated
// occupancy; rows are ranks 1..8, columns file index 0 (h) .. 7 (a).
// clang-format off
const int diagShiftA1H8[64] = {
    63, 61, 58, 54, 49, 43, 36, 28,
    61, 58, 54, 49, 43, 36, 28, 21,
    58, 54, 49, 43, 36, 28, 21, 15,
    54, 49, 43, 36, 28, 21, 15, 10,
    49, 43, 36, 28, 21, 15, 10,  6,
    43, 36, 28, 21, 15, 10,  6,  3,
    36, 28, 21, 15, 10,  6,  3,  1,
    28, 21, 15, 10,  6,  3,  1,  0,
};
// Each entry equals diagStart[7 + rank - file], the base squareMaskH1A8 is built on; the two must
// change together.
const int diagShiftH1A8[64] = {
    28, 36, 43, 49, 54, 58, 61, 63,
    21, 28, 36, 43, 49, 54, 58, 61,
    15, 21, 28, 36, 43, 49, 54, 58,
    10, 15, 21, 28, 36, 43, 49, 54,
     6, 10, 15, 21, 28, 36, 43, 49,
     3,  6, 10, 15, 21, 28, 36, 43,
     1,  3,  6, 10, 15, 21, 28, 36,
     0,  1,  3,  6, 10, 15, 21, 28,
};
// clang-format on

Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard bishopRays[4][64];
Bitboard attackerLines[64];
Bitboard rankAttacks[64][256];
Bitboard fileAttacks[64][256];
Bitboard diagAttacksA1H8[64][256];
Bitboard diagAttacksH1A8[64][256];
// Step that leads from the first square towards the second, 0 when they are equal or share no
// rank, file or diagonal. Swapping the squares flips the sign.
int direction[64][64];
Bitboard between[64][64];
uint8_t lastBit16[65536];
Bitboard fileMask[8];
Bitboard ranksAbove[8];
Bitboard ranksBelow[8];
// Shifted by one index against sumDiagMask: entry i is the complement of mask i - 1, not of mask
// i.
Bitboard sumDiagMaskInverse[15];
Bitboard diffDiagMaskInverse[15];
Bitboard whiteFreePathStops[64];
Bitboard blackFreePathStops[64];

// Pawn-structure masks by rank index + file index and rank index - file index + 7.
const Bitboard sumDiagMask[15] = {
    0x8000000000000000ULL, 0xC080000000000000ULL, 0xE0C0800000000000ULL, 0xF0E0C08000000000ULL,
    0xF8F0E0C080000000ULL, 0xFCF8F0E0C0800000ULL, 0xFEFCF8F0E0C08000ULL, 0xFFFEFCF8F0E0C080ULL,
    0xFEFDFAF4E8D0A040ULL, 0xFEFCF9F2E4C89020ULL, 0xFEFCF8F1E2C48810ULL, 0xFEFCF8F0E1C28408ULL,
    0xFEFCF8F0E0C18204ULL, 0xFEFCF8F0E0C08102ULL, 0xFEFCF8F0E0C08001ULL,
};
const Bitboard diffDiagMask[15] = {
    0x0100000000000000ULL, 0x8201000000000000ULL, 0xC482010000000000ULL, 0xE8C4820100000000ULL,
    0xF0E8C48201000000ULL, 0xF8F0E8C482010000ULL, 0xFCF8F0E8C4820100ULL, 0xFEFCF8F0E8C48201ULL,
    0xFEFCF8F0F0C88402ULL, 0xFEFCF8F0E0D08804ULL, 0xFEFCF8F0E0E09008ULL, 0xFEFCF8F0E0C0A010ULL,
    0xFEFCF8F0E0C0C020ULL, 0xFEFCF8F0E0C08040ULL, 0xFEFCF8F0E0C08080ULL,
};

namespace {

// Start bit and length of each diagonal in the rotated arrangements.
constexpr int diagStart[15] = {63, 61, 58, 54, 49, 43, 36, 28, 21, 15, 10, 6, 3, 1, 0};
// Diagonals grow from 1 square at d = 0 to 8 at d = 7 and shrink back to 1 at d = 14.
int diagLength(int d) {
    return d + 1 < 15 - d ? d + 1 : 15 - d;
}

// The walk that defines every sliding table: from position `spot` on a line
// of `length` squares with occupancy `occ` (bit k = position k), the positions
// a slider reaches in both directions, the first occupied one included.
unsigned lineAttacks(int spot, int length, unsigned occ) {
    unsigned reached = 0;
    for (int k = spot + 1; k < length; ++k) {
        reached |= 1u << k;
        if (occ & (1u << k)) break;
    }
    for (int k = spot - 1; k >= 0; --k) {
        reached |= 1u << k;
        if (occ & (1u << k)) break;
    }
    return reached;
}

// Square at position p of diagonal d in the A1H8 arrangement (d = rank + file).
int squareOnA1H8(int d, int p) {
    int r = d <= 7 ? p : d - 7 + p;
    int f = d - r;
    return 8 * r + f;
}

// Square at position p of diagonal d in the H1A8 arrangement (d = 7 + rank - file).
int squareOnH1A8(int d, int p) {
    int r = d <= 7 ? d - p : 7 - p;
    int f = r + 7 - d;
    return 8 * r + f;
}

void buildSquareTables() {
    for (int s = 0; s < 64; ++s) {
        squareMask[s] = s == 0 ? 1ULL << 63 : squareMask[s - 1] >> 1;
        rankShift[s] = 56 - 8 * rankOf(s);
        fileShift[s] = 56 - 8 * fileOf(s);
    }
}

void buildLeaperTables() {
    static const int knightSteps[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
    static const int kingSteps[8] = {-9, -8, -7, -1, 1, 7, 8, 9};
    for (int s = 0; s < 64; ++s) {
        knightAttacks[s] = 0;
        for (int step : knightSteps) {
            int t = s + step;
            if (t < 0 || t > 63) continue;
            // A step over the board's edge still lands on a valid number: 7 + 10 = 17 goes from
            // file 7 to file 1. The rank and file distances (2 and 6 here) reject it.
            int dr = abs(rankOf(t) - rankOf(s)), df = abs(fileOf(t) - fileOf(s));
            if ((dr == 1 && df == 2) || (dr == 2 && df == 1)) knightAttacks[s] |= squareMask[t];
        }
    }
    for (int s = 0; s < 64; ++s) {
        kingAttacks[s] = 0;
        for (int step : kingSteps) {
            int t = s + step;
            if (t < 0 || t > 63) continue;
            if (abs(rankOf(t) - rankOf(s)) <= 1 && abs(fileOf(t) - fileOf(s)) <= 1)
                kingAttacks[s] |= squareMask[t];
        }
    }
}

void buildBishopRays() {
    static const int steps[4] = {-9, -7, 7, 9};
    for (int d = 0; d < 4; ++d) {
        for (int s = 0; s < 64; ++s) {
            bishopRays[d][s] = 0;
            for (int k = 1; k <= 7; ++k) {
                int t = s + k * steps[d];
                if (t < 0 || t > 63) continue;
                // Once a ray wraps round the edge, its rank and file distances add up to 7 or 9.
                // An odd sum cannot have equal halves, so no wrapped square passes.
                if (abs(rankOf(t) - rankOf(s)) != abs(fileOf(t) - fileOf(s))) continue;
                bishopRays[d][s] |= squareMask[t];
            }
        }
    }
}

void buildSlidingTables() {
    for (int s = 0; s < 64; ++s) {
        int r = rankOf(s), f = fileOf(s);
        int dA = r + f, dH = 7 + r - f;
        int spotA = r < 7 - f ? r : 7 - f;
        int spotH = 7 - (r > f ? r : f);
        squareMaskL90[s] = 1ULL << (56 - 8 * f + r);
        // Square 27 (rank 3, file 3) lies on diagonal 6, which starts at bit 36; its spot is 3, so
        // it gets bit 39.
        squareMaskA1H8[s] = 1ULL << (diagStart[dA] + spotA);
        squareMaskH1A8[s] = 1ULL << (diagStart[dH] + spotH);
        // All 256 indexes are filled even for short diagonals. Index bits beyond the diagonal's
        // length belong to its neighbours, and lineAttacks stops before them, so they do not
        // change the entry.
        for (unsigned occ = 0; occ < 256; ++occ) {
            // Rank: bit k of the index is the square of file index 7 - k.
            unsigned rank = lineAttacks(7 - f, 8, occ);
            rankAttacks[s][occ] = Bitboard(rank) << rankShift[s];
            // File: bit k is rank k of the square's file.
            Bitboard file = 0;
            unsigned onFile = lineAttacks(r, 8, occ);
            for (int k = 0; k < 8; ++k)
                if (onFile & (1u << k)) file |= squareMask[8 * k + f];
            fileAttacks[s][occ] = file;
            Bitboard diagA = 0;
            unsigned onA = lineAttacks(spotA, diagLength(dA), occ);
            for (int k = 0; k < 8; ++k)
                if (onA & (1u << k)) diagA |= squareMask[squareOnA1H8(dA, k)];
            diagAttacksA1H8[s][occ] = diagA;
            Bitboard diagH = 0;
            unsigned onH = lineAttacks(spotH, diagLength(dH), occ);
            for (int k = 0; k < 8; ++k)
                if (onH & (1u << k)) diagH |= squareMask[squareOnH1A8(dH, k)];
            diagAttacksH1A8[s][occ] = diagH;
        }
    }
}

void buildLineTables() {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            direction[a][b] = 0;
            if (a == b) continue;
            int dr = rankOf(b) - rankOf(a), df = fileOf(b) - fileOf(a);
            int step = 0;
            if (dr == 0)
                step = df > 0 ? 1 : -1;
            else if (df == 0)
                step = dr > 0 ? 8 : -8;
            else if (dr == df)
                step = dr > 0 ? 9 : -9;
            else if (dr == -df)
                step = dr > 0 ? 7 : -7;
            direction[a][b] = step;
        }
    }
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            // Both ends are left out: from 0 to 27 the step is 9 and the set is 9 and 18. Adjacent
            // squares and unaligned pairs both give an empty set; only direction tells them apart.
            between[a][b] = 0;
            int t = direction[a][b];
            if (t == 0) continue;
            for (int k = 1; k <= 8; ++k) {
                int c = a + k * t;
                if (c < 0 || c > 63 || c == b) break;
                if (direction[c][b] != direction[a][c]) break;
                between[a][b] |= squareMask[c];
            }
        }
    }
}

void buildMaskTables() {
    lastBit16[0] = 16;
    for (unsigned v = 1; v < 65536; ++v) {
        int low = 0;
        while (!(v & (1u << low))) ++low;
        // Counts from the top bit, in square order: v = 6 has its lowest set bit at 1 and gives
        // 14. Zero gives 16, which no other value does.
        lastBit16[v] = uint8_t(15 - low);
    }
    for (int f = 0; f < 8; ++f) fileMask[f] = 0x8080808080808080ULL >> f;
    for (int r = 0; r < 8; ++r) {
        // The outer ranks are handled apart because shifting a 64-bit value by 64 is undefined.
        ranksAbove[r] = r == 7 ? 0 : ~0ULL >> (8 * (r + 1));
        ranksBelow[r] = r == 0 ? 0 : ~0ULL << (64 - 8 * r);
    }
    // Every square from which a piece could attack s on an empty board, plus s itself through the
    // file and rank masks. Needs bishopRays and knightAttacks already filled.
    for (int s = 0; s < 64; ++s)
        attackerLines[s] = bishopRays[0][s] | bishopRays[1][s] | bishopRays[2][s] |
                           bishopRays[3][s] | fileMask[fileOf(s)] |
                           (Bitboard(0xFF) << (56 - 8 * rankOf(s))) | knightAttacks[s];
    sumDiagMaskInverse[0] = sumDiagMask[14];
    diffDiagMaskInverse[0] = diffDiagMask[14];
    for (int i = 1; i < 15; ++i) {
        sumDiagMaskInverse[i] = ~sumDiagMask[i - 1];
        diffDiagMaskInverse[i] = ~diffDiagMask[i - 1];
    }
    for (int s = 0; s < 64; ++s) {
        const int r = rankOf(s), f = fileOf(s);
        // Both indexes stay within 0..14; square 27 uses sum 6 and difference 7.
        whiteFreePathStops[s] = sumDiagMaskInverse[r + f] & diffDiagMaskInverse[r - f + 7];
        blackFreePathStops[s] = sumDiagMask[r + f] & diffDiagMask[r - f + 7];
    }
}

}  // namespace

void generateHashKeys();  // hashkeys.cpp

void initTables() {
    // The keys come from the generator's first draws: build everything once only.
    static bool built = false;
    if (built) return;
    built = true;
    // Comes first because the leaper, ray, sliding and line builders all read squareMask.
    buildSquareTables();
    generateHashKeys();
    buildLeaperTables();
    buildBishopRays();
    buildSlidingTables();
    buildLineTables();
    buildMaskTables();
}
