// Move generation: the pseudo-legal moves of the side to move in their fixed
// board order, and the legal subset of them.
#include <cstdlib>
#include <initializer_list>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "moves/moves.h"
#include "moves/moves_internal.h"

int inCheck;
uint64_t mgnodes;

namespace {

constexpr Bitboard RANK_3 = 0x0000FF0000000000ULL;  // squares 16..23
constexpr Bitboard RANK_6 = 0x0000000000FF0000ULL;  // squares 40..47
constexpr Bitboard RANK_8 = 0x00000000000000FFULL;  // squares 56..63
constexpr Bitboard RANK_1 = 0xFF00000000000000ULL;  // squares 0..7

inline Move word(int from, int piece, int to, int captured) {
    return (Move(from) << 16) | (Move(piece) << 11) | (Move(to) << 5) | Move(captured);
}

// Where generated moves go. A list holds at most MAX_GENERATED moves, so that
// with its terminator it fits every caller's array even for a board that no
// game can reach (eighteen queens, say); moves past that are dropped. Every
// position of a game has far fewer.
constexpr int MAX_GENERATED = 250;
struct MoveSink {
    Move* at;
    Move* const end;
    inline void put(Move m) {
        if (__builtin_expect(at < end, 1)) *at++ = m;
    }
};

// A pawn reaching the last rank becomes four moves: queen, rook, knight, bishop.
template <typename Sink>
inline void addPromotions(Sink& out, Move base, int colour) {
    out.put(base | (Move(W_QUEEN | colour) << 22));
    out.put(base | (Move(W_ROOK | colour) << 22));
    out.put(base | (Move(W_KNIGHT | colour) << 22));
    out.put(base | (Move(W_BISHOP | colour) << 22));
}

// Pushes onto the given destinations, highest-numbered destination first.
// Pushes of pawns in `tested` are kept only when `legal` says so.
template <typename Sink, typename Legal>
inline void addPushes(Sink& out, Bitboard targets, int step, int pawn, Bitboard lastRank,
                      Bitboard tested, const Legal& legal) {
    const int colour = pawn & BLACK_BIT;
    for (; targets; targets &= targets - 1) {
        const int t = highestSquare(targets);
        const Move m = word(t - step, pawn, t, 0);
        if ((tested & squareMask[t - step]) && !legal(m)) continue;
        if (squareMask[t] & lastRank)
            addPromotions(out, m, colour);
        else
            out.put(m);
    }
}

constexpr Bitboard squaresOf(std::initializer_list<int> list) {
    Bitboard b = 0;
    for (int s : list) b |= bitOf(s);
    return b;
}

struct CastlingRow {
    uint32_t right;
    Bitboard mustBeEmpty;
    int rookSquare, rook, king;
    Bitboard notAttacked;
    Bitboard noEnemyPawn;  // pawns that would hit the king's path
    Move move;
};

// d2 = 12, e2 = 11, ... and the same squares on rank 7 for Black.
const CastlingRow castlingRows[4] = {
    {1, squaresOf({SQ_F1, SQ_G1}), SQ_H1, W_ROOK, W_KING, squaresOf({SQ_E1, SQ_F1, SQ_G1}),
     squaresOf({12, 11, 10, 9, 8}), 0x40031820},
    {2, squaresOf({SQ_D1, SQ_C1, SQ_B1}), SQ_A1, W_ROOK, W_KING, squaresOf({SQ_E1, SQ_D1, SQ_C1}),
     squaresOf({14, 13, 12, 11, 10}), 0x800318A0},
    {4, squaresOf({SQ_F8, SQ_G8}), SQ_H8, B_ROOK, B_KING, squaresOf({SQ_E8, SQ_F8, SQ_G8}),
     squaresOf({52, 51, 50, 49, 48}), 0x403B9F20},
    {8, squaresOf({SQ_D8, SQ_C8, SQ_B8}), SQ_A8, B_ROOK, B_KING, squaresOf({SQ_E8, SQ_D8, SQ_C8}),
     squaresOf({54, 53, 52, 51, 50}), 0x803B9FA0},
};

template <typename Sink>
inline void genCastling(const Position& pos, Sink& out, bool white) {
    const Bitboard occ = pos.wPieces | pos.bPieces;
    const Bitboard enemyUnion = white ? bAttacks : wAttacks;
    const Bitboard enemyPawns = white ? pos.bPawn : pos.wPawn;
    const int kingSquare = white ? SQ_E1 : SQ_E8;
    for (int i = white ? 0 : 2, end = i + 2; i < end; ++i) {
        const CastlingRow& row = castlingRows[i];
        if ((pos.castleStat & row.right) && !(occ & row.mustBeEmpty) &&
            pos.mailbox[row.rookSquare] == row.rook && pos.mailbox[kingSquare] == row.king &&
            !(enemyUnion & row.notAttacked) && !(enemyPawns & row.noEnemyPawn))
            out.put(row.move);
    }
}

// Whether an enemy pawn attacks the (possibly empty) square t.
inline bool pawnAttacked(const Position& pos, int t, bool white) {
    const int file = t & 7;
    if (white) {
        return (file != 0 && t + 7 <= 63 && pos.mailbox[t + 7] == B_PAWN) ||
               (file != 7 && t + 9 <= 63 && pos.mailbox[t + 9] == B_PAWN);
    }
    return (file != 0 && t - 9 >= 0 && pos.mailbox[t - 9] == W_PAWN) ||
           (file != 7 && t - 7 >= 0 && pos.mailbox[t - 7] == W_PAWN);
}

// The squares of each square's rank and file, and of its two diagonals.
struct LineKinds {
    Bitboard straight, diagonal;
};
LineKinds lineKinds[64];

// The own pieces pinned to their king: each stands alone between the king and
// an enemy slider of that line's kind. onPin(f, line) hears of each with the
// squares it may still move to, the line from the king to the pinner, the
// pinner included.
template <typename OnPin>
__attribute__((always_inline)) inline Bitboard findPins(const Position& pos, int king,
                                                        const OnPin& onPin) {
    const bool white = pos.onMove == 0;
    const Bitboard occ = pos.wPieces | pos.bPieces;
    const Bitboard own = white ? pos.wPieces : pos.bPieces;
    const Bitboard straight = white ? pos.bRook | pos.bQueen : pos.wRook | pos.wQueen;
    const Bitboard diagonal = white ? pos.bBishop | pos.bQueen : pos.wBishop | pos.wQueen;
    const LineKinds& lines = lineKinds[king];
    Bitboard pinned = 0;
    forEachSquare((lines.straight & straight) | (lines.diagonal & diagonal), [&](int s) {
        const Bitboard blockers = between[king][s] & occ;
        if (!(blockers & own) || (blockers & (blockers - 1))) return;
        pinned |= blockers;
        onPin(highestSquare(blockers), between[king][s] | squareMask[s]);
    });
    return pinned;
}

inline Bitboard findPins(const Position& pos, int king) {
    return findPins(pos, king, [](int, Bitboard) {});
}

// A pinned piece keeps to the line from its king through it: its moves that
// stay there, up to the pinner, are those in the king's direction of it.
inline bool keepsToPin(Bitboard pinned, Move m, int king) {
    const int f = moveFrom(m);
    return !(pinned & squareMask[f]) || direction[king][moveTo(m)] == direction[king][f];
}

// An en-passant capture takes two pawns off one rank (or the captured pawn off
// a diagonal) at once; look from the king through the board as it will be.
bool epExposesKing(const Position& pos, Move m, int king, bool white) {
    const int f = moveFrom(m), t = moveTo(m);
    const int c = white ? t - 8 : t + 8;
    const LineOccupancies after = lineOccupancies(
        ((pos.wPieces | pos.bPieces) & ~squareMask[f] & ~squareMask[c]) | squareMask[t],
        (pos.occupiedL90 & ~squareMaskL90[f] & ~squareMaskL90[c]) | squareMaskL90[t],
        (pos.occupiedA1H8 & ~squareMaskA1H8[f] & ~squareMaskA1H8[c]) | squareMaskA1H8[t],
        (pos.occupiedH1A8 & ~squareMaskH1A8[f] & ~squareMaskH1A8[c]) | squareMaskH1A8[t]);
    const Bitboard straight = white ? pos.bRook | pos.bQueen : pos.wRook | pos.wQueen;
    const Bitboard diagonal = white ? pos.bBishop | pos.bQueen : pos.wBishop | pos.wQueen;
    return (rookLookup(king, after) & straight) || (bishopLookup(king, after) & diagonal);
}

// A pawn move onto an empty square sideways: only en passant does that.
inline bool isEnPassant(const Position& pos, Move m) {
    if ((movePiece(m) & 15) != W_PAWN || !(pos.castleStat & 128)) return false;
    const int diff = abs(moveTo(m) - moveFrom(m));
    return (diff == 7 || diff == 9) && pos.mailbox[moveTo(m)] == EMPTY;
}

// The moves of the side to move in their fixed order, after computeAttacks:
// piece moves and pawn captures by from-square from h1 up, each piece's
// targets from the highest-numbered square down; then all single pushes, all
// double pushes, and castling. Moves from the squares in `tested` are kept
// only when `legal` says so (the four promotions of one step stand or fall
// together); with an empty set this is the pseudo-legal list. With
// CapturesOnly only the captures of that list come out, in the same order.
template <bool CapturesOnly, typename Sink, typename Legal>
void generateMoves(const Position& pos, Sink& out, Bitboard tested, const Legal& legal) {
    const bool white = pos.onMove == 0;
    const Bitboard own = white ? pos.wPieces : pos.bPieces;
    const Bitboard reachable = CapturesOnly ? (white ? pos.bPieces : pos.wPieces) : ~own;
    const int colour = white ? 0 : BLACK_BIT;
    const Bitboard lastRank = white ? RANK_8 : RANK_1;

    forEachSquareUp(own, [&](int f) {
        const Bitboard targets = pieceAttacks[f] & reachable;
        if (!targets) return;
        const int p = pos.mailbox[f];
        const Move base = (Move(f) << 16) | (Move(p) << 11);
        const bool promoting = (p & 15) == W_PAWN && (targets & lastRank);
        if (tested & squareMask[f]) {
            forEachSquare(targets, [&](int t) {
                const Move m = base | (Move(t) << 5) | Move(pos.mailbox[t]);
                if (!legal(m)) return;
                if (promoting)
                    addPromotions(out, m, colour);
                else
                    out.put(m);
            });
        } else if (promoting) {
            forEachSquare(targets, [&](int t) {
                addPromotions(out, base | (Move(t) << 5) | Move(pos.mailbox[t]), colour);
            });
        } else {
            forEachSquare(targets,
                          [&](int t) { out.put(base | (Move(t) << 5) | Move(pos.mailbox[t])); });
        }
    });

    if (CapturesOnly) return;

    // Pawn pushes: all single steps, then all double steps.
    const Bitboard empty = ~(pos.wPieces | pos.bPieces);
    if (white) {
        const Bitboard single = (pos.wPawn >> 8) & empty;
        addPushes(out, single, 8, W_PAWN, lastRank, tested, legal);
        addPushes(out, ((single & RANK_3) >> 8) & empty, 16, W_PAWN, 0, tested, legal);
    } else {
        const Bitboard single = (pos.bPawn << 8) & empty;
        addPushes(out, single, -8, B_PAWN, lastRank, tested, legal);
        addPushes(out, ((single & RANK_6) << 8) & empty, -16, B_PAWN, 0, tested, legal);
    }

    Move* const castlingStart = out.at;
    genCastling(pos, out, white);
    if (tested) {  // castling is a king move: the same test
        Move* kept = castlingStart;
        for (Move* m = castlingStart; m < out.at; ++m)
            if (legal(*m)) *kept++ = *m;
        out.at = kept;
    }
}

// The list of generateMoves, with its terminator; returns its end.
template <bool CapturesOnly, typename Legal>
Move* generateList(const Position& pos, Move* list, Bitboard tested, const Legal& legal) {
    MoveSink out{list, list + MAX_GENERATED};
    generateMoves<CapturesOnly>(pos, out, tested, legal);
    *out.at = 0;
    return out.at;
}

struct AllMoves {
    bool operator()(Move) const { return true; }
};

}  // namespace

