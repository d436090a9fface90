// The search driver: iterative deepening with aspiration windows over the root
// moves, and the three ways of thinking: play, ponder and analyse.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "moves/moves.h"
#include "search/search_internal.h"

int (*bookMoveHook)() = nullptr;
int killerPly;
Move rootMoves[255];
int bestRoot;
int bestScore;
int lastScore;
RootReport rootReport;
Move searchMovesOnly[256];
double effectiveBranching;
int rootMoveNumber;
double searchSeconds;
Move hintMove;
uint64_t hintKey;

namespace {

constexpr int ASPIRATION = 75;  // half width of the window around the last score
constexpr int WIDEN = 20;       // the re-search bound reaches this far past the old one
constexpr int MAX_ITERATIONS = 60;
constexpr int BOOK_PLIES = 30;  // the book is asked only this early in a game
constexpr int ROOT_MOVES_CAPACITY = int(sizeof rootMoves / sizeof rootMoves[0]);

PvLine rootLine;

// Whether the front end's list of the only moves to search holds m.
bool amongSearchMoves(Move m) {
    for (const Move* only = searchMovesOnly; *only; ++only)
        if (*only == m) return true;
    return false;
}

// Generates the legal moves of pos into rootMoves; returns their number. With
// onlyListed, a front end's list of search moves leaves out all others.
int generateRootMoves(const Position& pos, bool onlyListed = false) {
    Move list[MOVE_LIST_SIZE];
    int n = genLegalMoves(pos, list);
    if (onlyListed && searchMovesOnly[0]) {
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

// Plays the chosen root move on the game board and announces it.
void playMove(Move move, int score, double elapsed) {
    const int32_t whiteScore = mainBoard.onMove == 1 ? -score : score;
    char text[6];
    moveToText(text, move);
    // Only a set-up position in which a king can be taken lets the search
    // choose a move that the board refuses; no game goes on from there.
    if (!playGameMove(move)) {
        printf("Entering forcemode.\n");
        forceMode = 1;
        return;
    }
    // The score goes with the move's record (a takeback restores the record
    // as it was before the move).
    moveHistory[mainBoard.gamePly - 1].score = whiteScore;
    comptime -= elapsed;
    printf("move %s\n", text);
}

}  // namespace

int iterate(int depth, Position& pos, PvLine& line) {
    ply = 0;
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
    searchError = 0;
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

    if (endSearch == SEARCH_RUNS && inPonder == 0) {
        if (!compareBoards(pos, mainBoard)) printf("Problem: Search has corrupted mainBoard\n");
        if (searchError) {
            // Fixed diagnostic text: GUIs and logs match it as it is; keep it byte for byte.
            printf("Search ErrorU back at root.\n");
            displayBoard(pos, 0);
            displayBoard(pos, 1);
            char fen[256];
            writeFen(fen, pos);
            printf("FEN: %s\n", fen);
            inSearch = 0;
            return 0;
        }
    }

    // A search given up for a changed game shows nothing more of its moves.
    if ((postMode || thinkMode == THINK_ANALYZE) && !searchAbandoned) {
        if (inPonder == 1) logPrintf(LOG_CONSOLE, "# ");
        printThinking(rootDepth / PLY, lastScore, elapsedSince(startTime), nodes, line);
    }
    return lastScore;
}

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

int think(int mode) {
    struct ModeScope {
        explicit ModeScope(int m) { thinkMode = m; }
        ~ModeScope() { thinkMode = -1; }
    } scope(mode);
    mgnodes = 0;
    // An analysis claims nothing: a finished game is simply not searched.
    if (mode != THINK_ANALYZE && stopAtGameEnd()) {
        inSearch = 0;
        return 0;
    }
    // The move to be found must fit the game: room is kept for the longest text.
    if (mode == THINK_PLAY && !roomForGameMove(MAX_MOVE_TEXT)) {
        printf("Entering forcemode.\n");
        forceMode = 1;
        inSearch = 0;
        return 0;
    }
    Position searchCopy = mainBoard;
    ageHistory();
    memset(killers, 0, sizeof killers);
    killerPly = 0;
    effectiveBranching = 0.0;

    if (mode == THINK_PONDER) {
        predictMove(searchCopy);
        // The predicted reply is the hint unless the last search left one.
        if (hintKey != mainBoard.hashkey && rootMoves[0] != 0) {
            hintMove = rootMoves[bestRoot];
            hintKey = mainBoard.hashkey;
        }
        inPonder = 1;
        clearTables();
    } else if (mode == THINK_PLAY) {
        if (mainBoard.gamePly < BOOK_PLIES && bookMoveHook && bookMoveHook()) return 0;
    }

    int limit = fixedDepth > 0 ? fixedDepth : MAX_ITERATIONS;
    const int n = generateRootMoves(searchCopy, true);
    if (n == 1 && mode == THINK_PLAY) limit = 1;
    if (n == 0) {
        // Only a ponder search can meet a position without moves: the predicted
        // reply may have ended the game.
        if (mode == THINK_PONDER) ponderMode = 0;
        limit = 0;
    }

    budgetTime(mode);
    startTime = readClock();
    letSearchRun();
    searchAbandoned = 0;

    int score = 0;
    double elapsed = 0.0;
    rootLine.count = 0;
    rootLine.moves[0] = 0;
    for (int i = 1; i <= limit; ++i) {
        inSearch = i;
        score = iterate(i, searchCopy, rootLine);
        elapsed = elapsedSince(startTime);
        if (inPonder == 0 && mode != THINK_ANALYZE && kibitzMode && elapsed > 10 &&
            !searchAbandoned)
            printKibitz(rootDepth / PLY, score, elapsed, nodes, rootLine);
        if (endSearch != SEARCH_RUNS) {
            logPrintf(LOG_CONSOLE_AND_FILE, "# Endsearch=%d\n", endSearch);
            break;
        }
        effectiveBranching = branchingFactor(nodes, i);
        if (std::abs(score) > MATE_BOUND) {
            if (mode == THINK_PONDER) ponderMode = 0;
            break;
        }
        moveRootToFront(bestRoot);
    }

    // A search given up because the game changed under it (the user's move
    // or a new position arrived) plays and announces nothing.
    if (mode == THINK_PLAY && n > 0 && !searchAbandoned) {
        if (ponderMode != 0) ponderMode = 2;
        const Move best = rootMoves[bestRoot];
        char text[6];
        moveToText(text, best);
        logPrintf(LOG_CONSOLE_AND_FILE,
                  "Best move %d is: %s (%d) %d to %d, score=%d  elapsed=%lf\n",
                  mainBoard.gamePly / 2 + 1, text, bestRoot, moveFrom(best), moveTo(best), score,
                  elapsed);
        if (forceMode == 0) playMove(best, score, elapsed);
        // The reply the line expects is the hint for the opponent.
        if (forceMode == 0 && rootLine.count >= 2 && sameMove(rootLine.moves[0], best)) {
            hintMove = rootLine.moves[1];
            hintKey = mainBoard.hashkey;
        }
    }
    if (mode == THINK_ANALYZE && n > 0) {
        hintMove = rootMoves[bestRoot];
        hintKey = mainBoard.hashkey;
    }

    searchSeconds = elapsedSince(startTime);
    inSearch = 0;
    letSearchRun();
    inPonder = 0;
    searchAbandoned = 0;
    if (mode == THINK_PONDER && ponderMode != 0) ponderMode = 1;
    return score;
}
