// Static evaluation: mobility, material, piece-square tables, three pawn-structure
// terms per pawn and king placement, summed from White's point of view.
#include "eval/eval.h"
#include "moves/moves.h"

// Without a count instruction a 32-bit target counts the evaluation's sets in
// SSE2 registers, two sets to a register (see setCountTerms).
#if defined(SKARVEL_SCAN_32) && !defined(__POPCNT__) && defined(__SSE2__)
#define SKARVEL_EVAL_COUNTS_IN_SSE2 1
#endif

namespace {

// Tables are written as boards, rank 8 on top and the a-file on the left, so the
// entry of square s (h1 = 0) stands at index 63 - s of the picture.
struct SquareTable {
    int value[64];
    constexpr int operator[](int s) const { return value[s]; }
};
constexpr SquareTable fromBoard(const int (&picture)[64]) {
    SquareTable bySquare{};
    for (int s = 0; s < 64; ++s) bySquare.value[s] = picture[63 - s];
    return bySquare;
}

// clang-format off
constexpr SquareTable pawnTable = fromBoard({
     0,  0,  0,  0,  0,  0,  0,  0,
    40, 40, 40, 40, 40, 40, 40, 40,
    30, 30, 30, 30, 30, 30, 30, 30,
    18, 18, 18, 18, 18, 18, 18, 18,
    10, 10, 10, 10, 10, 10, 10, 10,
     5,  5,  5,  5,  5,  5,  5,  5,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
});

constexpr SquareTable knightTable = fromBoard({
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   6,   6,   6,   6,   0, -10,
    -10,   0,   6,  12,  12,   6,   0, -10,
    -10,   0,   6,  12,  12,   6,   0, -10,
    -10,   0,   6,   6,   6,   6,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
});

constexpr SquareTable bishopTable = fromBoard({
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
});

// A middle-game king belongs behind its pawns, best on the castled squares.
constexpr SquareTable kingMiddleWhite = fromBoard({
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  40, -20,   0, -20,  40,  20,
});

constexpr SquareTable kingMiddleBlack = fromBoard({
      0,  20,  40, -20,   0, -20,  40,  20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
});

// In the ending the king walks to the centre.
constexpr SquareTable kingEndTable = fromBoard({
    -80, -60, -50, -40, -40, -50, -60, -80,
    -60, -45, -35, -20, -20, -35, -45, -60,
    -50, -35, -20, -10, -10, -20, -35, -50,
    -40, -20, -10,   0,   0, -10, -20, -40,
    -40, -20, -10,   0,   0, -10, -20, -40,
    -50, -35, -20, -10, -10, -20, -35, -50,
    -60, -45, -35, -20, -20, -35, -45, -60,
    -80, -60, -50, -40, -40, -50, -60, -80,
});
// clang-format on

constexpr int PAWN_VALUE = 100;
constexpr int KNIGHT_VALUE = 300;
constexpr int BISHOP_VALUE = 330;
constexpr int ROOK_VALUE = 500;
constexpr int QUEEN_VALUE = 900;
constexpr int KING_VALUE = 3000;

constexpr int DOUBLED_PAWN = 10;
constexpr int FREE_PATH = 25;
constexpr int DEFENDED_PAWN = 15;
constexpr int MISSING_SHELTER = 25;
constexpr int MOBILITY_PER_SQUARE = 4;
// More pieces than this on the board (kings and pawns counted) is a middle game.
constexpr int MIDDLE_GAME_PIECES = 15;

// The square-by-square terms of a white pawn: its square and a free path.
inline int whitePawnTerms(const Position& pos, int s) {
    int p = pawnTable[s];
    if ((whiteFreePathStops[s] & pos.bPawn) == 0) p += FREE_PATH;
    return p;
}

inline int blackPawnTerms(const Position& pos, int s) {
    int q = -pawnTable[63 - s];
    if ((blackFreePathStops[s] & pos.wPawn) == 0) q -= FREE_PATH;
    return q;
}

#if defined(SKARVEL_EVAL_COUNTS_IN_SSE2)
// The terms that count whole sets: mobility, the pawns' values with their
// squares' and their neighbour terms (as the other targets' pawnNeighbourTerms
// counts them), rooks and queens, summed from White's point of view, and the
// number of pieces on the board (kings and pawns counted). Each register holds
// a set of White and one of Black, or two sets that add up; their bits are
// summed per byte, the bytes of each half by psadbw, and the halves' counts,
// packed to 16-bit words, are weighed and added by pmaddwd.
struct SetCounts {
    int terms;
    int pieces;
};
inline __m128i pairOf(const Bitboard& x, const Bitboard& y) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&x)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&y)));
}
// The number of set bits of each 64-bit half, in the low word of the half.
inline __m128i halfCounts(__m128i v) {
    return _mm_sad_epu8(byteCounts(v), _mm_setzero_si128());
}
// The pawns' values with their squares' values, which go by rank: byte k of
// a set holds rank 8 - k, and a black pawn's square value is that of the
// square mirrored (rank k + 1).
constexpr bool sameAlongEachRank(const SquareTable& table) {
    for (int s = 0; s < 64; ++s)
        if (table[s] != table[s & ~7]) return false;
    return true;
}
static_assert(sameAlongEachRank(pawnTable), "the pawns' square values are counted by rank");
inline __m128i pawnValues(__m128i pawns) {
    const __m128i ranks = byteCounts(pawns);
    const __m128i white = _mm_unpacklo_epi8(ranks, _mm_setzero_si128());
    const __m128i black = _mm_unpackhi_epi8(ranks, _mm_setzero_si128());
    auto w = [](int k) { return short(PAWN_VALUE + pawnTable[8 * (7 - k)]); };
    auto b = [](int k) { return short(-PAWN_VALUE - pawnTable[8 * k]); };
    return _mm_add_epi32(
        _mm_madd_epi16(white, _mm_setr_epi16(w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7))),
        _mm_madd_epi16(black, _mm_setr_epi16(b(0), b(1), b(2), b(3), b(4), b(5), b(6), b(7))));
}
inline SetCounts setCountTerms(const Position& pos) {
    const __m128i pawns = pairOf(pos.wPawn, pos.bPawn);
    const __m128i aFile = _mm_set1_epi64x(A_FILE), hFile = _mm_set1_epi64x(H_FILE);
    const __m128i white = _mm_set_epi32(0, 0, -1, -1);
    // Defended: a pawn of its own colour diagonally behind it; White's
    // defenders stand a rank below (towards the higher bits), Black's above.
    const __m128i notA = _mm_andnot_si128(aFile, pawns), notH = _mm_andnot_si128(hFile, pawns);
    const __m128i below = _mm_or_si128(_mm_srli_epi64(notH, 7), _mm_srli_epi64(notA, 9));
    const __m128i above = _mm_or_si128(_mm_slli_epi64(notA, 7), _mm_slli_epi64(notH, 9));
    const __m128i defended = _mm_and_si128(
        pawns, _mm_or_si128(_mm_and_si128(white, below), _mm_andnot_si128(white, above)));
    // Doubled: a pawn of its own colour further along its file. A file with
    // n pawns has n - 1 of them whichever way it is looked along, so both
    // colours look the same way.
    __m128i span = _mm_srli_epi64(pawns, 8);
    span = _mm_or_si128(span, _mm_srli_epi64(span, 8));
    span = _mm_or_si128(span, _mm_srli_epi64(span, 16));
    span = _mm_or_si128(span, _mm_srli_epi64(span, 32));
    const __m128i doubled = _mm_and_si128(pawns, span);

    // Pairs of counts as 32-bit values, then as 16-bit words for the weights.
    const __m128i mobilityAndDefended =
        _mm_packs_epi32(halfCounts(pairOf(wAttacks, bAttacks)), halfCounts(defended));
    const __m128i doubledAndRooks =
        _mm_packs_epi32(halfCounts(doubled), halfCounts(pairOf(pos.wRook, pos.bRook)));
    const __m128i queensAndPieces = _mm_packs_epi32(halfCounts(pairOf(pos.wQueen, pos.bQueen)),
                                                    halfCounts(pairOf(pos.wPieces, pos.bPieces)));
    const __m128i weighed = _mm_madd_epi16(
        _mm_packs_epi32(mobilityAndDefended, doubledAndRooks),
        _mm_setr_epi16(MOBILITY_PER_SQUARE, -MOBILITY_PER_SQUARE, DEFENDED_PAWN, -DEFENDED_PAWN,
                       -DOUBLED_PAWN, DOUBLED_PAWN, ROOK_VALUE, -ROOK_VALUE));
    // The queens' term first, the pieces second.
    const __m128i queensTermAndPieces =
        _mm_madd_epi16(_mm_packs_epi32(queensAndPieces, _mm_setzero_si128()),
                       _mm_setr_epi16(QUEEN_VALUE, -QUEEN_VALUE, 1, 1, 0, 0, 0, 0));
    const int pieces = _mm_cvtsi128_si32(_mm_shuffle_epi32(queensTermAndPieces, 1));
    __m128i sum = _mm_add_epi32(_mm_add_epi32(weighed, queensTermAndPieces), pawnValues(pawns));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return {_mm_cvtsi128_si32(sum) - pieces, pieces};
}
#else
// Every square on the same file beyond a square of b, towards the eighth
// rank (Up) or the first.
template <bool Up>
inline Bitboard fileSpan(Bitboard b) {
    b = Up ? b >> 8 : b << 8;
    b |= Up ? b >> 8 : b << 8;
    b |= Up ? b >> 16 : b << 16;
    b |= Up ? b >> 32 : b << 32;
    return b;
}