void initLineKinds() {
    for (int f = 0; f < 64; ++f) {
        lineKinds[f] = LineKinds{0, 0};
        for (int s = 0; s < 64; ++s) {
            const int d = direction[f][s];
            if (d == 1 || d == -1 || d == 8 || d == -8) lineKinds[f].straight |= squareMask[s];
            if (d == 7 || d == -7 || d == 9 || d == -9) lineKinds[f].diagonal |= squareMask[s];
        }
    }
}

int genPseudoMoves(const Position& pos, Move* list) {
    ++mgnodes;
    const bool white = pos.onMove == 0;
    if ((white ? pos.wKingSquare : pos.bKingSquare) == NO_KING) {
        list[0] = 0;
        return 0;
    }
    computeAttacks(pos);
    return int(generateList<false>(pos, list, 0, AllMoves()) - list);
}

namespace {

// Whether the king of the side to move may step onto t: no enemy piece
// attacks it, an enemy pawn included (the maps credit a pawn only with the
// occupied squares it attacks).
inline bool kingStepSafe(const Position& pos, int t, bool white, Bitboard enemyUnion) {
    return !(enemyUnion & squareMask[t]) && !pawnAttacked(pos, t, white);
}

// The moves (or only the captures) of a side to move that is not in check,
// into out. Only king moves, en-passant captures and moves of pinned pieces
// need a test.
template <bool CapturesOnly, typename Sink>
inline void movesNotInCheck(const Position& pos, Sink& out, int king) {
    const bool white = pos.onMove == 0;
    const Bitboard enemyUnion = white ? bAttacks : wAttacks;
    const Bitboard pinned = findPins(pos, king);
    const Bitboard epPawns = (pos.castleStat & 128) ? (white ? pos.wPawn : pos.bPawn) : 0;
    auto legal = [&](Move m) {
        if (moveFrom(m) == king) return kingStepSafe(pos, moveTo(m), white, enemyUnion);
        if (isEnPassant(pos, m)) return !epExposesKing(pos, m, king, white);
        return keepsToPin(pinned, m, king);
    };
    generateMoves<CapturesOnly>(pos, out, pinned | epPawns | squareMask[king], legal);
}

// The legal moves (or only the legal captures) of the side to move, on the
// attack maps of this position.
template <bool CapturesOnly>
int legalMoves(const Position& pos, Move* list, int king) {
    const bool white = pos.onMove == 0;
    const Bitboard enemyUnion = white ? bAttacks : wAttacks;
    const int enemy = white ? BLACK_BIT : 0;
    const int enemyPawn = W_PAWN | enemy;
    auto kingSquareSafe = [&](int t) { return kingStepSafe(pos, t, white, enemyUnion); };

    if (!(enemyUnion & squareMask[king])) {
        MoveSink out{list, list + MAX_GENERATED};
        movesNotInCheck<CapturesOnly>(pos, out, king);
        *out.at = 0;
        return int(out.at - list);
    }

    // In check: the pseudo-legal list, filtered in place.
    const int count = int(generateList<CapturesOnly>(pos, list, 0, AllMoves()) - list);
    if (count == 0) return 0;

    // Checkers in board order: the first one found and the last one.
    int checker1 = -1, checker2 = -1;
    const int kingCode = pos.mailbox[king];
    for (int s = 0; s < 64; ++s) {
        if ((pieceAttacks[s] & squareMask[king]) && (pos.mailbox[s] ^ kingCode) >= 16) {
            if (checker1 < 0)
                checker1 = s;
            else
                checker2 = s;
            if (!CapturesOnly) inCheck = 1;
        }
    }

    const Bitboard pinned = findPins(pos, king);
    int kept = 0;
    if (checker1 < 0) {
        // No checker found by the board scan, whose verdict rules: the rules
        // for a king not in check apply. (On a consistent board the enemy
        // union and the scan agree, so this does not happen.)
        for (int i = 0; i < count; ++i) {
            const Move m = list[i];
            bool legal;
            if (moveFrom(m) == king)
                legal = kingSquareSafe(moveTo(m));
            else if (isEnPassant(pos, m))
                legal = !epExposesKing(pos, m, king, white);
            else
                legal = keepsToPin(pinned, m, king);
            list[kept] = m;
            kept += legal;
        }
    } else if (checker2 < 0) {
        const int c = checker1;
        const int line = direction[king][c];
        for (int i = 0; i < count; ++i) {
            const Move m = list[i];
            const int t = moveTo(m);
            bool legal;
            if (moveFrom(m) == king) {
                legal = kingSquareSafe(t);
                // Stepping straight back along a slider's line stays in its reach.
                if (legal && t - king == -line) legal = pos.mailbox[king + line] == enemyPawn;
            } else if (t == c ||
                       (direction[king][t] != 0 && direction[king][t] == direction[t][c])) {
                legal = keepsToPin(pinned, m, king);
            } else if ((movePiece(m) & 15) == W_PAWN && moveCaptured(m) == EMPTY &&
                       c == (white ? t - 8 : t + 8)) {
                legal = keepsToPin(pinned, m, king);
            } else {
                legal = false;
            }
            // Taking the checking pawn en passant may still open a line to the king.
            if (legal && moveFrom(m) != king && isEnPassant(pos, m))
                legal = !epExposesKing(pos, m, king, white);
            if (legal) list[kept++] = m;
        }
    } else {
        const int line1 = direction[king][checker1], line2 = direction[king][checker2];
        for (int i = 0; i < count; ++i) {
            const Move m = list[i];
            if (moveFrom(m) != king) continue;
            const int t = moveTo(m);
            bool legal = kingSquareSafe(t);
            if (legal && t - king == -line1) legal = (pos.mailbox[checker1] & 15) == W_PAWN;
            if (legal && t - king == -line2) legal = (pos.mailbox[checker2] & 15) == W_PAWN;
            if (legal) list[kept++] = m;
        }
    }
    list[kept] = 0;
    return kept;
}

// Whether the pseudo-legal list could reach MAX_GENERATED moves, counting for
// each piece the most moves a piece of its kind ever has (a pawn about to
// promote: two captures and a push, four ways each).
bool mayFillTheList(const Position& pos) {
    const bool white = pos.onMove == 0;
    // Sixteen pieces with at most one queen stay below 27 + 15 * 14 + 2 = 239,
    // whatever they are: the usual case, told with one count.
    const Bitboard queens = white ? pos.wQueen : pos.bQueen;
    if ((queens & (queens - 1)) == 0 && bitCount(white ? pos.wPieces : pos.bPieces) <= 16)
        return false;
    const int bound = 12 * bitCount(white ? pos.wPawn : pos.bPawn) +
                      8 * bitCount(white ? pos.wKnight | pos.wKing : pos.bKnight | pos.bKing) +
                      13 * bitCount(white ? pos.wBishop : pos.bBishop) +
                      14 * bitCount(white ? pos.wRook : pos.bRook) +
                      27 * bitCount(white ? pos.wQueen : pos.bQueen) + 2;
    return bound >= MAX_GENERATED;
}

}  // namespace

