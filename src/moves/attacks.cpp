// Attack maps: the squares each piece attacks and the union for each side,
// rebuilt from scratch for every position that is generated.
#include <array>
#include <cstddef>

#include "moves/moves.h"
#include "moves/moves_internal.h"

// A 32-bit target clears the whole map before the entries are assigned, with
// 32 aligned 16-byte stores and no branch: walking the squares written last
// time costs more there, two 32-bit stores an entry and a loop for each half
// of the set whose end is hard to foresee.
#if defined(SKARVEL_SCAN_32) && defined(__SSE2__)
#define SKARVEL_CLEAR_WHOLE_MAP 1
#endif

alignas(16) Bitboard pieceAttacks[64];
Bitboard wAttacks;
Bitboard bAttacks;

#if defined(SKARVEL_LINE_BYTES)
namespace {
// From the shifts of the board's tables (the diagonal ones are constants, so
// they are set before this runs): a rank's (a file's) bits are byte
// 7 - rank (7 - file) of a little-endian bitboard.
std::array<LineSpot, 64> spotsOfSquares() {
    std::array<LineSpot, 64> spots{};
    for (int s = 0; s < 64; ++s) {
        spots[s].rank = uint8_t(offsetof(LineOccupancies, plain) + 7 - rankOf(s));
        spots[s].file = uint8_t(offsetof(LineOccupancies, l90) + 7 - fileOf(s));
        spots[s].a1h8 = uint8_t(offsetof(LineOccupancies, a1h8) + diagShiftA1H8[s] / 8);
        spots[s].a1h8Bit = uint8_t(diagShiftA1H8[s] % 8);
        spots[s].h1a8 = uint8_t(offsetof(LineOccupancies, h1a8) + diagShiftH1A8[s] / 8);
        spots[s].h1a8Bit = uint8_t(diagShiftH1A8[s] % 8);
    }
    return spots;
}
}  // namespace
const std::array<LineSpot, 64> lineSpots = spotsOfSquares();
#endif

namespace {

#if !defined(SKARVEL_CLEAR_WHOLE_MAP)
// Squares whose entry may be non-zero since the last call: every entry
// outside this set is 0.
Bitboard written = 0;
#endif

// Leaper or slider attacks of every piece of one bitboard; returns their union.
template <typename Attacks>
inline Bitboard spread(Bitboard pieces, Attacks attacks) {
    Bitboard all = 0;
    forEachSquare(pieces, [&](int s) {
        const Bitboard a = attacks(s);
        pieceAttacks[s] = a;
        all |= a;
    });
    return all;
}

// The squares `shift` squares on from those of a set (a square s becomes s + shift).
inline Bitboard shifted(Bitboard set, int shift) {
    return shift > 0 ? set >> shift : set << -shift;
}

// Pawn attacks land in the pawn's entry, which is assigned whole (no entry is
// read back): a pawn on f attacks f + shift1 when that square is in targets1
// and f + shift2 when it is in targets2. Returns the pawns credited.
inline Bitboard creditPawns(Bitboard targets1, int shift1, Bitboard targets2, int shift2) {
    const Bitboard pawns = shifted(targets1, -shift1) | shifted(targets2, -shift2);
    forEachSquare(pawns, [=](int f) {
        pieceAttacks[f] = (shifted(squareMask[f], shift1) & targets1) |
                          (shifted(squareMask[f], shift2) & targets2);
    });
    return pawns;
}

}  // namespace

void computeAttacks(const Position& pos) {
#if defined(SKARVEL_CLEAR_WHOLE_MAP)
    // The compiler would make a plain loop a string store, slow to start;
    // unrolled, it stays 32 stores.
#pragma GCC unroll 32
    for (int s = 0; s < 64; s += 2)
        _mm_store_si128(reinterpret_cast<__m128i*>(&pieceAttacks[s]), _mm_setzero_si128());
#else
    // Entries of pieces other than pawns are assigned below; everything else
    // that was written last time is cleared, so that empty squares and pawns
    // start from 0 as if the whole map had been cleared.
    const Bitboard assigned = pos.wKnight | pos.wKing | pos.wBishop | pos.wRook | pos.wQueen |
                              pos.bKnight | pos.bKing | pos.bBishop | pos.bRook | pos.bQueen;
    forEachSquare(written & ~assigned, [](int s) { pieceAttacks[s] = 0; });
#endif
    const Bitboard occ = pos.wPieces | pos.bPieces;
    const LineOccupancies lines = lineOccupancies(pos);

    auto knight = [](int s) { return knightAttacks[s]; };
    auto king = [](int s) { return kingAttacks[s]; };
    auto bishop = [&](int s) { return bishopLookup(s, lines); };
    auto rook = [&](int s) { return rookLookup(s, lines); };
    auto queen = [&](int s) { return rookLookup(s, lines) | bishopLookup(s, lines); };

    Bitboard white = spread(pos.wKnight, knight) | spread(pos.wKing, king) |
                     spread(pos.wBishop, bishop) | spread(pos.wRook, rook) |
                     spread(pos.wQueen, queen);
    Bitboard black = spread(pos.bKnight, knight) | spread(pos.bKing, king) |
                     spread(pos.bBishop, bishop) | spread(pos.bRook, rook) |
                     spread(pos.bQueen, queen);

    // A pawn attacks a diagonal square only when something stands there, or
    // when it is the square a double-stepping pawn has just passed over.
    Bitboard whiteEp = 0, blackEp = 0;
    if (pos.castleStat & 128) {
        const int file = (pos.castleStat >> 4) & 7;
        whiteEp = squareMask[40 + file];
        blackEp = squareMask[16 + file];
    }
    const Bitboard whiteTargets = occ | whiteEp, blackTargets = occ | blackEp;
    const Bitboard up9 = ((pos.wPawn & ~A_FILE) >> 9) & whiteTargets;
    const Bitboard up7 = ((pos.wPawn & ~H_FILE) >> 7) & whiteTargets;
    const Bitboard down7 = ((pos.bPawn & ~A_FILE) << 7) & blackTargets;
    const Bitboard down9 = ((pos.bPawn & ~H_FILE) << 9) & blackTargets;
#if defined(SKARVEL_CLEAR_WHOLE_MAP)
    creditPawns(up9, 9, up7, 7);
    creditPawns(down7, -7, down9, -9);
#else
    written = assigned | creditPawns(up9, 9, up7, 7) | creditPawns(down7, -7, down9, -9);
#endif

    wAttacks = white | up9 | up7;
    bAttacks = black | down7 | down9;
}
