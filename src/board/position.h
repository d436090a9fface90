// Board subsystem: squares, pieces, the fields of the Move word, the
// precomputed attack and mask tables, hash keys, FEN/EPD reading and writing,
// the board display and the consistency checks (on the Position record and the
// Move word of game/game.h).
#pragma once

#include <cstdint>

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

// ---- Precomputed tables, filled once by initTables() ----
extern Bitboard squareMask[64];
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
extern uint8_t lastBit16[65536];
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

// ---- Bit operations ----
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

// ---- Random numbers and hash keys ----
uint32_t random32();
uint64_t random64();
extern uint64_t pieceKeys[24][64];  // by piece code and square
extern uint64_t sideKey;            // white to move
extern uint64_t castleKey[16];      // by castleStat & 15
extern uint64_t epKey[8];           // by en-passant file index
uint64_t computeHashKey(const Position& pos);
// Advances the generator by (whole seconds of now) mod 200 draws and says how many.
void warmUpRandom(double clockSeconds);

// ---- Words of a text line ----
// White space as the C library knows it: blank, tab, line end, carriage
// return, vertical tab and form feed.
inline bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// A word of a text: its first character and its length.
struct TextWord {
    const char* start;
    int length;
};
// Word number index (0 = first) of the white-space-separated words of text;
// length 0 when the text has no such word.
TextWord wordAt(const char* text, int index);
// Copies the word into out (room for outSize characters with the terminator),
// cut to outSize - 1 characters.
void copyWord(TextWord word, char* out, int outSize);

// ---- FEN and EPD ----
extern const char* const START_FEN;
extern char epdId[64];
extern char epdBestMove[8];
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