int genLegalMoves(const Position& pos, Move* list) {
    ++mgnodes;
    inCheck = 0;
    const bool white = pos.onMove == 0;
    const int king = white ? pos.wKingSquare : pos.bKingSquare;
    if (king == NO_KING) {
        list[0] = 0;
        return 0;
    }
    computeAttacks(pos);
    return legalMoves<false>(pos, list, king);
}

namespace {

// The sum of the population counts of several sets. Without a count
// instruction, each set's bits are counted per byte and the byte counts added
// up over the sets, with one sum of the bytes at the end instead of one per
// set. A 32-bit target does that 64-bit arithmetic in an SSE2 register, where
// one instruction (psadbw) sums the bytes. The sets counted here are moves of
// a list that cannot fill, at most 249 in all, so no byte and no partial sum
// of the final sum passes 255.
#if defined(SKARVEL_SCAN_32) && !defined(__POPCNT__) && defined(__SSE2__)
#define SKARVEL_TALLY_IN_SSE2 1  // two sets to a register
#endif
class BitTally {
#if defined(SKARVEL_TALLY_IN_SSE2)
    __m128i bytes = _mm_setzero_si128();

    // Put together from the halves in registers: GCC would otherwise store
    // the halves and load them whole, which the processor cannot forward.
    static __m128i fromHalves(Bitboard x) {
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(uint32_t(x))),
                                  _mm_cvtsi32_si128(int(uint32_t(x >> 32))));
    }
    // A set in memory, loaded whole (it was stored whole).
    static __m128i loaded(const Bitboard& set) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&set));
    }
    // Counts both halves of the register: two sets at the price of one.
    void addVector(__m128i v) {
        bytes = _mm_add_epi8(bytes, byteCounts(v));
    }

   public:
    void add(Bitboard x, Bitboard y = 0) {
        addVector(_mm_unpacklo_epi64(fromHalves(x), fromHalves(y)));
    }
    // The sets of the squares of `squares` in `sets`, each masked, two at a time.
    void addEachMasked(Bitboard squares, const Bitboard (&sets)[64], Bitboard mask) {
        const __m128i m = _mm_unpacklo_epi64(fromHalves(mask), fromHalves(mask));
        const Bitboard* held = nullptr;
        forEachSquare(squares, [&](int s) {
            if (held) {
                addVector(_mm_and_si128(_mm_unpacklo_epi64(loaded(*held), loaded(sets[s])), m));
                held = nullptr;
            } else {
                held = &sets[s];
            }
        });
        if (held) addVector(_mm_and_si128(loaded(*held), m));
    }
    int total() const {
        const __m128i halves = _mm_sad_epu8(bytes, _mm_setzero_si128());
        return _mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_srli_si128(halves, 8)));
    }
