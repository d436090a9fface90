// Search: the request a front end makes and the result it gets back, the
// driver with iterative deepening and the root, alpha-beta, quiescence, the
// transposition/history/killer tables, the clock and time budget, and the
// xboard thinking lines.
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
extern int selDepth;           // the deepest ply below the root this iteration reached
extern double searchSeconds;   // elapsed time of the last search, set as it ends
// The move expected next in the position whose key is hintKey: the predicted
// reply after the engine's own move, or the best move of an analysis; written
// by the search (pondering, analysis) and by the xboard side's think.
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

// ---- A search: what a front end asks for, what it gets back ----
// The time the search may use: the engine's clock and its control, as the
// budget reads them.
struct SearchClock {
    double remaining = 0;  // seconds on the engine's clock
    int controlMoves = 0;  // moves per control counted from the game's start, 0 = whole game
    double increment = 0;  // seconds added per move (whole seconds from xboard's level)
    double perMove = 0;    // every move gets this long, 0 when the control applies
    bool timed = true;     // false: no clock limit (a command, a depth or node limit ends it)
};

// Figures of a line at the root: a new best move, or an iteration's end.
struct SearchProgress {
    int depth;  // plies
    int score;
    double elapsed;
    uint64_t nodes;
    const PvLine& line;
    int selDepth = 0;  // the deepest ply the iteration reached, quiescence included
    int multiPv = 0;   // 1 to N: the line's rank among several best lines; 0: one line only
};

// Where a search's progress goes: each front end writes it in its own protocol.
class SearchReporter {
   public:
    virtual ~SearchReporter() = default;
    // A root move has raised the score, or an iteration has ended with this line.
    virtual void rootLine(const SearchProgress& progress) = 0;
    // An iteration has ended (after its line).
    virtual void iterationEnded(const SearchProgress&) {}
    // The root is about to search its move number (from 1) of this iteration.
    virtual void rootMove(Move, int, double /*elapsed*/) {}
};

// The thinking lines of an xboard interface ("# " in front while pondering),
// shown when posting is on or in analyze mode, and the kibitz lines.
class ThinkingLines : public SearchReporter {
   public:
    void rootLine(const SearchProgress& progress) override;
    void iterationEnded(const SearchProgress& progress) override;
};
extern ThinkingLines thinkingLines;  // holds no state: nothing writes it

constexpr int MULTI_PV_MAX = 64;  // the most best lines one search gives

// What a front end asks of one search.
struct SearchRequest {
    int mode = THINK_PLAY;   // a ThinkMode
    int depthLimit = 0;      // 0 or the last iteration in plies
    uint64_t nodeLimit = 0;  // 0 or the nodes after which the search stops
    SearchClock clock;
    // The root searches only these moves when there are any (a 0 word ends them).
    const Move* searchMoves = nullptr;
    // 0, or the largest poll mask: a front end that must answer during a search
    // at once looks at its input at least this often.
    int pollCap = 0;
    // Asked for a move early in a game before the search (nullptr: no book); 0
    // when the book has none.
    Move (*bookMove)() = nullptr;
    SearchReporter* reporter = &thinkingLines;
    // The search scores a position as a draw once a hundred plies have passed
    // without a capture or a pawn move, counted from lastIrreversible: for a
    // front end whose interface, not the engine, ends the game by the rule.
    bool fiftyMoveRule = false;
    // The best this many root moves are searched, each with its own line, the
    // lines reported by rank at the end of every iteration; 1: the best move only.
    int multiPv = 1;  // 1 to MULTI_PV_MAX
};

// What one search gives back; it has played nothing on the game.
struct SearchResult {
    Move best = 0;          // 0 when the root has no move (or the search was given up)
    Move reply = 0;         // the move the line expects in reply, 0 when none
    bool fromBook = false;  // best is the book's move; nothing was searched
    int bestIndex = 0;      // best's place among the root moves
    int rootMoveCount = 0;
    int score = 0;
    int depth = 0;  // the last iteration in plies
    uint64_t nodes = 0;
    double elapsed = 0;      // when the last iteration ended
    bool mateFound = false;  // the search ended on a mate score
    // The last line reported within the time, from the root, with its depth
    // and score (the line is empty when none was).
    PvLine line{};
    int lineDepth = 0;
    int lineScore = 0;
};

// The request as the game's own state gives it: the mode, the clock and its
// control, the depth limit of sd (or of a tool run), the thinking lines.
SearchRequest gameSearchRequest(int mode);
SearchResult search(const SearchRequest& request);
int iterate(int depth, Position& pos, PvLine& line);
void predictMove(Position& pos);
int alphaBeta(Position& pos, int depth, int alpha, int beta, int nullFlag, PvLine& line);
int quiesce(Position& pos, int depth, int alpha, int beta);

// Reads the input that waits while a search runs, every pollnodes + 1 nodes;
// written by shell (set by the front end; nullptr: the search reads no input).
extern void (*inputPollHook)();

// ---- Transposition, history and killer tables (defined by tables.cpp) ----
// What a stored score says about the position's value.
enum TableBound : int {
    BOUND_EXACT = 0,  // the value itself
    BOUND_UPPER = 1,  // no move reached alpha: the value is at most the score
    BOUND_LOWER = 2,  // a move reached beta: the value is at least the score
};
// An entry in 16 bytes, so that a bucket of four spans one or two cache
// lines: the score and the move as they are, the position's key, bound and
// depth packed in one word (tables.cpp).
struct TTEntry {
    uint64_t tag;
    int32_t score;
    Move move;
};
// The tables, written by search alone.
extern TTEntry* trantable;  // N + 8 entries
extern int64_t ttEntries;   // N, the number of home slots
// What an entry holds, unpacked; key 0 marks an empty entry.
struct TableSlot {
    uint64_t key;
    int depth;
    int hashf;  // a TableBound
    int score;
    Move move;
};
TableSlot readSlot(int64_t slot);  // slot < N + 8
extern uint32_t history[64][64];
extern Move killers[100];
bool allocateTable(int64_t entries);  // false when the memory cannot be had
// A new, empty table of the given size in place of the old one; false (the old
// table kept as it is) when the memory cannot be had.
bool resizeTable(int64_t entries);
void freeTable();
void clearTables();
// Per mille of the table's first thousand entries (all of a smaller table)
// that hold a position, from this search or an earlier one.
int tableUsePerMille();
// Has the system hand out every page of the table now rather than during a
// search (once per table; the entries are kept).
void touchTablePages();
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
extern double limitA, limitB, limitC;  // written by search (the budget) and shell (ponderhit)
extern int assumedNps;                 // written by search
void budgetTime(const SearchRequest& request);
void calibrateSpeed();

// ---- Output ----
void printThinking(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line);
// The log line of the move a search chose for the game on mainBoard.
void logBestMove(const SearchResult& result);
void printKibitz(int depth, int score, double elapsed, uint64_t nodeCount, const PvLine& line);
