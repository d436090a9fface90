// The full-width node: a fail-hard alpha-beta over legal moves with depths in
// tenths of a ply, a transposition table, a null move and fractional extensions.
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "eval/eval.h"
#include "moves/moves.h"
#include "search/search_internal.h"

namespace {

constexpr int HORIZON = 3;  // a node with this much depth or less only resolves captures
constexpr int NULL_MOVE_REDUCTION = 30;
constexpr int NULL_MOVE_MIN_PIECES = 9;  // more than this on the board, kings and pawns included

constexpr int CAPTURE_EXTENSION = 6;
constexpr int CHECK_EXTENSION = 7;
constexpr int SINGLE_REPLY_EXTENSION = 8;
constexpr int MAX_EXTENSION = 9;  // a move always costs at least a tenth of a ply

constexpr int HASH_MOVE_SCORE = 5000000;
constexpr int KILLER_SCORE = 4900000;
constexpr int SPECIAL_SCORE = 4500000;
constexpr int CAPTURE_SCORE = 4000000;
constexpr Move FROM_TO_BITS = (Move(63) << 16) | (Move(63) << 5);

// Places after the last score that placeBest may read, holding INT_MIN.
constexpr int SCORE_PADDING = 3;

constexpr int ROOT_BEST = 299;  // no root move has raised alpha yet
constexpr int MAX_MOVES = 250;

// Whether the side to move is in check, from the attack maps of this position.
inline bool sideToMoveAttacked(const Position& pos) {
    return pos.onMove == 0 ? kingAttacked(pos.wKingSquare, bAttacks)
                           : kingAttacked(pos.bKingSquare, wAttacks);
}

// A pawn next to either king makes zugzwang and mating attacks likely enough
// that passing is no test of the position.
inline bool pawnTouchesKing(const Position& pos) {
    if (pos.wKingSquare < 64 && (kingAttacks[pos.wKingSquare] & pos.bPawn)) return true;
    if (pos.bKingSquare < 64 && (kingAttacks[pos.bKingSquare] & pos.wPawn)) return true;
    return false;
}

// How many records of the history hold a key of each slot (the low bits of
// the key), for the records before the node under search: a key whose slot no
// earlier record shares cannot repeat, and most nodes are told so with one
// look-up. The root fills it; every move the full-width search makes and takes
// back adds its record and takes it off again.
constexpr uint32_t KEY_SLOTS = 2048;
uint16_t keysInSlot[KEY_SLOTS];

inline uint32_t keySlot(uint64_t key) {
    return uint32_t(key) & (KEY_SLOTS - 1);
}

// The repetition of any earlier position of the game or of the line is a draw.
inline bool repeatsEarlierPosition(const Position& pos) {
    const uint64_t key = pos.hashkey;
    const int last = pos.gamePly - 2;
    if (last < 0) return false;
    // The record of the move that led here is no earlier position; after a
    // null move its key is not the node's own.
    const uint32_t slot = keySlot(key);
    if (keysInSlot[slot] == (keySlot(moveHistory[last + 1].key) == slot)) return false;
    int i = 0;
    // A repetition is rare, so nearly every call reads the whole history:
    // four records a step with one branch for the four.
    for (; i + 3 <= last; i += 4) {
        if ((moveHistory[i].key == key) | (moveHistory[i + 1].key == key) |
            (moveHistory[i + 2].key == key) | (moveHistory[i + 3].key == key))
            return true;
    }
    for (; i <= last; ++i)
        if (moveHistory[i].key == key) return true;
    return false;
}

// Every rule is worked out and the first that applies wins, in selections
// rather than branches: which rule applies to a move is hard to foresee.
// The key a move most likely leads to: right for every ordinary move or capture
// that keeps the castling rights and is no double step. It only asks the memory
// for a table bucket early, so a wrong guess costs nothing but the fetch.
inline uint64_t likelyKeyAfter(const Position& pos, Move m) {
    const int p = movePiece(m), x = moveCaptured(m), t = moveTo(m);
    if (p >= 24 || x >= 24) return pos.hashkey;
    uint64_t key =
        pos.hashkey ^ sideKey ^ pieceKeys[p][moveFrom(m)] ^ pieceKeys[p][t] ^ pieceKeys[x][t];
    if (pos.castleStat & 128) key ^= epKey[(pos.castleStat >> 4) & 7];
    return key;
}

int orderScore(Move m, Move hashMove, Move killer) {
    int score = int(history[moveFrom(m)][moveTo(m)]);
    score = moveSpecial(m) ? SPECIAL_SCORE + moveSpecial(m) : score;
    score = moveCaptured(m) ? CAPTURE_SCORE + 2 * moveCaptured(m) - movePiece(m) : score;
    score = (killer != 0) & (((m ^ killer) & FROM_TO_BITS) == 0) ? KILLER_SCORE : score;
    return m == hashMove ? HASH_MOVE_SCORE : score;
}

// One pass of the exchange sort by descending score: every later move that
// scores strictly more than the one in place i changes places with it.
inline void placeBest(Move* list, int* score, int i, int n) {
    Move held = list[i];
    int heldScore = score[i];
    int k = i + 1;
    const auto exchange = [&] {
        const Move m = list[k];
        const int s = score[k];
        list[k] = held;
        score[k] = heldScore;
        held = m;
        heldScore = s;
    };
#if defined(__SSE2__)
    // Four scores compared at once: most groups hold none above the held one,
    // and a group that does is entered at its first such score, so the
    // exchanges are those of the one-by-one pass. The scores end in
    // SCORE_PADDING places that no score is below.
    while (k < n) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(score + k));
        const int above =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(four, _mm_set1_epi32(heldScore))));
        if (above == 0) {
            k += 4;
            continue;
        }
        k += __builtin_ctz(unsigned(above));
        exchange();
        ++k;
    }
