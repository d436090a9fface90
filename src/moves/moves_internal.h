// The move machinery's own helpers, shared by its source files: sliding
// look-ups on given occupancies, the key of a castling and en-passant status,
// and the back-rank squares of castling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/position.h"
#include "moves/moves.h"

// Bitboard of one square, usable in constant expressions.
constexpr Bitboard bitOf(int sq) {
    return Bitboard(1) << (63 - sq);
}

// Sliding look-ups read the four arrangements of an occupancy from one
// record. A 32-bit target reads a rank's or file's byte, and the two bytes
// that hold a diagonal's bits, straight from the record's memory instead of
// shifting a 64-bit value by a variable amount (two shifts and a choice of
// half there). A diagonal's bits past the end of its line are never looked
// at, so the second byte of the last diagonal may come from the spare byte.
struct LineOccupancies {
    Bitboard plain, l90, a1h8, h1a8;
    uint8_t spare;
};
inline LineOccupancies lineOccupancies(Bitboard occ, Bitboard l90, Bitboard a1h8, Bitboard h1a8) {
    return {occ, l90, a1h8, h1a8, 0};
}
// The occupancies of a position. A 32-bit target copies them through SSE2
// registers with 128-bit loads of neighbouring fields (the two colours, the
// two diagonal arrangements, the rotated one and what follows it). GCC would
// otherwise store a union made in a register as two halves and read it back
// whole, a load the processor cannot take from the two stores (it waits for
// them to reach the cache).
inline LineOccupancies lineOccupancies(const Position& p) {
#if defined(SKARVEL_SCAN_32) && defined(__SSE2__)
    auto load = [&p](size_t field) {
        return _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(&p) + field));
    };
    LineOccupancies o;
    const __m128i colours = load(offsetof(Position, wPieces));  // bPieces follows
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&o.plain),
                     _mm_or_si128(colours, _mm_srli_si128(colours, 8)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&o.l90), load(offsetof(Position, occupiedL90)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&o.a1h8),  // h1a8 follows, in both records
                     load(offsetof(Position, occupiedA1H8)));
    o.spare = 0;
    return o;
#else
    return lineOccupancies(p.wPieces | p.bPieces, p.occupiedL90, p.occupiedA1H8, p.occupiedH1A8);
#endif
}

#if defined(SKARVEL_SCAN_32) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define SKARVEL_LINE_BYTES 1
// Where the look-ups of a square read a LineOccupancies record: the byte
// offsets of its rank's and file's bytes, and of the two bytes holding each
// diagonal with the bit the diagonal starts at in them.
struct LineSpot {
    uint8_t rank, file, a1h8, a1h8Bit, h1a8, h1a8Bit, unused[2];
};
extern const std::array<LineSpot, 64> lineSpots;

inline unsigned occupancyByte(const LineOccupancies& o, unsigned at) {
    return reinterpret_cast<const unsigned char*>(&o)[at];
}
inline unsigned occupancyWindow(const LineOccupancies& o, unsigned at, unsigned bit) {
    uint16_t two;
    std::memcpy(&two, reinterpret_cast<const unsigned char*>(&o) + at, 2);
    return (unsigned(two) >> bit) & 255;
}
inline Bitboard rookLookup(int s, const LineOccupancies& o) {
    const LineSpot& spot = lineSpots[s];
    return rankAttacks[s][occupancyByte(o, spot.rank)] |
           fileAttacks[s][occupancyByte(o, spot.file)];
}
inline Bitboard bishopLookup(int s, const LineOccupancies& o) {
    const LineSpot& spot = lineSpots[s];
    return diagAttacksA1H8[s][occupancyWindow(o, spot.a1h8, spot.a1h8Bit)] |
           diagAttacksH1A8[s][occupancyWindow(o, spot.h1a8, spot.h1a8Bit)];
}
#else
inline Bitboard rookLookup(int s, const LineOccupancies& o) {
    return rankAttacks[s][lineByte(o.plain, rankShift, s)] |
           fileAttacks[s][lineByte(o.l90, fileShift, s)];
}
inline Bitboard bishopLookup(int s, const LineOccupancies& o) {
    return diagAttacksA1H8[s][(o.a1h8 >> diagShiftA1H8[s]) & 255] |
           diagAttacksH1A8[s][(o.h1a8 >> diagShiftH1A8[s]) & 255];
}
#endif

// Fills each square's lines of either kind for the pin search, from the board's
// direction table (initMoveTables).
void initLineKinds();

// The part of the hash key that the castling rights and the en-passant file
// contribute for a castleStat value.
inline uint64_t statusKeyOf(uint32_t castleStat) {
    const uint64_t epPresent = 0 - uint64_t((castleStat >> 7) & 1);
    return castleKey[castleStat & 15] ^ (epKey[(castleStat >> 4) & 7] & epPresent);
}

// Back-rank squares that castling works with.
constexpr int SQ_H1 = 0, SQ_G1 = 1, SQ_F1 = 2, SQ_E1 = 3, SQ_D1 = 4, SQ_C1 = 5, SQ_B1 = 6,
              SQ_A1 = 7;
constexpr int SQ_H8 = 56, SQ_G8 = 57, SQ_F8 = 58, SQ_E8 = 59, SQ_D8 = 60, SQ_C8 = 61, SQ_B8 = 62,
              SQ_A8 = 63;
