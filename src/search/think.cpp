// The search driver: a request in, iterative deepening with aspiration
// windows over the root moves, a result out; the ways of thinking are play,
// ponder, a tool run's record and analysis.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "moves/moves.h"
#include "search/search_internal.h"

void (*inputPollHook)() = nullptr;
int killerPly;
Move rootMoves[255];
int bestRoot;
int bestScore;
int lastScore;
RootReport rootReport;
double effectiveBranching;
int rootMoveNumber;
int selDepth;
double searchSeconds;
Move hintMove;
uint64_t hintKey;

namespace {

constexpr int ASPIRATION = 75;  // half width of the window around the last score
constexpr int WIDEN = 20;       // the re-search bound reaches this far past the old one
constexpr int MAX_ITERATIONS = 60;
constexpr int BOOK_PLIES = 30;           // the book is asked only this early in a game
constexpr double UNTIMED_SECONDS = 1e9;  // the clock of a search without a time limit
constexpr int ROOT_MOVES_CAPACITY = int(sizeof rootMoves / sizeof rootMoves[0]);
constexpr double CURRMOVE_AFTER_SECONDS = 1.0;  // the root's moves are shown from then on

PvLine rootLine;
double searchClock = 0;                 // seconds on the clock of this search
const Move* searchMovesOnly = nullptr;  // the request's, for the root of this search
uint64_t nodeLimit = 0;                 // the request's, held at every poll
SearchReporter* reporter = &thinkingLines;
// Of a search for several best lines: the rank (from 0) of the line under
// search; the lines below the first report their improvements only by rank,
// at the iteration's end.
int lineUnderSearch = 0;
bool severalLines = false;

// Whether the front end's list of the only moves to search holds m.
bool amongSearchMoves(Move m) {
    for (const Move* only = searchMovesOnly; only && *only; ++only)
        if (*only == m) return true;
    return false;
}

// Generates the legal moves of pos into rootMoves; returns their number. With
// onlyListed, a front end's list of search moves leaves out all others.
int generateRootMoves(const Position& pos, bool onlyListed = false) {
    Move list[MOVE_LIST_SIZE];
    int n = genLegalMoves(pos, list);
    if (onlyListed && searchMovesOnly && searchMovesOnly[0]) {
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (amongSearchMoves(list[i])) list[kept++] = list[i];
        n = kept;
    }
    if (n > ROOT_MOVES_CAPACITY - 1) n = ROOT_MOVES_CAPACITY - 1;
    for (int i = 0; i < n; ++i) rootMoves[i] = list[i];
    rootMoves[n] = 0;
    return n;
}

// Moves rootMoves[index] to the front; the moves before it shift back one place.
void moveRootToFront(int index) {
    const Move m = rootMoves[index];
    for (int i = index; i > 0; --i) rootMoves[i] = rootMoves[i - 1];
    rootMoves[0] = m;
    bestRoot = 0;
}

// Effective branching factor: the geometric mean growth per iteration of the
// moves made so far, nodes^(1/iteration).
double branchingFactor(uint64_t nodeCount, int iteration) {
    if (nodeCount < 1 || iteration < 1) return 0.0;
    return std::pow(double(nodeCount), 1.0 / iteration);
}

// Whether a score is a mate that this iteration's own tree can reach: its
// distance from the root, in tenths of a ply like the depth, is no more than
// the iteration's depth. A mate the table carries from an earlier search or
// iteration may lie far beyond (the table gives mates at any depth), where
// nothing proves that the moves leading there are the best; the deepening
// goes on past it until a shorter mate comes within reach.
bool mateWithinReach(int score) {
    const int magnitude = std::abs(score);
    return magnitude > MATE_BOUND && MATE_SCORE - magnitude <= rootDepth;
}

}  // namespace

namespace {
bool rootSearchSound(const Position& pos);
}

