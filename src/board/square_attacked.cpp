// Whether a square is attacked, looked up from the square itself: what the
// position check and divide ask of a king, without the attack maps.
#include "board/position.h"

bool squareAttacked(const Position& pos, int sq, bool byWhite) {
    const Bitboard knights = byWhite ? pos.wKnight : pos.bKnight;
    const Bitboard king = byWhite ? pos.wKing : pos.bKing;
    const Bitboard straight = byWhite ? pos.wRook | pos.wQueen : pos.bRook | pos.bQueen;
    const Bitboard diagonal = byWhite ? pos.wBishop | pos.wQueen : pos.bBishop | pos.bQueen;
    if (knightAttacks[sq] & knights) return true;
    if (kingAttacks[sq] & king) return true;
    if ((rankLookup(pos, sq) | fileLookup(pos, sq)) & straight) return true;
    if ((diagLookupA1H8(pos, sq) | diagLookupH1A8(pos, sq)) & diagonal) return true;
    // A white pawn on p takes on p + 7 (towards the h-file) and p + 9 (towards
    // the a-file), a black one on p - 9 and p - 7.
    const int file = fileOf(sq);
    if (byWhite) {
        if (file != 0 && sq - 9 >= 0 && (pos.wPawn & squareMask[sq - 9])) return true;
        if (file != 7 && sq - 7 >= 0 && (pos.wPawn & squareMask[sq - 7])) return true;
    } else {
        if (file != 0 && sq + 7 <= 63 && (pos.bPawn & squareMask[sq + 7])) return true;
        if (file != 7 && sq + 9 <= 63 && (pos.bPawn & squareMask[sq + 9])) return true;
    }
    return false;
}
