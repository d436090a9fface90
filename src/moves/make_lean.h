// Making and unmaking moves the lean way: ordinary moves and captures (double
// steps included) inline, so that perft and the search take them without a
// call, and the out-of-line general way (makemove.cpp) for everything else.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "game/game.h"
#include "moves/moves.h"
#include "moves/moves_internal.h"

// Everything the lean make and unmake paths read, in one record so that one
// base address reaches all of it: per-square bits of the four occupancy
// arrangements, copies of the hash keys, the status key of every castleStat
// value, and small tables by piece code. Filled from the board's tables by
// initMoveTables at start-up; while every entry of `lean` is 0, each move goes
// the general way, which needs none of it.
struct SquareBits {
    Bitboard plain, a1h8, h1a8, l90;
};
struct MoveTables {
    SquareBits square[64];
    uint64_t pieceKey[32][64];  // rows of codes without a piece are 0
    uint64_t statusKey[256];
    uint64_t sideKey;
    uint8_t moverKeeps[32][64];  // castling rights kept by piece and from-square
    uint8_t cornerKeeps[64];     // rights kept when something is captured there
    uint8_t boardOffset[32];     // byte offset of the piece bitboard in a Position
    uint8_t lean[32 * 32];       // by piece * 32 + captured: LEAN_* flags
};
enum : uint8_t { LEAN_OK = 1, LEAN_PAWN = 2, LEAN_KING = 4 };
extern MoveTables moveTables;  // defined and filled by makemove.cpp

// ---- Make and unmake, the lean way ----
// makeMove and unmakeMove are makeMoveLean and unmakeMoveLean. Castling,
// promotion, en passant and bad words go to the out-of-line slow entries, which follow every step
// of the full procedure. A word made the lean way is also unmade the lean way, and one made the
// slow way the slow way: withMoveMade asks for the verdict once and pairs the two.
int makeMoveSlow(Position& pos, Move& move);
int unmakeMoveSlow(Position& pos, Move& move);

constexpr Move LOW_FIELDS = 0x003FFFFF;   // captured, to, piece, from
constexpr Move CASTLE_BITS = 0xC0000000;  // bits 30 and 31 of a made castling

// The lean-path verdict of a word, 0 when it must go the general way: special
// bits set (castling, promotion), a code that is not a piece, a king
// captured, a pawn reaching the last rank or stepping sideways onto an empty
// square (or the tables not yet filled).
inline unsigned leanVerdict(const MoveTables& mt, Move m, Move specialBits) {
    const unsigned v = mt.lean[((m >> 6) & 0x3E0) | (m & 31)];
    const unsigned t = (m >> 5) & 63, f = (m >> 16) & 63, x = m & 31;
    const bool pawnSpecial = (t - 8u > 47u) | ((x == 0) & ((t ^ f) & 1));
    const bool general = (m & specialBits) != 0 || ((v & LEAN_PAWN) && pawnSpecial);
    return general ? 0 : v;
}

inline Bitboard& leanBoard(const MoveTables& mt, Position& pos, unsigned code) {
    return *reinterpret_cast<Bitboard*>(reinterpret_cast<char*>(&pos) + mt.boardOffset[code]);
}

// wPieces for side 0, bPieces for side 1 (the two are neighbours).
inline Bitboard& colourSet(Position& pos, int side) {
    return *reinterpret_cast<Bitboard*>(reinterpret_cast<char*>(&pos) +
                                        offsetof(Position, wPieces) +
                                        size_t(side) * sizeof(Bitboard));
}
inline int32_t& kingSquareOf(Position& pos, int side) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(&pos) +
                                       offsetof(Position, wKingSquare) + size_t(side) * 4);
}

// What making and taking back a lean move both do to the board beside the
// mover: a captured piece leaves (or returns to) the to-square, which then
// stays occupied, else the to-square's occupancy flips with the from-square's.
inline void flipCaptureSquares(const MoveTables& mt, Position& pos, unsigned x, unsigned side,
                               const SquareBits& from, const SquareBits& to) {
    if (x != EMPTY) {
        leanBoard(mt, pos, x) ^= to.plain;
        colourSet(pos, int(side ^ 1)) ^= to.plain;
        pos.occupiedA1H8 ^= from.a1h8;
        pos.occupiedH1A8 ^= from.h1a8;
        pos.occupiedL90 ^= from.l90;
    } else {
        pos.occupiedA1H8 ^= from.a1h8 ^ to.a1h8;
        pos.occupiedH1A8 ^= from.h1a8 ^ to.h1a8;
        pos.occupiedL90 ^= from.l90 ^ to.l90;
    }
}

