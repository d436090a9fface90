// Attack maps: the squares each piece attacks and the union for each side,
// rebuilt from scratch for every position that is generated.
#include "moves/moves.h"
#include "moves/moves_internal.h"

Bitboard pieceAttacks[64];
Bitboard wAttacks;
Bitboard bAttacks;

namespace {

// Squares whose entry may be non-zero since the last call: every entry
// outside this set is 0.
Bitboard written = 0;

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

// Pawn attacks land in the pawn's entry: each target t of a pawn on t - shift.
inline void creditPawns(Bitboard targets, int shift) {
    forEachSquare(targets, [=](int t) { pieceAttacks[t - shift] |= squareMask[t]; });
}

}  // namespace

void computeAttacks(const Position& pos) {
    // Entries of pieces other than pawns are assigned below; everything else
    // that was written last time is cleared, so that empty squares and pawns
    // start from 0 as if the whole map had been cleared.
    const Bitboard assigned = pos.wKnight | pos.wKing | pos.wBishop | pos.wRook | pos.wQueen |
                              pos.bKnight | pos.bKing | pos.bBishop | pos.bRook | pos.bQueen;
    forEachSquare(written & ~assigned, [](int s) { pieceAttacks[s] = 0; });
    const Bitboard occ = pos.wPieces | pos.bPieces;
    const Bitboard l90 = pos.occupiedL90, a1h8 = pos.occupiedA1H8, h1a8 = pos.occupiedH1A8;

    auto knight = [](int s) { return knightAttacks[s]; };
    auto king = [](int s) { return kingAttacks[s]; };
    auto bishop = [=](int s) { return bishopLookup(s, a1h8, h1a8); };
    auto rook = [=](int s) { return rookLookup(s, occ, l90); };
    auto queen = [=](int s) { return rookLookup(s, occ, l90) | bishopLookup(s, a1h8, h1a8); };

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
    creditPawns(up9, 9);
    creditPawns(up7, 7);
    creditPawns(down7, -7);
    creditPawns(down9, -9);
    written = assigned | (up9 << 9) | (up7 << 7) | (down7 >> 7) | (down9 >> 9);

    wAttacks = white | up9 | up7;
    bAttacks = black | down7 | down9;
}