// The terms a pawn owes to its neighbours, counted over whole sets: doubled
// (a pawn of its own colour further up its file) and defended (a pawn of its
// own colour diagonally behind it). White's point of view.
template <int (*count)(Bitboard)>
inline int pawnNeighbourTerms(const Position& pos) {
    const Bitboard w = pos.wPawn, b = pos.bPawn;
    const Bitboard wDefended = w & (((w & ~H_FILE) >> 7) | ((w & ~A_FILE) >> 9));
    const Bitboard bDefended = b & (((b & ~A_FILE) << 7) | ((b & ~H_FILE) << 9));
    const Bitboard wDoubled = w & fileSpan<false>(w);
    const Bitboard bDoubled = b & fileSpan<true>(b);
    return DEFENDED_PAWN * (count(wDefended) - count(bDefended)) -
           DOUBLED_PAWN * (count(wDoubled) - count(bDoubled));
}
#endif

// Penalty for each of the two shelter squares in front of a castled king that
// holds no pawn of the king's colour.
inline int missingShelter(const Position& pos, int a, int b, int pawn) {
    return MISSING_SHELTER * ((pos.mailbox[a] != pawn) + (pos.mailbox[b] != pawn));
}

// The evaluation with the given count of a set's squares.
template <int (*count)(Bitboard)>
__attribute__((always_inline)) inline int evaluateWith(const Position& pos, int depth) {
    computeAttacks(pos);

    // The side to move can take the enemy king: the previous move was illegal.
    if (pos.onMove == 0 ? kingAttacked(pos.bKingSquare, wAttacks)
                        : kingAttacked(pos.wKingSquare, bAttacks))
        return depth - rootDepth + 32700;

#if defined(SKARVEL_EVAL_COUNTS_IN_SSE2)
    const SetCounts counts = setCountTerms(pos);
    int sum = counts.terms;
    const bool middleGame = counts.pieces > MIDDLE_GAME_PIECES;
#else
    int sum = MOBILITY_PER_SQUARE * count(wAttacks) - MOBILITY_PER_SQUARE * count(bAttacks);
    const bool middleGame = count(pos.wPieces | pos.bPieces) > MIDDLE_GAME_PIECES;
    if (pos.wPawn | pos.bPawn) sum += pawnNeighbourTerms<count>(pos);
#endif

    // Every piece of the board by its code; empty squares add nothing.
#if defined(SKARVEL_EVAL_COUNTS_IN_SSE2)
    // The pawns' values and their squares' are counted with the sets; what is
    // left of them is the free paths.
    int freePaths = 0;
    forEachSquare(pos.wPawn, [&](int s) { freePaths += (whiteFreePathStops[s] & pos.bPawn) == 0; });
    forEachSquare(pos.bPawn, [&](int s) { freePaths -= (blackFreePathStops[s] & pos.wPawn) == 0; });
    sum += FREE_PATH * freePaths;
#else
    forEachSquare(pos.wPawn, [&](int s) { sum += PAWN_VALUE + whitePawnTerms(pos, s); });
    forEachSquare(pos.bPawn, [&](int s) { sum += -PAWN_VALUE + blackPawnTerms(pos, s); });
#endif
    forEachSquare(pos.wKnight, [&](int s) { sum += KNIGHT_VALUE + knightTable[s]; });
    forEachSquare(pos.bKnight, [&](int s) { sum -= KNIGHT_VALUE + knightTable[63 - s]; });
    forEachSquare(pos.wBishop, [&](int s) { sum += BISHOP_VALUE + bishopTable[s]; });
    forEachSquare(pos.bBishop, [&](int s) { sum -= BISHOP_VALUE + bishopTable[63 - s]; });
#if !defined(SKARVEL_EVAL_COUNTS_IN_SSE2)
    sum += ROOK_VALUE * (count(pos.wRook) - count(pos.bRook));
    sum += QUEEN_VALUE * (count(pos.wQueen) - count(pos.bQueen));
#endif

    forEachSquare(pos.wKing, [&](int s) {
        sum += KING_VALUE;
        if (middleGame) {
            sum += kingMiddleWhite[s];
            if (s == 1)
                sum -= missingShelter(pos, 9, 10, W_PAWN);  // g1: g2, f2
            else if (s == 5)
                sum -= missingShelter(pos, 13, 12, W_PAWN);  // c1: c2, d2
        } else {
            sum += kingEndTable[pos.wKingSquare];
        }
    });
    forEachSquare(pos.bKing, [&](int s) {
        sum -= KING_VALUE;
        if (middleGame) {
            sum -= kingMiddleBlack[s];
            if (s == 57)
                sum += missingShelter(pos, 49, 50, B_PAWN);  // g8: g7, f7
            else if (s == 61)
                sum += missingShelter(pos, 53, 52, B_PAWN);  // c8: c7, d7
        } else {
            sum -= kingEndTable[pos.bKingSquare];
        }
    });
    return pos.onMove == 0 ? sum : -sum;
}

// A build that counts sets in general-purpose registers without the
// processor's instruction has a copy of the evaluation built for it, taken
// where the processor has it. The 32-bit build counts in SSE2 registers.
#if defined(SKARVEL_POPCNT_AT_RUN_TIME) && !defined(SKARVEL_EVAL_COUNTS_IN_SSE2)
__attribute__((target("popcnt"))) int evaluateByProcessor(const Position& pos, int depth) {
    return evaluateWith<processorBitCount>(pos, depth);
}
#endif

}  // namespace

#if defined(SKARVEL_POPCNT_AT_RUN_TIME) && !defined(SKARVEL_EVAL_COUNTS_IN_SSE2)
bool setsCountedByProcessor = processorCounts();
#else
bool setsCountedByProcessor = false;
#endif

int evaluate(const Position& pos, int depth) {
#if defined(SKARVEL_POPCNT_AT_RUN_TIME) && !defined(SKARVEL_EVAL_COUNTS_IN_SSE2)
    if (setsCountedByProcessor) return evaluateByProcessor(pos, depth);
#endif
    return evaluateWith<bitCount>(pos, depth);
}
