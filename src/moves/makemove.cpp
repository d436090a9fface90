// Make and unmake: every field of the Position is updated in place, the hash
// key incrementally; the castling status before the move rides in the move
// word's special field until the move is taken back.
//
// Ordinary moves and captures (double steps included) go the lean way, which
// lives inline in make_lean.h so that perft can inline it too; the full
// procedure below handles everything else and is the reference for both.
#include <cassert>
#include <cinttypes>
#include <cstddef>
#include <cstdio>

#include "game/game.h"
#include "moves/make_lean.h"
#include "moves/moves.h"
#include "moves/moves_internal.h"

int ply;
int searchError;
MoveTables moveTables;

namespace {

constexpr Move CASTLE_KING_BIT = Move(1) << 30;
constexpr Move CASTLE_QUEEN_BIT = Move(1) << 31;

// Byte offset of the piece bitboard of each code inside a Position; codes
// without a piece map to 0 (wKing) and are marked not valid.
struct BoardOffsets {
    uint8_t offset[32];
    bool valid[32];
};
constexpr BoardOffsets makeBoardOffsets() {
    BoardOffsets b{};
    const int codes[12] = {W_PAWN, W_KNIGHT, W_KING, W_BISHOP, W_ROOK, W_QUEEN,
                           B_PAWN, B_KNIGHT, B_KING, B_BISHOP, B_ROOK, B_QUEEN};
    const size_t offsets[12] = {
        offsetof(Position, wPawn),   offsetof(Position, wKnight), offsetof(Position, wKing),
        offsetof(Position, wBishop), offsetof(Position, wRook),   offsetof(Position, wQueen),
        offsetof(Position, bPawn),   offsetof(Position, bKnight), offsetof(Position, bKing),
        offsetof(Position, bBishop), offsetof(Position, bRook),   offsetof(Position, bQueen)};
    for (int i = 0; i < 12; ++i) {
        b.offset[codes[i]] = uint8_t(offsets[i]);
        b.valid[codes[i]] = true;
    }
    return b;
}
constexpr BoardOffsets boards = makeBoardOffsets();

inline Bitboard& boardOf(Position& pos, int code) {
    return *reinterpret_cast<Bitboard*>(reinterpret_cast<char*>(&pos) + boards.offset[code]);
}

inline bool isPromotionPiece(int code, int colour) {
    return code == (W_QUEEN | colour) || code == (W_ROOK | colour) || code == (W_BISHOP | colour) ||
           code == (W_KNIGHT | colour);
}

// Castling rights that survive a move, by moving piece and from-square: a king
// leaving e1 or e8 gives up both of its side's rights, a rook leaving its
// corner the right of that corner.
struct RightsTable {
    uint8_t keep[32][64];
};
constexpr RightsTable makeMoverKeeps() {
    RightsTable r{};
    for (int p = 0; p < 32; ++p)
        for (int s = 0; s < 64; ++s) r.keep[p][s] = 255;
    r.keep[W_KING][SQ_E1] = 12;
    r.keep[B_KING][SQ_E8] = 3;
    r.keep[W_ROOK][SQ_H1] = 14;
    r.keep[W_ROOK][SQ_A1] = 13;
    r.keep[B_ROOK][SQ_H8] = 11;
    r.keep[B_ROOK][SQ_A8] = 7;
    return r;
}
constexpr RightsTable moverKeeps = makeMoverKeeps();

// Castling rights that stay when a piece is captured on a corner square: the
// rook of that corner can no longer castle, whichever piece stood there.
constexpr uint32_t cornerKeeps(int sq) {
    return sq == SQ_H1 ? 14 : sq == SQ_A1 ? 13 : sq == SQ_H8 ? 11 : sq == SQ_A8 ? 7 : 255;
}

// The squares a castling rook leaves and reaches, by castling row (white
// king side, white queen side, black king side, black queen side).
struct RookStep {
    int from, to, rook;
};
constexpr RookStep rookSteps[4] = {
    {SQ_H1, SQ_F1, W_ROOK}, {SQ_A1, SQ_D1, W_ROOK}, {SQ_H8, SQ_F8, B_ROOK}, {SQ_A8, SQ_D8, B_ROOK}};

// The changes to the colour sets, the rotated occupancies and the key,
// gathered so that each field is written once at the end.
struct Changes {
    Bitboard own = 0, other = 0, a1h8 = 0, h1a8 = 0, l90 = 0;
    uint64_t key = 0;
    inline void flip(int s) {
        a1h8 ^= squareMaskA1H8[s];
        h1a8 ^= squareMaskH1A8[s];
        l90 ^= squareMaskL90[s];
    }
};

// Moves a castling rook between its corner and its square beside the king.
inline void shiftCastlingRook(Position& pos, Changes& c, const RookStep& step) {
    const Bitboard both = squareMask[step.from] | squareMask[step.to];
    c.own ^= both;
    c.flip(step.from);
    c.flip(step.to);
    c.key ^= pieceKeys[step.rook][step.from] ^ pieceKeys[step.rook][step.to];
    boardOf(pos, step.rook) ^= both;
}

// Takes the pawn captured en passant off its square behind the destination
// (make) or puts it back (unmake); the mailbox square then holds `left`.
inline void toggleEnPassantVictim(Position& pos, Changes& c, int colour, int t, int left) {
    const int sq = colour ? t + 8 : t - 8;
    const int victim = colour ? W_PAWN : B_PAWN;
    c.other ^= squareMask[sq];
    c.flip(sq);
    c.key ^= pieceKeys[victim][sq];
    boardOf(pos, victim) ^= squareMask[sq];
    pos.mailbox[sq] = left;
}

// Takes a captured piece off its square (make) or puts it back (unmake);
// false, with nothing changed, for a code that names no piece board.
inline bool toggleCapturedPiece(Position& pos, Changes& c, int code, int t, Bitboard toBit) {
    if (!boards.valid[code]) return false;
    c.other ^= toBit;
    c.flip(t);
    c.key ^= pieceKeys[code][t];
    boardOf(pos, code) ^= toBit;
    return true;
}

inline void applyChanges(Position& pos, const Changes& c, int side) {
    if (side) {
        pos.bPieces ^= c.own;
        pos.wPieces ^= c.other;
    } else {
        pos.wPieces ^= c.own;
        pos.bPieces ^= c.other;
    }
    pos.occupiedA1H8 ^= c.a1h8;
    pos.occupiedH1A8 ^= c.h1a8;
    pos.occupiedL90 ^= c.l90;
}

#define COLD __attribute__((noinline, cold))

COLD void reportKingCapture(const Position& pos, Move m) {
    logPrintf(LOG_CONSOLE, "King will be captured! mgnodes=%" PRIu64 "\n", mgnodes);
    displayBoard(pos, 0);
    displayBoard(pos, 1);
    printBitboard(pos.wKnight);
    printBitboard(pos.wPieces);
    printMove(LOG_CONSOLE, m);
    endSearch = STOP_NOW;
    searchError = 1;
}

// Fixed diagnostic text: GUIs and logs match it as it is; keep it byte for byte.
COLD void reportZeroWord() {
    logPrintf(LOG_CONSOLE, "XXXXXXXXXXXXXXXXXXXXXXXXXXXX nodes %" PRIu64 ", \n", nodes);
}

// Fixed diagnostic texts: GUIs and logs match them as they are; keep them byte for byte.
COLD void reportUnknownPiece(const Position& pos, Move m, int piece) {
    logPrintf(LOG_CONSOLE, "Error (not sure what happened1. piece=%d, nodes=%" PRIu64 ")\n", piece,
              nodes);
    displayBoard(pos, 0);
    displayBoard(pos, 1);
    printMove(LOG_CONSOLE_AND_FILE, m);
    logPrintf(LOG_CONSOLE_AND_FILE, "\n");
    logPrintf(LOG_CONSOLE, "After PrintMove.\n");
    char fen[256];
    writeFen(fen, pos);
    logPrintf(LOG_CONSOLE, "FEN: %s\n", fen);
    searchError = 1;
}

// Fixed diagnostic texts: GUIs and logs match them as they are; keep them byte for byte.
COLD void reportUnknownPromotion(int special, int colour) {
    if (colour) {
        logPrintf(LOG_CONSOLE, "Error(promotion): Special2 %d not recognized.\n", special);
    } else {
        logPrintf(LOG_CONSOLE, "Error(promotion): Special _ not recognized.\n");
        searchError = 1;
    }
}

// The word as it stands when the capture is handled: its special field
// already holds the saved status.
// Fixed diagnostic texts: GUIs and logs match them as they are; keep them byte for byte.
COLD void reportUnknownCapture(Move made) {
    char text[6];
    moveToText(text, made);
    logPrintf(LOG_CONSOLE, "Error (not sure what happened2. piece=%d)\n", moveCaptured(made));
    logPrintf(LOG_CONSOLE, "#Move: (%d)%s(%d), special=%d\n", movePiece(made), text,
              moveCaptured(made), moveSpecial(made));
}

// Fixed diagnostic texts: GUIs and logs match them as they are; keep them byte for byte.
COLD void reportUnknownUnpromotion(int code, int colour) {
    if (colour)
        logPrintf(LOG_CONSOLE, "Error(promotion2): Special4 %d not recognized.\n", code);
    else
        logPrintf(LOG_CONSOLE, "Error(unpromotion): Special3 %d not recognized.\n", code);
}

// Fixed diagnostic text: GUIs and logs match it as it is; keep it byte for byte.
COLD void reportUnknownPieceBack(int piece) {
    logPrintf(LOG_CONSOLE, "Error (not sure what happened3. piece=%d)\n", piece);
}

// Fixed diagnostic text: GUIs and logs match it as it is; keep it byte for byte.
COLD void reportUnknownCaptureBack(int piece) {
    logPrintf(LOG_CONSOLE, "Error (not sure what happened4. piece=%d)\n", piece);
}

// The full procedure, for every word the lean path does not take: castling,
// promotion, en passant, and words with codes that are not pieces.
int makeGeneral(Position& pos, Move& move) {
    const Move m = move;
    const int x = moveCaptured(m);
    const int t = moveTo(m), p = movePiece(m), f = moveFrom(m), sp = moveSpecial(m);
    const int side = pos.onMove != 0;
    const int ply0 = pos.gamePly;
    const uint32_t before = pos.castleStat;
    uint32_t status = before;
    Move made = (m & LOW_FIELDS) | (Move(before) << 22);
    const Bitboard fromBit = squareMask[f], toBit = squareMask[t];

    Changes c;
    c.key = pos.hashkey ^ statusKeyOf(before) ^ sideKey;
    c.own = fromBit ^ toBit;
    c.flip(f);
    c.flip(t);
    int landing = p;  // what the to-square holds afterwards

    if (sp == CASTLE_KING_SIDE || sp == CASTLE_QUEEN_SIDE) {
        const RookStep& step = rookSteps[2 * side + (sp == CASTLE_QUEEN_SIDE)];
        shiftCastlingRook(pos, c, step);
        pos.mailbox[step.to] = step.rook;
        pos.mailbox[step.from] = EMPTY;
        made = m | (Move(before) << 22);
        status &= side ? 3 : 12;
    } else if (sp >= 256) {
        made = m;  // not a special value of a generated move: left as it came
    }

    Bitboard moverChange = fromBit ^ toBit;
    uint32_t epStatus = 0;
    if (boards.valid[p]) {
        c.key ^= pieceKeys[p][f] ^ pieceKeys[p][t];
        status &= moverKeeps.keep[p][f];
        if (p == W_KING) pos.wKingSquare = t;
        if (p == B_KING) pos.bKingSquare = t;
    }
    if ((p & 15) == W_PAWN) {
        const int colour = p & BLACK_BIT;
        const int diff = colour ? f - t : t - f;
        // Straight on by two: the square passed over may be taken en passant.
        if (diff == 16) epStatus = 128 | (uint32_t(t & 7) << 4);
        // A sideways step onto an empty square is en passant: the pawn behind goes.
        if (x == EMPTY && diff != 8 && (colour ? t <= 23 : t >= 40))
            toggleEnPassantVictim(pos, c, colour, t, EMPTY);
        if (colour ? t <= 7 : t >= 56) {  // promotion: the pawn leaves the board
            moverChange ^= toBit;
            c.key ^= pieceKeys[p][t];
            if (isPromotionPiece(sp, colour)) {
                c.key ^= pieceKeys[sp][t];
                boardOf(pos, sp) ^= toBit;
                landing = sp;
            } else {
                reportUnknownPromotion(sp, colour);
            }
        }
    } else if (!boards.valid[p]) {
        reportUnknownPiece(pos, m, p);
    }
    if (boards.valid[p]) boardOf(pos, p) ^= moverChange;
    status = (status & 15) | epStatus;

    if (x != EMPTY) {
        if (!toggleCapturedPiece(pos, c, x, t, toBit)) reportUnknownCapture(made);
        status &= cornerKeeps(t);
    }

    applyChanges(pos, c, side);
    pos.mailbox[t] = landing;
    pos.mailbox[f] = EMPTY;
    pos.onMove ^= 1;
    pos.castleStat = status;
    const uint64_t key = c.key ^ statusKeyOf(status);
    pos.hashkey = key;
    assert(ply0 >= 0 && ply0 < MOVE_HISTORY_SIZE);
    pos.gamePly = ply0 + 1;
    MoveRecord& record = moveHistory[ply0];
    record.move = m;
    record.key = key;
    move = made;
    return 1;
}

int unmakeGeneral(Position& pos, Move& move) {
    const Move m = move;
    const int x = moveCaptured(m), t = moveTo(m), p = movePiece(m), f = moveFrom(m);
    const uint32_t status = (m >> 22) & 255;
    const int side = (pos.onMove ^ 1) != 0;
    const Bitboard fromBit = squareMask[f], toBit = squareMask[t];
    Move restored = m & LOW_FIELDS;

    Changes c;
    c.key = pos.hashkey ^ statusKeyOf(pos.castleStat) ^ sideKey ^ statusKeyOf(status);
    c.own = fromBit ^ toBit;
    c.flip(f);
    c.flip(t);
    int left = x;  // what the to-square holds again

    if (m & (CASTLE_KING_BIT | CASTLE_QUEEN_BIT)) {
        const bool queenSide = !(m & CASTLE_KING_BIT);
        const RookStep& forward = rookSteps[2 * side + queenSide];
        const RookStep step{forward.to, forward.from, forward.rook};
        shiftCastlingRook(pos, c, step);
        pos.mailbox[step.to] = step.rook;
        pos.mailbox[step.from] = EMPTY;
        restored |= queenSide ? CASTLE_QUEEN_BIT : CASTLE_KING_BIT;
    }

    Bitboard moverChange = fromBit ^ toBit;
    if (boards.valid[p]) {
        c.key ^= pieceKeys[p][f] ^ pieceKeys[p][t];
        if (p == W_KING) pos.wKingSquare = f;
        if (p == B_KING) pos.bKingSquare = f;
    } else {
        reportUnknownPieceBack(p);
    }
    if ((p & 15) == W_PAWN) {
        const int colour = p & BLACK_BIT;
        const int diff = colour ? f - t : t - f;
        if (x == EMPTY && diff != 8 && (colour ? t <= 23 : t >= 40))
            toggleEnPassantVictim(pos, c, colour, t, colour ? W_PAWN : B_PAWN);
        if (colour ? t <= 7 : t >= 56) {
            moverChange ^= toBit;
            c.key ^= pieceKeys[p][t];
            const int promoted = pos.mailbox[t];
            if (isPromotionPiece(promoted, colour)) {
                c.key ^= pieceKeys[promoted][t];
                boardOf(pos, promoted) ^= toBit;
                restored |= Move(promoted) << 22;
            } else {
                reportUnknownUnpromotion(promoted, colour);
            }
        }
    }
    if (boards.valid[p]) boardOf(pos, p) ^= moverChange;

    if (x != EMPTY && !toggleCapturedPiece(pos, c, x, t, toBit)) reportUnknownCaptureBack(x);

    applyChanges(pos, c, side);
    pos.mailbox[t] = left;
    pos.mailbox[f] = p;
    pos.castleStat = status;
    pos.onMove ^= 1;
    pos.hashkey = c.key;
    move = restored;
    return 1;
}

void fillLeanTables() {
    MoveTables& mt = moveTables;
    for (int p = 0; p < 32; ++p)
        for (int sq = 0; sq < 64; ++sq) mt.moverKeeps[p][sq] = moverKeeps.keep[p][sq];
    for (int sq = 0; sq < 64; ++sq) mt.cornerKeeps[sq] = uint8_t(cornerKeeps(sq));
    for (int code = 0; code < 32; ++code) mt.boardOffset[code] = boards.offset[code];
    for (int p = 0; p < 32; ++p) {
        for (int x = 0; x < 32; ++x) {
            const bool victim = x == EMPTY || (boards.valid[x] && (x & 15) != W_KING);
            uint8_t v = 0;
            if (boards.valid[p] && victim) {
                v = LEAN_OK;
                if ((p & 15) == W_PAWN) v |= LEAN_PAWN;
                if ((p & 15) == W_KING) v |= LEAN_KING;
            }
            mt.lean[p * 32 + x] = v;
        }
    }
}

}  // namespace

void initMoveTables() {
    initTables();
    for (int s = 0; s < 64; ++s)
        moveTables.square[s] = {squareMask[s], squareMaskA1H8[s], squareMaskH1A8[s],
                                squareMaskL90[s]};
    for (int code = 0; code < 24; ++code)
        for (int s = 0; s < 64; ++s) moveTables.pieceKey[code][s] = pieceKeys[code][s];
    for (uint32_t v = 0; v < 256; ++v) moveTables.statusKey[v] = statusKeyOf(v);
    moveTables.sideKey = sideKey;
    fillLeanTables();
    initLineKinds();
}

int makeMoveSlow(Position& pos, Move& move) {
    ++ply;
    const Move m = move;
    if ((moveCaptured(m) & 15) == W_KING) {
        reportKingCapture(pos, m);
        return 0;
    }
    if (m == 0) reportZeroWord();
    return makeGeneral(pos, move);
}

int unmakeMoveSlow(Position& pos, Move& move) {
    --pos.gamePly;
    --ply;
    return unmakeGeneral(pos, move);
}

int makeMove(Position& pos, Move& move) {
    return makeMoveLean(pos, move);
}

int unmakeMove(Position& pos, Move& move) {
    return unmakeMoveLean(pos, move);
}
