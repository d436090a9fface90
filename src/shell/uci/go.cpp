// go, stop and ponderhit: the go's arguments become a search request (the
// clock arguments as the engine's own time control), the result answers it,
// and exactly one bestmove answers each go. The game is not played on.
#include <cstring>
#include <string>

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

struct GoCommand {
    int64_t time[2] = {0, 0};  // milliseconds on the clocks of white and black
    bool timeGiven[2] = {false, false};
    int64_t increment[2] = {0, 0};
    int64_t movesToGo = 0, moveTime = 0, depth = 0, nodes = 0, mate = 0;
    bool infinite = false, ponder = false;
    Words searchMoves;
};

GoCommand command;
bool pondering = false;      // a go ponder not yet hit
bool stopRequested = false;  // stop, or a new position, ends the go
Move searchMoves[256];       // the go's searchmoves, 0-terminated

// The search's lines as info lines (the first move of the last best line is
// kept), and the root's moves as they are searched.
// A go mate N ends the search with the first iteration that mates in N moves
// or fewer.
class InfoLines : public SearchReporter {
   public:
    void rootLine(const SearchProgress& p) override {
        sendInfoLine(p.depth, p.score, p.elapsed, p.nodes, p.line, p.selDepth, p.multiPv);
        if (p.multiPv <= 1) lastFirst = p.line.count > 0 ? p.line.moves[0] : 0;
    }
    void rootMove(Move m, int number, double) override {
        char text[6];
        moveToText(text, m);
        uciSend("info currmove %s currmovenumber %d", text, number);
    }
    void iterationEnded(const SearchProgress& p) override {
        if (mateLimit > 0 && p.score > MATE_BOUND && mateInMoves(p.score) <= mateLimit)
            endSearch = STOP_NOW;
    }
    void forget(int64_t mate) {
        lastFirst = 0;
        mateLimit = mate;
    }
    bool lastLineStartsWith(Move m) const { return lastFirst && sameMove(lastFirst, m); }

   private:
    Move lastFirst = 0;
    int64_t mateLimit = 0;
};
InfoLines infoLines;

bool isGoKeyword(const std::string& w) {
    static const char* const keywords[] = {"wtime",     "btime",    "winc",   "binc",
                                           "movestogo", "movetime", "depth",  "nodes",
                                           "mate",      "infinite", "ponder", "searchmoves"};
    for (const char* k : keywords)
        if (w == k) return true;
    return false;
}

int64_t* numberField(GoCommand& r, const std::string& w) {
    if (w == "wtime") return &r.time[0];
    if (w == "btime") return &r.time[1];
    if (w == "winc") return &r.increment[0];
    if (w == "binc") return &r.increment[1];
    if (w == "movestogo") return &r.movesToGo;
    if (w == "movetime") return &r.moveTime;
    if (w == "depth") return &r.depth;
    if (w == "nodes") return &r.nodes;
    if (w == "mate") return &r.mate;
    return nullptr;
}

GoCommand readGo(const Words& words) {
    GoCommand r;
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
        } else {
            uciInfo("go: unknown word '%s'; ignored", w.c_str());
        }
    }
    return r;
}

// A search request of the go's limits for the side to move: the clock
// arguments as the engine's own time control, or no time limit.
SearchRequest searchRequest(const GoCommand& r, bool ponderSearch) {
    const int side = mainBoard.onMove == 1 ? 1 : 0;
    const bool hasClock = r.timeGiven[side];
    SearchRequest request;
    request.mode = THINK_PLAY;
    request.depthLimit = r.depth > 0 ? int(r.depth < DEEPEST_DEPTH ? r.depth : DEEPEST_DEPTH) : 0;
    request.nodeLimit = uint64_t(r.nodes > 0 ? r.nodes : 0);
    request.pollCap = request.nodeLimit ? NODE_LIMIT_POLL_NODES : UCI_POLL_NODES;
    SearchClock& clock = request.clock;
    clock.perMove = r.moveTime > 0 ? r.moveTime / 1000.0 : 0.0;
    clock.timed = !(ponderSearch || r.infinite ||
                    (r.moveTime <= 0 && (r.depth > 0 || r.nodes > 0 || !hasClock)));
    if (hasClock) {
        // Remaining time, moves to the control and increment, in the
        // milliseconds the interface gives them, less the time kept back for
        // the interface; the control counts its moves from the game's start,
        // so this many more lead to it.
        const int64_t left = r.time[side] - moveOverheadMs;
        clock.remaining = (left > 0 ? left : 0) / 1000.0;
        clock.increment = (r.increment[side] > 0 ? r.increment[side] : 0) / 1000.0;
        const int64_t toGo = r.movesToGo < MOST_MOVES_TO_GO ? r.movesToGo : MOST_MOVES_TO_GO;
        clock.controlMoves = toGo > 0 ? int(toGo) + mainBoard.gamePly / 2 : 0;
    }
    if (clock.perMove > 0) clock.remaining = clock.perMove;
    if (!clock.timed) clock.remaining = UNTIMED_CLOCK;
    request.searchMoves = searchMoves;
    // An analysis asks for the search's view of the position, which a book
    // move would answer with nothing; a restricted root is no book position.
    if (ownBook && searchMoves[0] == 0 && !r.infinite) request.bookMove = probeBook;
    request.reporter = &infoLines;
    request.multiPv = multiPvLines;
    // The interface ends the game by the fifty-move rule; the search must
    // see it coming.
    request.fiftyMoveRule = true;
    return request;
}