int iterate(int depth, Position& pos, PvLine& line) {
    startAtRoot();
    selDepth = 0;
    int alpha, beta;
    if (depth == 1) {
        bestRoot = 0;
        nodes = 0;
        alpha = -INFINITE_SCORE;
        beta = INFINITE_SCORE;
    } else {
        alpha = lastScore - ASPIRATION;
        beta = lastScore + ASPIRATION;
    }
    killerPly = 0;
    rootDepth = depth * PLY;

    lastScore = alphaBeta(pos, rootDepth, alpha, beta, 0, line);
    // Each side of the window is widened at most once; a ponder search keeps
    // whatever falls outside it.
    if (lastScore <= alpha && inPonder == 0 && endSearch < STOP_NOW) {
        logPrintf(LOG_CONSOLE_AND_FILE, "fail-low, alpha=%d.  Researching depth %d...\n", alpha,
                  depth);
        lastScore = alphaBeta(pos, rootDepth, -INFINITE_SCORE, beta + WIDEN, 0, line);
        alpha = -INFINITE_SCORE;
    }
    if (lastScore >= beta && inPonder == 0) {
        logPrintf(LOG_CONSOLE_AND_FILE, "fail-high, beta=%d.  Researching depth %d...\n", beta,
                  depth);
        moveRootToFront(bestRoot);
        const int64_t lower = int64_t(alpha) - WIDEN;
        lastScore =
            alphaBeta(pos, rootDepth, lower < -INFINITE_SCORE ? -INFINITE_SCORE : int(lower),
                      INFINITE_SCORE, 0, line);
    }

    if (!rootSearchSound(pos)) return 0;

    // A search given up for a changed game shows nothing more of its moves.
    if (!searchAbandoned)
        reporter->rootLine(
            {rootDepth / PLY, lastScore, elapsedSince(startTime), nodes, line, selDepth});
    return lastScore;
}

