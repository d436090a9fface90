// The move machinery's own helpers, shared by its source files: sliding
// look-ups on given occupancies, the key of a castling and en-passant status,
// and the back-rank squares of castling.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "moves/moves.h"

// Bitboard of one square, usable in constant expressions.
constexpr Bitboard bitOf(int sq) {
    return Bitboard(1) << (63 - sq);
}

inline Bitboard rookLookup(int s, Bitboard occ, Bitboard occL90) {
    return rankAttacks[s][lineByte(occ, rankShift, s)] |
           fileAttacks[s][lineByte(occL90, fileShift, s)];
}
inline Bitboard bishopLookup(int s, Bitboard occA1H8, Bitboard occH1A8) {
    return diagAttacksA1H8[s][(occA1H8 >> diagShiftA1H8[s]) & 255] |
           diagAttacksH1A8[s][(occH1A8 >> diagShiftH1A8[s]) & 255];
}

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
