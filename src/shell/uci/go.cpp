// go, stop and ponderhit: the clock arguments become the engine's own time
// control, the search runs as in a game (book, budget, the move played on a
// copy of the game), and exactly one bestmove answers each go.
#include <cstring>

#include "book/book.h"
#include "moves/moves.h"
#include "search/search.h"
#include "shell/engine_state.h"
#include "shell/uci/uci_internal.h"

bool goActive = false;

namespace {

constexpr int DEEPEST_DEPTH = 60;            // the engine's own last iteration
constexpr int64_t MOST_MOVES_TO_GO = 10000;  // keeps the control's move count in range
constexpr double UNTIMED_CLOCK = 1e9;        // seconds on the clock of an untimed search
constexpr int NODE_LIMIT_POLL_NODES = 1023;  // a node limit is held to within this many

struct GoRequest {
    int64_t time[2] = {0, 0};  // milliseconds on the clocks of white and black
    bool timeGiven[2] = {false, false};
    int64_t increment[2] = {0, 0};
    int64_t movesToGo = 0, moveTime = 0, depth = 0, nodes = 0;
    bool infinite = false, ponder = false;
    Words searchMoves;
};

GoRequest request;
bool pondering = false;      // a go ponder not yet hit
bool stopRequested = false;  // stop, or a new position, ends the go
uint64_t nodeLimit = 0;
bool bookPlayed = false;

bool isGoKeyword(const std::string& w) {
    static const char* const keywords[] = {"wtime",     "btime",    "winc",   "binc",
                                           "movestogo", "movetime", "depth",  "nodes",
                                           "mate",      "infinite", "ponder", "searchmoves"};
    for (const char* k : keywords)
        if (w == k) return true;
    return false;
}

int64_t* numberField(GoRequest& r, const std::string& w) {
    if (w == "wtime") return &r.time[0];
    if (w == "btime") return &r.time[1];
    if (w == "winc") return &r.increment[0];
    if (w == "binc") return &r.increment[1];
    if (w == "movestogo") return &r.movesToGo;
    if (w == "movetime") return &r.moveTime;
    if (w == "depth") return &r.depth;
    if (w == "nodes") return &r.nodes;
    return nullptr;
}

GoRequest readGo(const Words& words) {
    GoRequest r;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (int64_t* field = numberField(r, w)) {
            // A clock that has run out comes as a negative time.
            const std::string value = i + 1 < words.size() ? words[i + 1] : "";
            const bool clock = w == "wtime" || w == "btime";
            const bool negative = clock && !value.empty() && value[0] == '-';
            int64_t number = 0;
            if (!readCount(negative ? value.substr(1) : value, &number)) {
                uciInfo("go: %s needs a number, not '%s'; ignored", w.c_str(), value.c_str());
                if (!isGoKeyword(value) && !value.empty()) ++i;
                continue;
            }
            *field = negative ? -number : number;
            if (clock) r.timeGiven[w == "btime"] = true;
            ++i;
        } else if (w == "infinite") {
            r.infinite = true;
        } else if (w == "ponder") {
            r.ponder = true;
        } else if (w == "searchmoves") {
            for (; i + 1 < words.size() && !isGoKeyword(words[i + 1]); ++i) {
                if (legalMoveFromText(mainBoard, words[i + 1].c_str()))
                    r.searchMoves.push_back(words[i + 1]);
                else
                    uciInfo("searchmoves: '%s' is no legal move; left out", words[i + 1].c_str());
            }
        } else if (w == "mate") {
            uciInfo("go mate is not supported; searching without it");
            if (i + 1 < words.size() && !isGoKeyword(words[i + 1])) ++i;
        } else {
            uciInfo("go: unknown word '%s'; ignored", w.c_str());
        }
    }
    return r;
}

// The request's limits in the engine's own terms, for the side to move.
void applyLimits(const GoRequest& r, bool ponderSearch) {
    const int side = mainBoard.onMove == 1 ? 1 : 0;
    const bool hasClock = r.timeGiven[side];
    fixedDepth = r.depth > 0 ? int(r.depth < DEEPEST_DEPTH ? r.depth : DEEPEST_DEPTH) : 0;
    nodeLimit = uint64_t(r.nodes > 0 ? r.nodes : 0);
    pollNodesCap = nodeLimit ? NODE_LIMIT_POLL_NODES : UCI_POLL_NODES;
    secondsPerMove = r.moveTime > 0 ? r.moveTime / 1000.0 : 0.0;
    untimedSearch = ponderSearch || r.infinite ||
                    (r.moveTime <= 0 && (r.depth > 0 || r.nodes > 0 || !hasClock));
    if (hasClock) {
        // Remaining time, moves to the control and increment, as xboard's
        // time and level give them; the control counts its moves from the
        // game's start, so this many more lead to it.
        comptime = (r.time[side] > 0 ? r.time[side] : 0) / 1000.0;
        // The control's increment is whole seconds: a fraction is dropped,
        // never rounded up, so the budget never counts on time the GUI
        // does not give; what the increment adds reaches the next go's clock.
        increment = int(r.increment[side] / 1000);
        const int64_t toGo = r.movesToGo < MOST_MOVES_TO_GO ? r.movesToGo : MOST_MOVES_TO_GO;
        controlMoves = toGo > 0 ? int(toGo) + mainBoard.gamePly / 2 : 0;
    }
    if (secondsPerMove > 0) comptime = secondsPerMove;
    if (untimedSearch) comptime = UNTIMED_CLOCK;
}

