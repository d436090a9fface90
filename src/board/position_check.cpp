// Checks on positions that come from outside (setboard, EPD suites): the FEN
// reader takes any text, but the move machinery and the search are only
// defined on positions a game can reach.
#include "board/position.h"

namespace {

constexpr Bitboard FIRST_AND_LAST_RANK = 0xFF000000000000FFULL;  // squares 0..7, 56..63

int excess(Bitboard pieces, int allowed) {
    int n = bitCount(pieces);
    return n > allowed ? n - allowed : 0;
}

// Whether the pieces of one colour could stand on the board in a game: at most
// eight pawns, and no more extra queens, rooks, bishops and knights than pawns
// are missing (each extra piece is a promoted pawn). This also keeps every
// move list within its 256 entries.
const char* materialProblem(Bitboard pawns, Bitboard knights, Bitboard bishops, Bitboard rooks,
                            Bitboard queens, const char* tooManyPawns, const char* tooManyPieces) {
    int pawnCount = bitCount(pawns);
    if (pawnCount > 8) return tooManyPawns;
    int promoted = excess(queens, 1) + excess(rooks, 2) + excess(bishops, 2) + excess(knights, 2);
    if (promoted > 8 - pawnCount) return tooManyPieces;
    return nullptr;
}

}  // namespace

const char* positionProblem(const Position& pos) {
    if (pos.onMove != 0 && pos.onMove != 1) return "no side to move";
    if (pos.wKing == 0) return "no white king";
    if (pos.bKing == 0) return "no black king";
    if (bitCount(pos.wKing) > 1) return "more than one white king";
    if (bitCount(pos.bKing) > 1) return "more than one black king";
    if ((pos.wPawn | pos.bPawn) & FIRST_AND_LAST_RANK) return "a pawn on the first or last rank";
    const char* material =
        materialProblem(pos.wPawn, pos.wKnight, pos.wBishop, pos.wRook, pos.wQueen,
                        "more than 8 white pawns", "more white pieces than promotions give");
    if (!material)
        material =
            materialProblem(pos.bPawn, pos.bKnight, pos.bBishop, pos.bRook, pos.bQueen,
                            "more than 8 black pawns", "more black pieces than promotions give");
    if (material) return material;
    // The side that has just moved cannot have left its king in check.
    bool whiteToMove = pos.onMove == 0;
    int waiting = whiteToMove ? pos.bKingSquare : pos.wKingSquare;
    if (squareAttacked(pos, waiting, whiteToMove)) return "the side not to move is in check";
    return nullptr;
}

void dropImpossibleEnPassant(Position& pos) {
    if (!(pos.castleStat & 128) || (pos.onMove != 0 && pos.onMove != 1)) return;
    // The square passed over, the square the pawn came from, and where it
    // stands now: rank 6, 7 and 5 when White is to move; rank 3, 2 and 4
    // when Black is.
    int file = int(pos.castleStat >> 4) & 7;
    bool whiteToMove = pos.onMove == 0;
    int passed = (whiteToMove ? 40 : 16) + file;
    int origin = (whiteToMove ? 48 : 8) + file;
    int pawnSquare = (whiteToMove ? 32 : 24) + file;
    int pawn = whiteToMove ? B_PAWN : W_PAWN;
    if (pos.mailbox[pawnSquare] == pawn && pos.mailbox[passed] == EMPTY &&
        pos.mailbox[origin] == EMPTY)
        return;
    pos.castleStat &= 15;
    pos.hashkey = computeHashKey(pos);
}

const char* readSetUpPosition(const char* text, Position& pos, FenFaults& faults) {
    faults = readFen(text, pos);
    dropImpossibleEnPassant(pos);
    return faults.board[0] ? faults.board : positionProblem(pos);
}