#elif !defined(__POPCNT__)
    uint64_t bytes = 0;

   public:
    void add(Bitboard x) {
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        bytes += (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    }
    int total() const {
        return int((bytes * 0x0101010101010101ULL) >> 56);
    }
#else
    int sum = 0;

   public:
    void add(Bitboard x) {
        sum += bitCount(x);
    }
    int total() const {
        return sum;
    }
#endif
#if !defined(SKARVEL_TALLY_IN_SSE2)
    // One set at a time where a register holds one.
    void add(Bitboard x, Bitboard y) {
        add(x);
        add(y);
    }
    void addEachMasked(Bitboard squares, const Bitboard (&sets)[64], Bitboard mask) {
        forEachSquare(squares, [&](int s) { add(sets[s] & mask); });
    }
#endif
};

#if defined(SKARVEL_POPCNT_AT_RUN_TIME)
// The same sum by the processor's count, for code built for it.
class ProcessorTally {
    int sum = 0;

   public:
    __attribute__((always_inline)) void add(Bitboard x) { sum += processorBitCount(x); }
    __attribute__((always_inline)) void add(Bitboard x, Bitboard y) {
        sum += processorBitCount(x) + processorBitCount(y);
    }
    __attribute__((always_inline)) void addEachMasked(Bitboard squares, const Bitboard (&sets)[64],
                                                      Bitboard mask) {
        forEachSquare(squares, [&](int s) { sum += processorBitCount(sets[s] & mask); });
    }
    int total() const { return sum; }
};
#endif

