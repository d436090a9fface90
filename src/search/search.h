// Search: the driver with iterative deepening and the root, alpha-beta,
// quiescence, the transposition/history/killer tables, the clock and time
// budget, and the search's output lines.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "game/game.h"
#include "platform/platform.h"

constexpr int PLY = 10;  // depths are counted in tenths of a ply
// A mate scores MATE_SCORE less its distance from the root in tenths of a ply;
// every score beyond MATE_BOUND is a mate.
constexpr int MATE_SCORE = 32000;
constexpr int MATE_BOUND = 30000;

// A principal variation. Only full-width nodes add to a line, and a line of
// more than 128 moves says nothing more to a reader of the thinking output;
// longer lines (possible only through long chains of extensions) are cut.
constexpr int PV_CAPACITY = 128;
struct PvLine {
    int count;
    Move moves[PV_CAPACITY];
};

// ---- Search state (defined by think.cpp; each written by search alone but where named) ----
extern int pollnodes;        // poll mask 2^k - 1; defined by clock.cpp (budgetTime)
extern int killerPly;        // moves below the root, null moves excluded
extern Move rootMoves[255];  // root moves, 0-terminated
extern int bestRoot;         // index of the best root move
extern int bestScore;        // root score of the last root improvement
extern int lastScore;        // result of the last root search
struct RootReport {
    PvLine line;
    double elapsed;
    uint64_t nodes;
    int depth;  // plies
};
extern RootReport rootReport;  // the last root improvement, for the EPD runner
extern int rootMoveNumber;     // index in rootMoves of the root move under search
extern double searchSeconds;   // elapsed time of the last search, set by think as it ends
// The move think expects next in the position whose key is hintKey: the
// predicted reply after its own move, or the best move of an analysis.
extern Move hintMove;
extern uint64_t hintKey;
// nodes^(1 / iteration) after the last iteration that ran to its end (0 when
// none did); printed by the EPD runner.
extern double effectiveBranching;
// Forgets the last search's root report, score and branching factor, for a
// record of a tool run that may not be searched at all.
void forgetLastSearch();

// The bench: ten positions searched to fixed depths, by the bench command and
// by the search benchmark. Their node counts add up to the bench signature.
struct BenchPosition {
    const char* fen;
    int depth;
};
inline constexpr BenchPosition benchPositions[] = {
    {"rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 6},
    {"r1b2k1r/p4pbp/nq1p1Q2/2pP4/1p2R2N/6P1/P3PPBP/4K2R w - -", 7},
    {"7r/p5p1/5k2/P2pNp1P/1P1P2p1/6K1/5P2/8 w - -", 10},
    {"4nkr1/pp6/5P2/2R5/2P5/4P3/PB2KP2/8 w - - bm e4", 9},
    {"5r2/8/R4n2/5k2/2P5/4P3/PB2KP2/8 w - - bm Rxf6+", 8},
    {"4n3/r7/2P1K3/P7/5P1k/2B1P3/8/6R1 w - - bm Be5", 8},
    {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -", 32},
    {"1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -", 6},
    {"r4rk1/n1pp1ppp/p7/1pqPp3/6n1/PB1PPN1P/1PP3P1/R3QRK1 b - - bm Nxe3", 7},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4},
};
constexpr int BENCH_POSITIONS = int(sizeof benchPositions / sizeof benchPositions[0]);
constexpr double BENCH_SECONDS = 1000.0;  // the time allowance of each bench search

// ---- What a front end asks of the searches that follow (the UCI go) ----
// The clock sets no limit: a command, the depth limit or the front end's own
// node count ends the search (analysis, pondering, a search to a depth).
extern bool untimedSearch;
// 0, or the largest poll mask: a front end that must answer during a search
// at once looks at its input at least this often.
extern int pollNodesCap;
// The root searches only these moves when there are any (a 0 word ends them).
extern Move searchMovesOnly[256];

int think(int mode);  // a ThinkMode
int iterate(int depth, Position& pos, PvLine& line);
void predictMove(Position& pos);
int alphaBeta(Position& pos, int depth, int alpha, int beta, int nullFlag, PvLine& line);
int quiesce(Position& pos, int depth, int alpha, int beta);

// The search reads the input that waits every pollnodes + 1 nodes through
// inputPollHook (game/game.h).
// Plays a book move on mainBoard and announces it (1), or finds none (0); asked
// by think early in a game. Written by shell (setStateDefaults; nullptr: no book).
extern int (*bookMoveHook)();

// ---- Game start and end ----
// A new game from the start position: the engine plays black on a full clock,
// the tables and the move history are cleared.
void newGame();
// The result line of a game that is over (mate, stalemate, repetition,
// resignation, fifty moves, insufficient material); 1 when it is over.
int checkGameEnd(const Position& pos);
// No mate is possible: the kings alone, or with one knight or bishop.
bool insufficientMaterial(const Position& pos);
// When the game on mainBoard is over: its result line, "Entering forcemode."
// and force mode on; true then.
bool stopAtGameEnd();

// ---- Transposition, history and killer tables (defined by tables.cpp) ----
// What a stored score says about the position's value.
enum TableBound : int {
    BOUND_EXACT = 0,  // the value itself
    BOUND_UPPER = 1,  // no move reached alpha: the value is at most the score
    BOUND_LOWER = 2,  // a move reached beta: the value is at least the score
};
struct TTEntry {
    uint64_t key;  // 0 marks an empty entry
    int32_t depth;
    int32_t hashf;  // a TableBound
    int32_t score;
    Move move;
};
// The tables, written by search alone.
extern TTEntry* trantable;  // N + 8 entries
extern int64_t ttEntries;   // N, the number of home slots
extern uint32_t history[64][64];
extern Move killers[100];
bool allocateTable(int64_t entries);  // false when the memory cannot be had
// A new, empty table of the given size in place of the old one; false (the old
// table kept as it is) when the memory cannot be had.
bool resizeTable(int64_t entries);
void freeTable();
void clearTables();
struct ProbeResult {
    bool hit;
    Move hashMove;
    bool cutoff;
    int value;
};
ProbeResult probeTable(uint64_t key, int depth, int alpha, int beta);
void storeEntry(uint64_t key, int depth, int hashf, int score, Move move);
// Returns true when the counters overflowed (and were shifted down).
bool creditHistory(Move move, int depth);
void ageHistory();

// ---- Clock and time budget ----
extern double limitA, limitB, limitC;  // written by search (the budget) and shell (UCI go)
extern int assumedNps;                 // written by search
void budgetTime(int mode);
void calibrateSpeed();

// ---- Output ----
void printThinking(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line);
// Called with every thinking line, also when it is not printed (nullptr: none).
// Written by shell (the UCI front end as it starts).
extern void (*thinkingHook)(int depth, int score, double elapsed, uint64_t nodeCount,
                            const PvLine& line);
void printKibitz(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line);