namespace {

// After a root search that ran to its end: false (with the trace on the
// console) when it has left the game's board changed or raised an error.
bool rootSearchSound(const Position& pos) {
    if (endSearch == SEARCH_RUNS && inPonder == 0) {
        if (!compareBoards(pos, mainBoard))
            logPrintf(LOG_CONSOLE, "Problem: Search has corrupted mainBoard\n");
        if (searchError) {
            // Fixed diagnostic text: GUIs and logs match it as it is; keep it byte for byte.
            logPrintf(LOG_CONSOLE, "Search ErrorU back at root.\n");
            displayBoard(pos, 0);
            displayBoard(pos, 1);
            char fen[256];
            writeFen(fen, pos);
            logPrintf(LOG_CONSOLE, "FEN: %s\n", fen);
            inSearch = 0;
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

bool among(const Move* moves, int count, Move m) {
    for (int i = 0; i < count; ++i)
        if (moves[i] == m) return true;
    return false;
}

// One iteration that searches the best `wanted` root moves one after another,
// each with a full window over the root moves the better lines left: the
// line of rank k is the best of what remains once the k - 1 moves above it
// are taken away. The lines of the iteration are reported by rank when they
// are all searched (those done, when the search stops within it), and the
// root moves start the next iteration in their order. Returns the first
// line's score.
int iterateLines(int depth, Position& pos, int wanted) {
    static Move ordered[ROOT_MOVES_CAPACITY];
    static PvLine lines[MULTI_PV_MAX];
    int score[MULTI_PV_MAX];
    int reached[MULTI_PV_MAX];
    Move chosen[MULTI_PV_MAX];
    int n = 0;
    while (rootMoves[n]) {
        ordered[n] = rootMoves[n];
        ++n;
    }
    const int count = wanted < n ? wanted : n;
    if (depth == 1) nodes = 0;
    rootDepth = depth * PLY;
    int done = 0;
    for (int k = 0; k < count; ++k) {
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (!among(chosen, k, ordered[i])) rootMoves[kept++] = ordered[i];
        rootMoves[kept] = 0;
        lineUnderSearch = k;
        startAtRoot();
        selDepth = 0;
        bestRoot = 0;
        killerPly = 0;
        // The first line goes on from the last iteration's, as a single line does.
        PvLine& line = k == 0 ? rootLine : lines[k];
        if (k > 0) line.count = 0;
        const int value = alphaBeta(pos, rootDepth, -INFINITE_SCORE, INFINITE_SCORE, 0, line);
        if (k == 0) lastScore = value;
        lineUnderSearch = 0;
        if (!rootSearchSound(pos)) return 0;
        if (endSearch != SEARCH_RUNS) break;
        if (k == 0) lines[0] = rootLine;
        score[k] = value;
        reached[k] = selDepth;
        chosen[k] = rootMoves[bestRoot];
        done = k + 1;
    }
    if (done == 0) return lastScore;  // stopped within the first line: as a single line

    // A line searched later may score above one before it (the table holds
    // what the earlier lines found, with other windows): the lines are ranked
    // by score, ties in the order found.
    int rank[MULTI_PV_MAX];
    for (int j = 0; j < done; ++j) {
        int at = j;
        for (; at > 0 && score[rank[at - 1]] < score[j]; --at) rank[at] = rank[at - 1];
        rank[at] = j;
    }
    // The lines' moves first by rank, then the others as they stood.
    int placed = 0;
    for (int j = 0; j < done; ++j) rootMoves[placed++] = chosen[rank[j]];
    for (int i = 0; i < n; ++i)
        if (!among(chosen, done, ordered[i])) rootMoves[placed++] = ordered[i];
    rootMoves[placed] = 0;
    bestRoot = 0;
    rootLine = lines[rank[0]];
    lastScore = bestScore = score[rank[0]];
    const double elapsed = elapsedSince(startTime);
    if (endSearch < STOP_NOW && elapsed <= searchClock)
        rootReport = {rootLine, elapsed, nodes, depth};
    if (!searchAbandoned)
        for (int j = 0; j < done; ++j)
            reporter->rootLine(
                {depth, score[rank[j]], elapsed, nodes, lines[rank[j]], reached[rank[j]], j + 1});
    return lastScore;
}

}  // namespace

void predictMove(Position& pos) {
    const int n = generateRootMoves(pos);
    bestRoot = 0;
    inSearch = 1;
    letSearchRun();
    iterate(1, pos, rootLine);
    if (n > 0) {
        Move m = rootMoves[bestRoot];
        makeMove(pos, m);
    }
    inSearch = 0;
}

void pollDuringSearch() {
    if (inputPollHook) inputPollHook();
    if (nodeLimit && inSearch && nodes >= nodeLimit) requestStop(STOP_NOW);
}

void reportRootImprovement(int score, const PvLine& line) {
    const double elapsed = elapsedSince(startTime);
    if (lineUnderSearch > 0) return;
    if (!severalLines) reporter->rootLine({rootDepth / PLY, score, elapsed, nodes, line, selDepth});
    if (endSearch < STOP_NOW && elapsed <= searchClock) {
        rootReport.line = line;
        rootReport.elapsed = elapsed;
        rootReport.nodes = nodes;
        rootReport.depth = rootDepth / PLY;
    }
}

void reportRootMove(int index) {
    const double elapsed = elapsedSince(startTime);
    if (elapsed >= CURRMOVE_AFTER_SECONDS)
        reporter->rootMove(rootMoves[index], lineUnderSearch + index + 1, elapsed);
}

SearchRequest gameSearchRequest(int mode) {
    SearchRequest request;
    request.mode = mode;
    request.depthLimit = fixedDepth;
    request.clock.remaining = comptime;
    request.clock.controlMoves = controlMoves;
    request.clock.increment = increment;
    request.clock.perMove = secondsPerMove;
    return request;
}

SearchResult search(const SearchRequest& request) {
    const int mode = request.mode;
    struct ModeScope {
        explicit ModeScope(int m) { thinkMode = m; }
        ~ModeScope() {
            thinkMode = THINK_NONE;
            reporter = &thinkingLines;
            searchMovesOnly = nullptr;
            nodeLimit = 0;
            fiftyMoveStart = NO_FIFTY_MOVE_RULE;
            severalLines = false;
            lineUnderSearch = 0;
        }
    } scope(mode);
    reporter = request.reporter ? request.reporter : &thinkingLines;
    searchMovesOnly = request.searchMoves;
    fiftyMoveStart = request.fiftyMoveRule ? lastIrreversible : NO_FIFTY_MOVE_RULE;
    nodeLimit = request.nodeLimit;
    const int wantedLines = mode == THINK_PONDER ? 1 : request.multiPv;
    severalLines = wantedLines > 1;
    searchClock = request.clock.timed ? request.clock.remaining : UNTIMED_SECONDS;
    clearGenerationCount();
    SearchResult result;
    Position searchCopy = mainBoard;
    ageHistory();
    memset(killers, 0, sizeof killers);
    killerPly = 0;
    effectiveBranching = 0.0;
    rootReport.line.count = 0;

    if (mode == THINK_PONDER) {
        predictMove(searchCopy);
        // The predicted reply is the hint unless the last search left one.
        if (hintKey != mainBoard.hashkey && rootMoves[0] != 0) {
            hintMove = rootMoves[bestRoot];
            hintKey = mainBoard.hashkey;
        }
        inPonder = 1;
        clearTables();
    } else if (mode == THINK_PLAY && request.bookMove && mainBoard.gamePly < BOOK_PLIES) {
        if (const Move book = request.bookMove()) {
            result.best = book;
            result.fromBook = true;
            return result;
        }
    }

    int limit = request.depthLimit > 0 ? request.depthLimit : MAX_ITERATIONS;
    const int n = generateRootMoves(searchCopy, true);
    result.rootMoveCount = n;
    if (n == 1 && mode == THINK_PLAY) limit = 1;
    // Only a ponder search can meet a position without moves in a game: the
    // predicted reply may have ended it.
    if (n == 0) limit = 0;

    budgetTime(request);
    startTime = readClock();
    letSearchRun();
    searchAbandoned = 0;

    int score = 0;
    double elapsed = 0.0;
    rootLine.count = 0;
    rootLine.moves[0] = 0;
    for (int i = 1; i <= limit; ++i) {
        inSearch = i;
        score = severalLines ? iterateLines(i, searchCopy, wantedLines)
                             : iterate(i, searchCopy, rootLine);
        elapsed = elapsedSince(startTime);
        if (!searchAbandoned)
            reporter->iterationEnded({rootDepth / PLY, score, elapsed, nodes, rootLine});
        if (endSearch != SEARCH_RUNS) {
            logPrintf(LOG_CONSOLE_AND_FILE, "# Endsearch=%d\n", endSearch);
            break;
        }
        effectiveBranching = branchingFactor(nodes, i);
        if (mateWithinReach(score)) {
            result.mateFound = true;
            break;
        }
        moveRootToFront(bestRoot);
    }

    // A search given up because the game changed under it (the user's move
    // or a new position arrived) gives no move.
    if (n > 0 && !(mode == THINK_PLAY && searchAbandoned)) {
        result.best = rootMoves[bestRoot];
        result.bestIndex = bestRoot;
        // The reply the line expects.
        if (rootLine.count >= 2 && sameMove(rootLine.moves[0], result.best))
            result.reply = rootLine.moves[1];
    }
    result.score = score;
    result.depth = rootDepth / PLY;
    result.nodes = nodes;
    result.elapsed = elapsed;
    result.line = rootReport.line;
    result.lineDepth = rootReport.depth;
    result.lineScore = bestScore;
    if (mode == THINK_ANALYSIS && n > 0) {
        hintMove = rootMoves[bestRoot];
        hintKey = mainBoard.hashkey;
    }

    searchSeconds = elapsedSince(startTime);
    inSearch = 0;
    letSearchRun();
    inPonder = 0;
    searchAbandoned = 0;
    return result;
}