// The number of legal moves of a side to move that is not in check (the
// moves of movesNotInCheck), counted by sets and not move by move: pins are
// found once from the enemy's sliders on the king's lines, instead of a test
// of each piece that may be pinned. A pawn reaching the last rank counts four
// times.
// Its one caller is the hot end of perft: kept inline there, where GCC's
// size limits would otherwise make it a call.
template <typename Tally>
__attribute__((always_inline)) inline int countNotInCheck(const Position& pos, int king) {
    const bool white = pos.onMove == 0;
    const Bitboard enemyUnion = white ? bAttacks : wAttacks;
    const Bitboard occ = pos.wPieces | pos.bPieces;
    const Bitboard own = white ? pos.wPieces : pos.bPieces;
    const Bitboard enemies = occ & ~own;
    const Bitboard empty = ~occ;
    const Bitboard lastRank = white ? RANK_8 : RANK_1;
    const Bitboard pawns = white ? pos.wPawn : pos.bPawn;
    // Three more for each pawn move that reaches the last rank (rare).
    auto promotions = [&](Bitboard a, Bitboard b, Bitboard c) {
        if (!((a | b | c) & lastRank)) return 0;
        return 3 * (bitCount(a & lastRank) + bitCount(b & lastRank) + bitCount(c & lastRank));
    };

    // The king: squares no enemy piece attacks, an enemy pawn included.
    const Bitboard enemyPawns = white ? pos.bPawn : pos.wPawn;
    const Bitboard pawnReach = white
                                   ? ((enemyPawns & ~A_FILE) << 7) | ((enemyPawns & ~H_FILE) << 9)
                                   : ((enemyPawns & ~A_FILE) >> 9) | ((enemyPawns & ~H_FILE) >> 7);
    Tally moves;
    moves.add(pieceAttacks[king] & ~own & ~enemyUnion & ~pawnReach);
    int count = 0;

    // Pinned pieces keep to their line: a pawn's steps and captures are
    // tested there, a piece's targets (a knight has none there).
    const Bitboard pinned = findPins(pos, king, [&](int f, Bitboard line) {
        if (squareMask[f] & pawns) {
            const Bitboard step = (white ? squareMask[f] >> 8 : squareMask[f] << 8) & empty;
            const Bitboard jump = (white ? (step & RANK_3) >> 8 : (step & RANK_6) << 8) & empty;
            const Bitboard targets = ((pieceAttacks[f] & enemies) | step | jump) & line;
            moves.add(targets);
            count += promotions(targets, 0, 0);
        } else {
            moves.add(pieceAttacks[f] & line);
        }
    });

    // Knights, bishops, rooks and queens that are not pinned.
    const Bitboard pieces = own & ~pawns & ~squareMask[king] & ~pinned;
    moves.addEachMasked(pieces, pieceAttacks, ~own);

    // Pawns that are not pinned, all at once. A capture lands on an enemy
    // piece and a step on an empty square, so a capture set and a step set
    // never share a square and are counted together.
    const Bitboard free = pawns & ~pinned;
    const Bitboard single = (white ? free >> 8 : free << 8) & empty;
    const Bitboard twice = (white ? (single & RANK_3) >> 8 : (single & RANK_6) << 8) & empty;
    const Bitboard left = (white ? (free & ~A_FILE) >> 9 : (free & ~A_FILE) << 7) & enemies;
    const Bitboard right = (white ? (free & ~H_FILE) >> 7 : (free & ~H_FILE) << 9) & enemies;
    moves.add(left | single, right | twice);
    count += promotions(left, right, single);

    // En passant: the pawns beside the square passed over, each on the board
    // as it will be.
    if (pos.castleStat & 128) {
        const int file = (pos.castleStat >> 4) & 7;
        const int target = white ? 40 + file : 16 + file;
        const Bitboard at = squareMask[target];
        const Bitboard takers = pawns & (white ? ((at << 9) & ~A_FILE) | ((at << 7) & ~H_FILE)
                                               : ((at >> 7) & ~A_FILE) | ((at >> 9) & ~H_FILE));
        if (at & empty)
            forEachSquare(takers, [&](int f) {
                count += !epExposesKing(pos, word(f, W_PAWN | (white ? 0 : BLACK_BIT), target, 0),
                                        king, white);
            });
    }

    // Castling: the king's step onto its square is tested as any king move.
    Move castlings[2];
    MoveSink found{castlings, castlings + 2};
    genCastling(pos, found, white);
    for (Move* m = castlings; m < found.at; ++m)
        count += moveFrom(*m) == king ? kingStepSafe(pos, moveTo(*m), white, enemyUnion)
                                      : keepsToPin(pinned, *m, king);
    return count + moves.total();
}