#else
    for (; k < n; ++k)
        if (score[k] > heldScore) exchange();
#endif
    list[i] = held;
    score[i] = heldScore;
}

}  // namespace

int fiftyMoveStart = NO_FIFTY_MOVE_RULE;

namespace {

// A hundred plies without a capture or a pawn move lie behind pos. The game's
// moves since fiftyMoveStart are such plies by its definition; the search's
// own are read from their records.
bool fiftyMovesPassed(const Position& pos) {
    if (pos.gamePly - fiftyMoveStart < 100) return false;
    const int from = fiftyMoveStart > 0 ? fiftyMoveStart : 0;
    for (int i = pos.gamePly - 1; i >= from && i < MOVE_HISTORY_SIZE; --i) {
        const Move m = moveHistory[i].move;
        if (moveCaptured(m) != EMPTY || (movePiece(m) & 15) == W_PAWN) return false;
    }
    return true;
}

}  // namespace

void countHistoryKeys(const Position& pos) {
    memset(keysInSlot, 0, sizeof keysInSlot);
    for (int i = 0; i < pos.gamePly; ++i) ++keysInSlot[keySlot(moveHistory[i].key)];
}

int alphaBeta(Position& pos, int depth, int alpha, int beta, int nullFlag, PvLine& line) {
    const bool root = depth >= rootDepth;

    if (!root) {
        if (repeatsEarlierPosition(pos) || fiftyMovesPassed(pos)) {
            line.count = 0;
            return 0;
        }
        if (ply >= MAX_FULL_WIDTH_PLY) {
            line.count = 0;
            const int stand = evaluate(pos, depth);
            return stand <= alpha ? alpha : stand >= beta ? beta : stand;
        }
    }

    // A horizon node evaluates first: the static score is worked out while the
    // table entry is still on its way from memory.
    const bool horizon = depth <= HORIZON && !root;
    const int stand = horizon ? evaluate(pos, depth) : 0;

    const uint64_t key = pos.hashkey;
    const ProbeResult probe = probeTable(key, depth, alpha, beta);
    const Move hashMove = probe.hit ? probe.hashMove : 0;
    if (probe.cutoff && !root) {
        line.count = 0;
        return probe.value;
    }

    if (horizon) {
        line.count = 0;
        return quiesceFrom(pos, depth, alpha, beta, stand);
    }

    // A child's table bucket comes from memory in about the time a horizon
    // child takes to evaluate, and a child above the horizon probes at once:
    // the buckets of the null move's and the hash move's children, the first
    // to be searched, are asked for while the moves are generated and ordered.
    if (!root && nullFlag == 0) prefetchEntry(pos.hashkey ^ sideKey);
    // The key the move about to be made most likely leads to, with its bucket
    // asked for (none: no bucket).
    BucketAhead asked = {0, nullptr};
    if (!root && hashMove) asked = prefetchEntry(likelyKeyAfter(pos, hashMove));

    Move list[MOVE_LIST_SIZE];
    int score[MOVE_LIST_SIZE + SCORE_PADDING];
    int n = 0;
    int best;
    bool inCheckHere;
    if (root) {
        while (rootMoves[n]) {
            list[n] = rootMoves[n];
            ++n;
        }
        list[n] = 0;
        best = ROOT_BEST;
        countHistoryKeys(pos);
        computeAttacks(pos);
        inCheckHere = sideToMoveAttacked(pos);
    } else {
        n = genLegalMoves(pos, list);
        best = n;
        inCheckHere = inCheck != 0;
    }

    if (n == 0) {
        line.count = 0;
        if (sideToMoveAttacked(pos)) {
            const int mated = rootDepth - depth - MATE_SCORE;
            return alpha > mated ? alpha : mated;
        }
        return alpha > 0 ? alpha : 0;
    }

    // Hash move, killer, castling and quiet promotions, captures by victim and
    // attacker, then the history counters.
    if (!root) {
        const Move killer = killerPly < KILLER_SLOTS ? killers[killerPly] : 0;
        for (int i = 0; i < n; ++i) score[i] = orderScore(list[i], hashMove, killer);
        for (int i = 0; i < SCORE_PADDING; ++i) score[n + i] = INT_MIN;
    }
    // Without a hash move the first move is known once its place is filled:
    // its child's bucket comes during the null move's search.
    int sorted = 0;  // places before this one hold their final moves
    if (!root && !hashMove) {
        placeBest(list, score, 0, n);
        sorted = 1;
        asked = prefetchEntry(likelyKeyAfter(pos, list[0]));
    }

    PvLine childLine;
    childLine.count = 0;
    childLine.moves[0] = 0;

    // Null move: let the opponent move twice; if even that does not bring the
    // score below beta, the position is good enough to cut.
    if (!root && nullFlag == 0 && !inCheckHere &&
        bitCount(pos.wPieces | pos.bPieces) > NULL_MOVE_MIN_PIECES && !pawnTouchesKing(pos)) {
        const uint32_t oldCastleStat = pos.castleStat;
        makeNullPly();
        pos.onMove ^= 1;
        pos.hashkey ^= sideKey;
        pos.castleStat &= 15;
        const int nullScore =
            -alphaBeta(pos, depth - NULL_MOVE_REDUCTION, -beta, -beta + 1, 1, childLine);
        unmakeNullPly();
        pos.onMove ^= 1;
        pos.hashkey ^= sideKey;
        pos.castleStat = oldCastleStat;
        if (nullScore >= beta) return beta;
    }

    int hashf = BOUND_UPPER;
    int movenum = 0;
    BucketAhead next = {0, nullptr};  // the same for the move after it
    for (; movenum < n; ++movenum) {
        // The exchange sort fills each place just before its move is searched,
        // so a cutoff spares sorting the rest, except that the next place is
        // filled one move early: its child's bucket is asked for during this
        // move's search and is there when that child probes.
        if (!root) {
            if (movenum >= sorted) {
                placeBest(list, score, movenum, n);
                sorted = movenum + 1;
            }
            if (movenum + 1 < n) {
                placeBest(list, score, movenum + 1, n);
                sorted = movenum + 2;
                next = prefetchEntry(likelyKeyAfter(pos, list[movenum + 1]));
            }
        }
        Move& m = list[movenum];
        const Move played = m;
        if (root) {
            rootMoveNumber = movenum;
            reportRootMove(movenum);
        }
        makeMove(pos, m);
        expectBucket(pos.hashkey, asked);
        asked = next;
        next = {0, nullptr};
        countNode();
        if (searchError) {
            traceSearchError('S', depth, pos, played);
            return 0;
        }
        const uint32_t madeSlot = keySlot(moveHistory[pos.gamePly - 1].key);
        ++keysInSlot[madeSlot];

        int extension = (moveCaptured(played) != 0) * CAPTURE_EXTENSION +
                        inCheckHere * CHECK_EXTENSION +
                        ((movenum == 0) & (n == 1)) * SINGLE_REPLY_EXTENSION;
        if (extension >= PLY) extension = MAX_EXTENSION;

        ++killerPly;
        const int value = -alphaBeta(pos, depth - PLY + extension, -beta, -alpha, 0, childLine);
        --killerPly;

        unmakeMove(pos, m);
        --keysInSlot[madeSlot];
        if (pos.hashkey != key) {
            logPrintf(LOG_CONSOLE, "Hashing problem: was %" PRIX64 " now %" PRIX64 "\n", key,
                      pos.hashkey);
            displayBoard(pos, 0);
            displayBoard(pos, 0);
            printMove(LOG_CONSOLE_AND_FILE, m);
            logPrintf(LOG_CONSOLE_AND_FILE, "\n");
        }
        if (searchError) {
            traceSearchError('T', depth, pos, m);
            return 0;
        }
        // A search stopped inside this move's subtree brings back no value,
        // only the edge of a window: taken as a score it would fail high or
        // low here and leave a bound in the table that nothing proved (with a
        // window open to the edge of the score range, a mate).
        if (endSearch == STOP_NOW) return alpha;

        if (value >= beta) {
            if (root) {
                logPrintf(LOG_CONSOLE, "fail-high: %d>=%d ", value, beta);
                printMove(LOG_CONSOLE, m);
                logPrintf(LOG_CONSOLE, "\n");
                if (endSearch < STOP_NOW) bestRoot = movenum;
            }
            storeEntry(key, depth, BOUND_LOWER, beta, m);
            if (moveCaptured(m) && killerPly < KILLER_SLOTS) killers[killerPly] = m;
            if (creditHistory(m, depth))
                logPrintf(LOG_CONSOLE, "History overflow: n=%d\n", int(uint32_t(nodes)));
            return beta;
        }
        if (value > alpha) {
            extendLine(line, m, childLine);
            alpha = value;
            best = movenum;
            hashf = BOUND_EXACT;
            if (root && endSearch < STOP_NOW) {
                bestRoot = movenum;
                bestScore = value;
                reportRootImprovement(value, line);
            }
        }

        if (endSearch == STOP_NOW) return alpha;
        if ((endSearch == STOP_LIMIT_A || endSearch == STOP_LIMIT_B) && inSearch > 1 && root)
            return alpha;
        if (movenum > MAX_MOVES) {
            logPrintf(LOG_CONSOLE, "Error: more than 250 moves\n");
            return alpha;
        }
    }

    // Fixed diagnostic texts: GUIs and logs match them as they are; keep them byte for byte.
    if (best > 200 && depth == PLY && rootDepth == PLY) {
        logPrintf(LOG_CONSOLE, "in Spot J2; depth %d  alpha %d  beta %d  hashf %d  best %d:\n",
                  depth, alpha, beta, hashf, best);
        logPrintf(LOG_CONSOLE, "inSearch=%d endSearch=%d inPonder=%d\n", inSearch, endSearch,
                  inPonder);
        logPrintf(LOG_CONSOLE, "ErrorJ: best=%d movenum=%d\n", best, movenum);
        displayBoard(pos, 1);
        listMoves(list);
    }
    storeEntry(key, depth, hashf, alpha, hashf == BOUND_EXACT ? list[best] : 0);
    if (killerPly < KILLER_SLOTS) killers[killerPly] = childLine.moves[0];
    // Fixed diagnostic text: GUIs and logs match it as it is; keep it byte for byte.
    if (hashf == BOUND_EXACT && best < 200 && creditHistory(list[best], depth))
        logPrintf(LOG_CONSOLE, "hist2 overflow n=%d\n", int(uint32_t(nodes)));
    return alpha;
}
