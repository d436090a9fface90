// Board subsystem: squares, pieces, the fields of the Move word, the
// precomputed attack and mask tables, hash keys, FEN/EPD reading and writing,
// the board display and the consistency checks (on the Position record and the
// Move word of game/game.h).
#pragma once

#include <cstdint>

#include "board/bits.h"
#include "board/words.h"
#include "game/game.h"

// Squares: h1 = 0, g1 = 1, ..., a1 = 7, h2 = 8, ..., a8 = 63. Square s is bit
// 63 - s of every ordinary bitboard (h1 is the most significant bit).
constexpr int NO_KING = 64;
// The a- and h-files, which a pawn's capture to the side must not wrap across.
constexpr Bitboard A_FILE = 0x0101010101010101ULL;
constexpr Bitboard H_FILE = 0x8080808080808080ULL;

// Piece codes: kind in bits 0..3, colour in bit 4 (set for black).
enum PieceCode : int {
    EMPTY = 0,
    W_PAWN = 1,
    W_KNIGHT = 2,
    W_KING = 3,
    W_BISHOP = 5,
    W_ROOK = 6,
    W_QUEEN = 7,
    B_PAWN = 17,
    B_KNIGHT = 18,
    B_KING = 19,
    B_BISHOP = 21,
    B_ROOK = 22,
    B_QUEEN = 23,
};
constexpr int BLACK_BIT = 16;

// Letter of each piece code, used by the move print-outs.
extern const char pieceLetters[25];  // " PNK4BRQ         pnk9brq"

// The piece bitboard of a piece code (1..23, not 0, 4, 20); nullptr for others.
Bitboard* pieceBoard(Position& pos, int code);
const Bitboard* pieceBoard(const Position& pos, int code);

// Move word: captured (0..4), to (5..10), piece (11..15), from (16..21), special (22..31).
inline int moveCaptured(Move m) {
    return int(m & 31);
}
inline int moveTo(Move m) {
    return int((m >> 5) & 63);
}
inline int movePiece(Move m) {
    return int((m >> 11) & 31);
}
inline int moveFrom(Move m) {
    return int((m >> 16) & 63);
}
inline int moveSpecial(Move m) {
    return int(m >> 22);
}
inline Move makeMoveWord(int from, int piece, int to, int captured, int special = 0) {
    return (Move(special) << 22) | (Move(from) << 16) | (Move(piece) << 11) | (Move(to) << 5) |
           Move(captured);
}
constexpr int CASTLE_KING_SIDE = 256;   // special value for O-O (bit 30)
constexpr int CASTLE_QUEEN_SIDE = 512;  // special value for O-O-O (bit 31)

inline int rankOf(int sq) {
    return sq >> 3;
}
inline int fileOf(int sq) {
    return sq & 7;
}  // 0 = h-file .. 7 = a-file
// Writes the two-character name of a square ("e4") into out (no terminator).
void squareName(int sq, char* out);

// ---- Precomputed tables, filled once by initTables() (written by board alone) ----
extern Bitboard squareMaskL90[64];
extern Bitboard squareMaskA1H8[64];
extern Bitboard squareMaskH1A8[64];
extern int rankShift[64];
extern int fileShift[64];
extern const int diagShiftA1H8[64];
extern const int diagShiftH1A8[64];
extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard bishopRays[4][64];  // directions -9, -7, +7, +9
// Squares that can hold a direct attacker of a square: its rank, file and
// diagonals and a knight's jump away.
extern Bitboard attackerLines[64];
extern Bitboard rankAttacks[64][256];
extern Bitboard fileAttacks[64][256];
extern Bitboard diagAttacksA1H8[64][256];
extern Bitboard diagAttacksH1A8[64][256];
extern int direction[64][64];
extern Bitboard between[64][64];
extern Bitboard fileMask[8];
extern Bitboard ranksAbove[8];
extern Bitboard ranksBelow[8];
extern const Bitboard sumDiagMask[15];
extern Bitboard sumDiagMaskInverse[15];
extern const Bitboard diffDiagMask[15];
extern Bitboard diffDiagMaskInverse[15];
// The squares where an enemy pawn takes a pawn's free path away, by the pawn's
// square: the masks above of its rank and file, combined.
extern Bitboard whiteFreePathStops[64];
extern Bitboard blackFreePathStops[64];