template <typename Tally>
__attribute__((always_inline)) inline int countLegal(const Position& pos, Move* list) {
    const bool white = pos.onMove == 0;
    const int king = white ? pos.wKingSquare : pos.bKingSquare;
    if (king == NO_KING || mayFillTheList(pos)) {
        genLegalMoves(pos, list);
        return -1;
    }
    ++mgnodes;
    inCheck = 0;
    computeAttacks(pos);
    // A king in check needs the checkers found; an enemy king in reach would
    // be taken, which making the move reports.
    const Bitboard ownUnion = white ? wAttacks : bAttacks;
    const Bitboard enemyUnion = white ? bAttacks : wAttacks;
    if (kingAttacked(king, enemyUnion) || ((white ? pos.bKing : pos.wKing) & ownUnion)) {
        legalMoves<false>(pos, list, king);
        return -1;
    }
    return countNotInCheck<Tally>(pos, king);
}

#if defined(SKARVEL_POPCNT_AT_RUN_TIME)
// Perft's leaves counted with the processor's own count, where it has one.
__attribute__((target("popcnt"))) int countLegalByProcessor(const Position& pos, Move* list) {
    return countLegal<ProcessorTally>(pos, list);
}
#endif

}  // namespace

#if defined(SKARVEL_POPCNT_AT_RUN_TIME)
bool leavesCountedByProcessor = processorCounts();
#else
bool leavesCountedByProcessor = false;
#endif

int countLegalMoves(const Position& pos, Move* list) {
#if defined(SKARVEL_POPCNT_AT_RUN_TIME)
    if (leavesCountedByProcessor) return countLegalByProcessor(pos, list);
#endif
    return countLegal<BitTally>(pos, list);
}

int genLegalCaptures(const Position& pos, Move* list) {
    if (__builtin_expect(mayFillTheList(pos), 0)) {
        // Moves past the list's end are dropped, captures among them: take
        // the captures of the full list.
        const int n = genLegalMoves(pos, list);
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (moveCaptured(list[i])) list[kept++] = list[i];
        list[kept] = 0;
        return kept;
    }
    ++mgnodes;
    const bool white = pos.onMove == 0;
    const int king = white ? pos.wKingSquare : pos.bKingSquare;
    if (king == NO_KING) {
        list[0] = 0;
        return 0;
    }
    return legalMoves<true>(pos, list, king);
}