// The bestmove line of the result, for the position searched: the move the
// search chose (the first legal one should it have none while the position
// has moves) and the reply its line expects, when that is legal after it;
// the book's move comes without a reply. The lines that go before it are
// sent now.
std::string answer(const SearchResult& result) {
    Move best = result.best;
    if (!best) {
        Move list[MOVE_LIST_SIZE];
        if (genLegalMoves(mainBoard, list) > 0) best = list[0];
    }
    char bestText[6] = "0000";  // the null move when the position has no move
    if (best) moveToText(bestText, best);
    if (result.fromBook) uciInfo("book move %s", bestText);
    if (result.best && !result.fromBook) logBestMove(result);
    // The last line the interface sees is that of the move answered.
    // A search stopped inside an iteration ends on that iteration's line,
    // which may be of another move.
    if (best && !result.fromBook && !infoLines.lastLineStartsWith(best)) {
        if (result.line.count > 0 && sameMove(result.line.moves[0], best)) {
            sendInfoLine(result.lineDepth, result.lineScore, elapsedSince(startTime), result.nodes,
                         result.line);
        } else {
            PvLine line;
            line.count = 1;
            line.moves[0] = best;
            sendInfoLine(result.depth, result.score, elapsedSince(startTime), result.nodes, line);
        }
    }
    char replyText[6] = "";
    const PvLine& line = result.line;
    if (best && !result.fromBook && line.count >= 2 && sameMove(line.moves[0], best)) {
        Position after = mainBoard;
        Move made = best;
        if (makeMove(after, made)) {
            moveToText(replyText, line.moves[1]);
            if (!legalMoveFromText(after, replyText)) replyText[0] = 0;
        }
    }
    std::string text = std::string("bestmove ") + bestText;
    if (replyText[0]) text += std::string(" ponder ") + replyText;
    return text;
}

}  // namespace

void startGo(const Words& words) {
    command = readGo(words);
    goActive = true;
    stopRequested = false;
    pondering = command.ponder;
    size_t n = 0;
    for (const std::string& text : command.searchMoves)
        if (n + 1 < sizeof searchMoves / sizeof searchMoves[0])
            searchMoves[n++] = legalMoveFromText(mainBoard, text.c_str());
    searchMoves[n] = 0;
    SearchRequest request = searchRequest(command, pondering);
    if (pondering) {
        // A ponder search looks at the input as often as the move it turns
        // into will: in a fast game the move's time after ponderhit is a few
        // milliseconds, less than a poll of the untimed search takes.
        budgetTime(searchRequest(command, false));
        if (pollnodes < request.pollCap) request.pollCap = pollnodes;
    }
    infoLines.forget(command.mate);

    // The answer is made for the position searched: lines carried out
    // before it is sent may set another.
    const std::string bestmove = answer(search(request));
    // An analysis and a ponder search answer only when the interface says so,
    // even when the search has ended by itself (a mate, the last iteration).
    // The lines that waited behind this go reach it first, as if they had
    // come during its search.
    for (;;) {
        carryOutWaitingLines();
        if (exitProgram || stopRequested || !(pondering || command.infinite)) break;
        if (ringEmpty()) readCommandLine();
        parsewb();
    }
    goActive = false;
    pondering = false;
    uciSend("%s", bestmove.c_str());
}

void stopGo() {
    if (!goActive) return;  // nothing to stop: ignored
    stopRequested = true;
    pondering = false;
    if (inSearch) requestStop(STOP_NOW);
}

bool goStopped() {
    return goActive && stopRequested;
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
    budgetTime(searchRequest(command, false));
    const double pondered = elapsedSince(startTime);
    limitA += pondered;
    limitB += pondered;
    limitC += pondered;
}

void untimedPoll() {
    pollInput();
}