// Fills every table above and draws the hash keys, in the fixed order. Later
// calls do nothing.
void initTables();

// The eight bits of an occupancy that hold the rank of square s (with
// fileShift: the file of s in the rotated occupancy), as the shift tables
// give them. Those bits never straddle the two halves of a bitboard, so a
// 32-bit target takes them from the half that holds them, with no 64-bit shift.
inline unsigned lineByte(Bitboard occ, const int (&shift)[64], int s) {
#if defined(__GNUC__) && UINTPTR_MAX <= 0xFFFFFFFFu
    const int bit = shift[s];
    const uint32_t half = bit >= 32 ? uint32_t(occ >> 32) : uint32_t(occ);
    return (half >> (bit & 31)) & 255;
#else
    return unsigned(occ >> shift[s]) & 255;
#endif
}

// Sliding attack look-ups on the rotated occupancies of a position.
inline Bitboard rankLookup(const Position& p, int s) {
    return rankAttacks[s][lineByte(p.wPieces | p.bPieces, rankShift, s)];
}
inline Bitboard fileLookup(const Position& p, int s) {
    return fileAttacks[s][lineByte(p.occupiedL90, fileShift, s)];
}
inline Bitboard diagLookupA1H8(const Position& p, int s) {
    return diagAttacksA1H8[s][(p.occupiedA1H8 >> diagShiftA1H8[s]) & 255];
}
inline Bitboard diagLookupH1A8(const Position& p, int s) {
    return diagAttacksH1A8[s][(p.occupiedH1A8 >> diagShiftH1A8[s]) & 255];
}

// ---- Random numbers and hash keys ----
uint32_t random32();
uint64_t random64();
// The keys, drawn by initTables (written by board alone).
extern uint64_t pieceKeys[24][64];  // by piece code and square
extern uint64_t sideKey;            // white to move
extern uint64_t castleKey[16];      // by castleStat & 15
extern uint64_t epKey[8];           // by en-passant file index
uint64_t computeHashKey(const Position& pos);
// Advances the generator by (whole seconds of now) mod 200 draws and says how many.
void warmUpRandom(double clockSeconds);

// ---- FEN and EPD ----
extern const char* const START_FEN;
extern char epdId[64];       // written by board (the EPD reader)
extern char epdBestMove[8];  // written by board (the EPD reader)
// What the reader found wrong in a text besides printing its messages, as a
// short reason for a caller that refuses the text; empty when nothing.
// board: the field did not come out as eight ranks of eight squares of known
// characters, so the position set up is not the one the text meant.
// operations: an EPD operation was empty or cut; the position is as written.
constexpr int FAULT_SIZE = 48;
struct FenFaults {
    char board[FAULT_SIZE];
    char operations[FAULT_SIZE];
};
FenFaults readFen(const char* text, Position& pos);
void parseEpdOperation(const char* op);

// ---- Display and checks ----
void writeFen(char* out, const Position& pos);  // out holds at least 256 characters
void displayBoard(const Position& pos, int detail);
void printBitboard(Bitboard b);
int compareBoards(const Position& a, const Position& b);
int checkOccupancy(const Position& pos);
// Whether the pieces of one colour (white when byWhite) attack square sq,
// looked up from the square itself: leapers on their squares, sliders on free
// lines, pawns beside it. Reads only the position and the tables.
bool squareAttacked(const Position& pos, int sq, bool byWhite);

// ---- Positions from outside (setboard, EPD suites) ----
// Why the position cannot be played: no side to move, not one king of each
// colour, a pawn on the first or last rank, more pieces than eight pawns could
// promote to, or the side not to move in check. nullptr when it can be played.
const char* positionProblem(const Position& pos);
// Clears an en-passant status that no double step can have left (the pawn is
// not beside the square passed over, or that square or the pawn's origin is
// occupied), so that no capture is generated against a missing pawn.
void dropImpossibleEnPassant(Position& pos);
// A position from outside: the text read into pos, an impossible en-passant
// status dropped. Returns why it cannot be played, the reader's board fault
// first (the squares after a bad rank have shifted, so what the position then
// lacks says little), or nullptr; faults keeps all the reader found.
const char* readSetUpPosition(const char* text, Position& pos, FenFaults& faults);
