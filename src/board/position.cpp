// Piece bitboards by code and square names.
#include "board/position.h"

// Maps piece codes to letters and bitboards, and square numbers to names. The letter string is
// indexed directly by code, so 18 gives 'n'; its digits and blanks fill codes that have no piece.
const char pieceLetters[25] = " PNK4BRQ         pnk9brq";

namespace {
// One switch serves both the const and the non-const overload.
template <typename P, typename B>
B* boardOf(P& pos, int code) {
    switch (code) {
        case W_PAWN:
            return &pos.wPawn;
        case W_KNIGHT:
            return &pos.wKnight;
        case W_KING:
            return &pos.wKing;
        case W_BISHOP:
            return &pos.wBishop;
        case W_ROOK:
            return &pos.wRook;
        case W_QUEEN:
            return &pos.wQueen;
        case B_PAWN:
            return &pos.bPawn;
        case B_KNIGHT:
            return &pos.bKnight;
        case B_KING:
            return &pos.bKing;
        case B_BISHOP:
            return &pos.bBishop;
        case B_ROOK:
            return &pos.bRook;
        case B_QUEEN:
            return &pos.bQueen;
        default:
            return nullptr;
    }
}
}  // namespace

Bitboard* pieceBoard(Position& pos, int code) {
    return boardOf<Position, Bitboard>(pos, code);
}
const Bitboard* pieceBoard(const Position& pos, int code) {
    return boardOf<const Position, const Bitboard>(pos, code);
}

// Files count from h: square 27 has file 3 and rank 3, giving "e4".
void squareName(int sq, char* out) {
    out[0] = char('h' - fileOf(sq));
    out[1] = char('1' + rankOf(sq));
}