// The lean work of making a word whose verdict (for making) is not 0.
inline void makeLean(Position& pos, Move& move, unsigned verdict) {
    const MoveTables& mt = moveTables;
    const Move m = move;
    // An ordinary move or capture, a double step included.
    const unsigned x = m & 31, t = (m >> 5) & 63, p = (m >> 11) & 31, f = (m >> 16) & 63;
    ++ply;
    const SquareBits& from = mt.square[f];
    const SquareBits& to = mt.square[t];
    const unsigned side = pos.onMove != 0;
    const uint32_t before = pos.castleStat;
    const Bitboard fromTo = from.plain ^ to.plain;
    uint64_t key = pos.hashkey ^ mt.sideKey ^ mt.pieceKey[p][f] ^ mt.pieceKey[p][t];
    uint32_t status = before & mt.moverKeeps[p][f] & 15;
    if (x != EMPTY) {
        key ^= mt.pieceKey[x][t];
        status &= mt.cornerKeeps[t];
    }
    flipCaptureSquares(mt, pos, x, side, from, to);
    // Straight on by two: the square passed over may be taken en passant.
    if ((verdict & LEAN_PAWN) && ((t - f) & 31) == 16) status |= 128 | ((t & 7) << 4);
    key ^= mt.statusKey[before & 255] ^ mt.statusKey[status];
    leanBoard(mt, pos, p) ^= fromTo;
    colourSet(pos, int(side)) ^= fromTo;
    if (verdict & LEAN_KING) kingSquareOf(pos, int(p >> 4)) = int(t);
    pos.mailbox[t] = int(p);
    pos.mailbox[f] = EMPTY;
    pos.onMove ^= 1;
    pos.castleStat = status;
    pos.hashkey = key;
    assert(pos.gamePly >= 0 && pos.gamePly < MOVE_HISTORY_SIZE);
    MoveRecord& record = moveHistory[pos.gamePly++];
    record.move = m;
    record.key = key;
    move = m | (before << 22);
}

// The lean work of taking back a word made the lean way; verdict is the one
// it was made with (unmaking gives the same). The move's fields are read from
// `fields`, the word as generated or as made (they agree below bit 22), the
// saved status from the made word.
inline void unmakeLean(Position& pos, Move& move, unsigned verdict, Move fields) {
    const MoveTables& mt = moveTables;
    const Move m = move;
    const unsigned x = fields & 31, t = (fields >> 5) & 63, p = (fields >> 11) & 31,
                   f = (fields >> 16) & 63;
    assert(pos.gamePly > 0);
    --pos.gamePly;
    --ply;
    const SquareBits& from = mt.square[f];
    const SquareBits& to = mt.square[t];
    const uint32_t status = (m >> 22) & 255;
    const unsigned side = (pos.onMove ^ 1) != 0;
    const Bitboard fromTo = from.plain ^ to.plain;
    uint64_t key = pos.hashkey ^ mt.statusKey[pos.castleStat & 255] ^ mt.statusKey[status] ^
                   mt.sideKey ^ mt.pieceKey[p][f] ^ mt.pieceKey[p][t];
    if (x != EMPTY) key ^= mt.pieceKey[x][t];
    flipCaptureSquares(mt, pos, x, side, from, to);
    leanBoard(mt, pos, p) ^= fromTo;
    colourSet(pos, int(side)) ^= fromTo;
    if (verdict & LEAN_KING) kingSquareOf(pos, int(p >> 4)) = int(f);
    pos.mailbox[t] = int(x);
    pos.mailbox[f] = int(p);
    pos.castleStat = status;
    pos.onMove ^= 1;
    pos.hashkey = key;
    move = m & LOW_FIELDS;
}

inline int makeMoveLean(Position& pos, Move& move) {
    const unsigned verdict = leanVerdict(moveTables, move, ~LOW_FIELDS);
    if (__builtin_expect(verdict == 0, 0)) return makeMoveSlow(pos, move);
    makeLean(pos, move, verdict);
    return 1;
}

// Makes `move`, runs `after` on the position reached and takes the move back,
// the lean way when its verdict allows and the general way otherwise. A
// refused king capture is neither followed nor taken back; the result says
// whether the move was made.
template <typename After>
inline bool withMoveMade(Position& pos, Move& move, const After& after) {
    const Move generated = move;
    const unsigned verdict = leanVerdict(moveTables, generated, ~LOW_FIELDS);
    if (__builtin_expect(verdict != 0, 1)) {
        makeLean(pos, move, verdict);
        after();
        unmakeLean(pos, move, verdict, generated);
        return true;
    }
    if (!makeMoveSlow(pos, move)) return false;
    after();
    unmakeMoveSlow(pos, move);
    return true;
}

inline int unmakeMoveLean(Position& pos, Move& move) {
    const unsigned verdict = leanVerdict(moveTables, move, CASTLE_BITS);
    if (__builtin_expect(verdict == 0, 0)) return unmakeMoveSlow(pos, move);
    unmakeLean(pos, move, verdict, move);
    return 1;
}
