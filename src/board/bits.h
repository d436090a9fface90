// Bit operations on sets of squares: counting, the highest and lowest square
// of a set and the walks over a set's squares, with the per-byte count of an
// SSE2 register on the 32-bit target. Pure arithmetic on the bitboard, apart
// from two tables of single bits.
#pragma once

#include <cstdint>

#include "game/game.h"

// Two tables the scans read, filled by initTables (board/tables.cpp): the set
// of each square alone, and the lowest set bit's place counted from the top
// of each 16-bit value (16 for 0), the portable scan's table.
extern Bitboard squareMask[64];
extern uint8_t lastBit16[65536];

// Each has one definition for every build: the processor's instruction where
// the compiler offers one for the target, a portable route otherwise. A 32-bit
// target has no 64-bit scan or count, so there the two halves are looked at
// one after the other (the library's 64-bit routines are calls).
#if defined(__GNUC__) && UINTPTR_MAX > 0xFFFFFFFFu
#define SKARVEL_SCAN_64 1
#elif defined(__GNUC__)
#define SKARVEL_SCAN_32 1
#endif

#if defined(SKARVEL_SCAN_32) && defined(__SSE2__)
#include <emmintrin.h>
// The number of set bits of each byte of a register: a 32-bit target counts
// two sets at once this way, then sums the bytes with psadbw.
inline __m128i byteCounts(__m128i v) {
    const __m128i m1 = _mm_set1_epi8(0x55), m2 = _mm_set1_epi8(0x33), m4 = _mm_set1_epi8(0x0F);
    v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi64(v, 1), m1));
    v = _mm_add_epi8(_mm_and_si128(v, m2), _mm_and_si128(_mm_srli_epi64(v, 2), m2));
    return _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi64(v, 4)), m4);
}
#endif

// Number of set bits. Without a population-count instruction in the target
// (the portable release builds), the parallel bit sum beats the library call;
// on a 32-bit target it runs on the two halves in 32-bit arithmetic.
inline int bitCount(Bitboard x) {
#if defined(__POPCNT__)
    return __builtin_popcountll(x);
#elif defined(SKARVEL_SCAN_32)
    // Counts per nibble (at most 4) of each half; the halves' nibbles are
    // added (at most 8) before the bytes are summed once.
    auto nibbles = [](uint32_t v) {
        v = v - ((v >> 1) & 0x55555555u);
        return (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    };
    uint32_t v = nibbles(uint32_t(x)) + nibbles(uint32_t(x >> 32));
    v = (v & 0x0F0F0F0Fu) + ((v >> 4) & 0x0F0F0F0Fu);
    return int((v * 0x01010101u) >> 24);
#else
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((x * 0x0101010101010101ULL) >> 56);
#endif
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
// A portable build may still count with the processor's instruction where it
// has one: a function built for it (the popcnt target) calls this, and runs
// only where processorCounts says so.
#define SKARVEL_POPCNT_AT_RUN_TIME 1
__attribute__((always_inline)) inline int processorBitCount(Bitboard x) {
    return __builtin_popcountll(x);
}
// Whether this processor has the population-count instruction (callable
// before main: it sets up what it asks first).
inline bool processorCounts() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
}
#endif

// Highest-numbered square of a non-empty set (the square of its lowest set bit).
// A 32-bit target flips the bit's number as forEachSquare does.
inline int highestSquare(Bitboard x) {
#if defined(SKARVEL_SCAN_64)
    return 63 - __builtin_ctzll(x);
#elif defined(SKARVEL_SCAN_32)
    const uint32_t low = uint32_t(x);
    return low ? __builtin_ctz(low) ^ 63 : __builtin_ctz(uint32_t(x >> 32)) ^ 31;
#else
    if (x & 0xFFFF) return 48 + lastBit16[x & 0xFFFF];
    if ((x >> 16) & 0xFFFF) return 32 + lastBit16[(x >> 16) & 0xFFFF];
    if ((x >> 32) & 0xFFFF) return 16 + lastBit16[(x >> 32) & 0xFFFF];
    return lastBit16[x >> 48];
#endif
}

// Calls visit(s) for every square s of a set, highest square first (the
// order of highestSquare and clearing the lowest bit). A 32-bit target walks
// the two halves one after the other in 32-bit arithmetic: no 64-bit
// subtraction to clear a bit and no test of which half holds the next one.
// There the square is the bit's number flipped (63 - b and 31 - b are b ^ 63
// and b ^ 31 for the bits of a half), which needs no register for the 63.
template <typename Visit>
inline void forEachSquare(Bitboard set, Visit visit) {
#if defined(SKARVEL_SCAN_32)
    for (uint32_t low = uint32_t(set); low; low &= low - 1) visit(__builtin_ctz(low) ^ 63);
    for (uint32_t high = uint32_t(set >> 32); high; high &= high - 1)
        visit(__builtin_ctz(high) ^ 31);
#else
    for (; set; set &= set - 1) visit(highestSquare(set));
#endif
}

// Lowest-numbered square of a non-empty set (the square of its highest set
// bit), so that walking a set with it visits squares from h1 upwards.
inline int lowestSquare(Bitboard x) {
#if defined(SKARVEL_SCAN_64)
    return __builtin_clzll(x);
#elif defined(SKARVEL_SCAN_32)
    const uint32_t high = uint32_t(x >> 32);
    return high ? __builtin_clz(high) : 32 + __builtin_clz(uint32_t(x));
#else
    int s = 0;
    while (!(x & (Bitboard(1) << (63 - s)))) ++s;
    return s;
#endif
}

// Calls visit(s) for every square s of a set, lowest square first (from h1
// up, the order of lowestSquare). A 32-bit target walks the two halves one
// after the other in 32-bit arithmetic, as forEachSquare does: the highest
// bit of a half is its lowest square, and its number flipped names it.
template <typename Visit>
inline void forEachSquareUp(Bitboard set, Visit visit) {
#if defined(SKARVEL_SCAN_32)
    for (uint32_t high = uint32_t(set >> 32); high;) {
        const int b = __builtin_clz(high) ^ 31;
        high ^= 1u << b;
        visit(b ^ 31);
    }
    for (uint32_t low = uint32_t(set); low;) {
        const int b = __builtin_clz(low) ^ 31;
        low ^= 1u << b;
        visit(b ^ 63);
    }
#else
    while (set) {
        const int s = lowestSquare(set);
        set ^= squareMask[s];
        visit(s);
    }
#endif
}