int probeOwnBook() {
    bookPlayed = probeBook() != 0;
    return bookPlayed;
}

struct SearchResult {
    char best[6] = "0000";  // the null move when the position has no move
    char ponder[6] = "";
};

// Searches and plays the move as the engine would in a game, then puts the
// game back as it was: the next go without a position searches it again.
SearchResult searchPosition() {
    const int ply0 = mainBoard.gamePly;
    const Position saved = mainBoard;
    const std::string savedRecord = gameRecord;
    const int savedIrreversible = lastIrreversible;
    const MoveRecord savedRecordEntry = moveHistory[ply0 < MOVE_HISTORY_SIZE ? ply0 : 0];

    size_t n = 0;
    for (const std::string& text : request.searchMoves)
        if (n + 1 < sizeof searchMovesOnly / sizeof searchMovesOnly[0])
            searchMovesOnly[n++] = legalMoveFromText(mainBoard, text.c_str());
    searchMovesOnly[n] = 0;
    bookPlayed = false;
    // An analysis asks for the search's view of the position, which a book
    // move would answer with nothing; a restricted root is no book position.
    bookMoveHook = ownBook && n == 0 && !request.infinite ? probeOwnBook : nullptr;
    rootReport.line.count = 0;
    forceMode = 0;
    computerColor = mainBoard.onMove;
    ponderMode = 0;

    think(THINK_PLAY);

    SearchResult result;
    Move best = 0;
    if (mainBoard.gamePly == ply0 + 1) {
        best = moveHistory[ply0].move;
        const PvLine& line = rootReport.line;
        if (!bookPlayed && line.count >= 2 && sameMove(line.moves[0], best)) {
            char text[6];
            moveToText(text, line.moves[1]);
            if (legalMoveFromText(mainBoard, text)) strcpy(result.ponder, text);
        }
    } else {
        // Nothing was played (the game has no room for another move): the
        // search's choice when it is legal, else the first legal move.
        Move list[MOVE_LIST_SIZE];
        if (genLegalMoves(saved, list) > 0) {
            char text[6];
            moveToText(text, rootMoves[bestRoot]);
            best = legalMoveFromText(saved, text) ? rootMoves[bestRoot] : list[0];
        }
    }
    if (best) moveToText(result.best, best);
    if (bookPlayed) uciInfo("book move %s", result.best);

    mainBoard = saved;
    strcpy(gameRecord, savedRecord.c_str());
    lastIrreversible = savedIrreversible;
    if (ply0 < MOVE_HISTORY_SIZE) moveHistory[ply0] = savedRecordEntry;
    forceMode = 1;
    computerColor = NO_SIDE;
    ponderMode = 0;
    searchMovesOnly[0] = 0;
    return result;
}

}  // namespace

void startGo(const Words& words) {
    request = readGo(words);
    goActive = true;
    stopRequested = false;
    pondering = request.ponder;
    if (pondering) {
        // A ponder search looks at the input as often as the move it turns
        // into will: in a fast game the move's time after ponderhit is a few
        // milliseconds, less than a poll of the untimed search takes.
        applyLimits(request, false);
        budgetTime(THINK_PLAY);
        const int movePoll = pollnodes;
        applyLimits(request, true);
        if (movePoll < pollNodesCap) pollNodesCap = movePoll;
    } else {
        applyLimits(request, false);
    }

    const SearchResult result = searchPosition();
    // An analysis and a ponder search answer only when the interface says so,
    // even when the search has ended by itself (a mate, the last iteration).
    for (;;) {
        takeLinesThatWaited();
        if (exitProgram || stopRequested || !(pondering || request.infinite)) break;
        if (ringEmpty()) readCommandLine();
        parsewb();
    }
    goActive = false;
    pondering = false;
    untimedSearch = false;
    secondsPerMove = 0.0;
    fixedDepth = 0;
    nodeLimit = 0;
    pollNodesCap = UCI_POLL_NODES;
    if (result.ponder[0])
        uciSend("bestmove %s ponder %s", result.best, result.ponder);
    else
        uciSend("bestmove %s", result.best);
}

void stopGo() {
    if (!goActive) return;  // nothing to stop: ignored
    stopRequested = true;
    pondering = false;
    if (inSearch) requestStop(STOP_NOW);
}

void ponderHit() {
    if (!goActive || !pondering) {
        uciInfo("ponderhit without a ponder search; ignored");
        return;
    }
    pondering = false;
    if (!inSearch) return;  // the search is over: its move is answered now
    // The move's own time starts now: the budget of the clock as it was
    // given, counted from this moment.
    applyLimits(request, false);
    budgetTime(THINK_PLAY);
    const double pondered = elapsedSince(startTime);
    limitA += pondered;
    limitB += pondered;
    limitC += pondered;
}

void untimedPoll() {
    takeLinesThatWaited();
    pollInput();
    if (nodeLimit && inSearch && nodes >= nodeLimit) requestStop(STOP_NOW);
}
