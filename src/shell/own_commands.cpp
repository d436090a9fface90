// The engine's own test and analysis commands.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "eval/eval.h"
#include "moves/moves.h"
#include "platform/platform.h"
#include "play/play.h"
#include "search/search.h"
#include "shell/commands.h"
#include "shell/engine_state.h"
#include "tools/tools.h"

namespace {

// Built-in test positions of bench, test and set: the bench's ten first.
constexpr const char* P1 = benchPositions[0].fen;
constexpr const char* P2 = benchPositions[1].fen;
constexpr const char* P3 = benchPositions[2].fen;
constexpr const char* P7 = benchPositions[6].fen;
constexpr const char* P8 = benchPositions[7].fen;
constexpr const char* P9 = benchPositions[8].fen;
constexpr const char* P10 = benchPositions[9].fen;
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
constexpr const char* FEN6 = "8/8/4Pk1p/3K1Ppr/8/8/R7/8 w - g6";
constexpr const char* WAC232 = "1R2rq1k/2p3p1/Q2p1pPp/8/4P3/8/P1r3PP/1R4K1 w - - 0 1 bm Qb5 Rxe8";
constexpr const char* WAC49 = "2b3k1/4rrpp/p2p4/2pP2RQ/1pP1Pp1N/1P3P1P/1q6/6RK w - - 0 1";
constexpr const char* WAC109 =
    "rn2k1nr/pbp2ppp/3q4/1p2N3/2p5/QP6/PB1PPPPP/R3KB1R b KQkq - 0 1 bm c3";
// The en-passant field of this one is the single byte 0x96, an unreadable field.
constexpr const char* WAC109B = "rn2k1nr/pb3ppp/8/1p2B3/8/1P6/P2PPPPP/R3KB1R b KQkq \x96";

constexpr int BENCH_TIMED_POSITIONS = 3;  // elapsed time is printed after these

struct PerftCheck {
    const char* fen;
    uint64_t expected;
};
constexpr PerftCheck perftChecks[] = {
    {START, 4865609}, {P10, 193690690}, {P1, 18365789}, {P2, 39918895}, {P3, 846746},
};
constexpr int TEST_DEPTH = 5;

struct NamedPosition {
    const char* name;
    const char* format;
    const char* fen;
};
constexpr NamedPosition namedPositions[] = {
    {"kiwi", "kiwi: %s\n", P10},
    {"bench", "FEN3: %s\n", P8},
    {"FEN2", "FEN2: %s\n", P2},
    {"FEN3", "FEN3: %s\n", P3},
    {"FEN6", "FEN6: %s\n", FEN6},
    {"fine70", "fine70: %s\n", P7},
    {"55", "fine55: %s\n", P9},
    {"WAC232", "WAC232: %s\n", WAC232},
    {"WAC49", "WAC49: %s\n", WAC49},
    {"WAC109", "WAC109: %s\n", WAC109},
    {"WAC109b", "WAC109b: %s\n", WAC109B},
};

// Reads the file-name argument of a command; a name longer than the argument
// buffer is refused with a message (false), never cut into another file's name.
// The command takes `words` arguments, the file name among them: a word more
// means a name with blanks, refused rather than taken by its first word, which would
// read or write some other file.
bool fileArgument(const CommandLine& command, int words, char* out, int outSize) {
    if (!commandArgument(command, 0, ArgKind::File, out, outSize)) {
        printf("Error (%s): file name too long, at most 63 characters.\n", command.word);
        return false;
    }
    if (command.leadingBlanks || command.argumentCount <= words) return true;
    const char* text = command.arguments[0].start;
    printf("Error (%s): file name holds a blank: %.*s\n", command.word, int(strcspn(text, "\r\n")),
           text);
    out[0] = 0;
    return false;
}

// Commands that replace mainBoard, or run a search or a count of their own on
// the search's tables and counters, must not run inside a search: arriving
// through the input poll they are pushed back and carried out once the search
// has ended. A ponder search or an analysis only ends when a command stops
// it, so it is stopped first; otherwise the waiting line would hold up every
// later one.
bool deferDuringSearch() {
    if (inSearch == 0) return false;
    if (openEndedSearch()) endSearch = STOP_NOW;
    pushBackCommand();
    return true;
}

}  // namespace

void cmdDisplay(const CommandLine&) {
    displayBoard(mainBoard, 1);
}

void cmdBench(const CommandLine&) {
    if (deferDuringSearch()) return;
    double t0 = readClock();
    uint64_t total = 0;
    int index = 0;
    for (const BenchPosition& b : benchPositions) {
        // A quit or exit during the benchmark ends it after the search under way.
        if (exitProgram) break;
        printf("\ntestpos%d\n", index + 1);
        readFen(b.fen, mainBoard);
        comptime = BENCH_SECONDS;
        fixedDepth = b.depth;
        searchRecord();
        total += nodes;
        if (++index <= BENCH_TIMED_POSITIONS) printf("Elapsed time %6.1lf\n", elapsedSince(t0));
    }
    printf("Total bench nodes: %" PRIu64 "\n", total);
    printf("Total elapsed time %6.1lf\n", elapsedSince(t0));
}

void cmdTest(const CommandLine&) {
    if (deferDuringSearch()) return;
    startTime = readClock();
    // perftCommand takes its own start time; the total is measured from here.
    const double t0 = startTime;
    for (const PerftCheck& check : perftChecks) {
        readFen(check.fen, mainBoard);
        uint64_t count = perftCommand(TEST_DEPTH);
        // A count cut short by a termination request neither passes nor fails.
        if (terminationRequested) return;
        fputs(count == check.expected ? "pass\n" : "FAIL!\n", stdout);
    }
    printf("Total time: %lf seconds\n", elapsedSince(t0));
}

void cmdSet(const CommandLine& command) {
    if (deferDuringSearch()) return;
    char name[64];
    commandArgument(command, 0, ArgKind::Plain, name, sizeof name);
    for (const NamedPosition& p : namedPositions) {
        if (strcmp(name, p.name) != 0) continue;
        printf(p.format, p.fen);
        readFen(p.fen, mainBoard);
        return;
    }
}

void cmdStatus(const CommandLine&) {
    printf("inSearch=%d endSearch=%d inPonder=%d\n", inSearch, endSearch, inPonder);
    printf("fixedDepth=%d\n", fixedDepth);
    displayBoard(mainBoard, 1);
    double filled = 0;
    if (trantable)
        for (int64_t i = 0; i < ttEntries; ++i)
            if (readSlot(i).key != 0) filled += 1;
    double entries = double(ttEntries);
    printf("Hash table: %d entries, %f filled = %f pct filled.\n", int(ttEntries), filled,
           entries > 0 ? filled / entries : 0.0);
}

void cmdHistory(const CommandLine&) {
    for (int j = 0; j < mainBoard.gamePly && j < MOVE_HISTORY_SIZE; ++j) {
        printf("move %d, ", j);
        printMove(LOG_CONSOLE, moveHistory[j].move);
        printf(" score: %d\n", moveHistory[j].score);
    }
}

void cmdEpdscore(const CommandLine& command) {
    if (deferDuringSearch()) return;
    char fileName[64];
    char secondsWord[64];
    if (!fileArgument(command, 2, fileName, sizeof fileName)) return;
    commandArgument(command, 1, ArgKind::Plain, secondsWord, sizeof secondsWord);
    double seconds = parseNumber(secondsWord);
    if (seconds < 0.05) seconds = 1.0;
    runEpdSuite(fileName, seconds);
}

void cmdBook(const CommandLine& command) {
    if (deferDuringSearch()) return;
    char fileName[64];
    if (!fileArgument(command, 1, fileName, sizeof fileName)) return;
    convertGameFile(fileName);
}

void cmdUpgrade(const CommandLine&) {
    if (deferDuringSearch()) return;
    printf("begin book upgrade...\n");
    upgradeBook();
    printf("finished book upgrade.\n");
}

namespace {

// Every ply of a count is recorded in the move history, which holds
// MAX_SEARCH_PLY plies beyond the longest game; a deeper count would run past
// it (and could never finish anyway), so it is refused.
bool depthTooLarge(int depth) {
    if (depth <= MAX_SEARCH_PLY) return false;
    printf("Error (depth above %d): %d\n", MAX_SEARCH_PLY, depth);
    return true;
}

}  // namespace

void cmdPerft(const CommandLine& command) {
    if (deferDuringSearch()) return;
    char word[64];
    commandArgument(command, 0, ArgKind::Bounded, word, sizeof word);
    const int depth = parseNumber(word);
    if (depthTooLarge(depth)) return;
    printf("To do perft(%d)\n", depth);
    perftCommand(unsigned(depth));
}

void cmdDivide(const CommandLine& command) {
    if (deferDuringSearch()) return;
    char word[64];
    commandArgument(command, 0, ArgKind::Bounded, word, sizeof word);
    const int depth = parseNumber(word);
    if (depthTooLarge(depth)) return;
    printf("To do divide(%d)\n", depth);
    divide(unsigned(depth));
}

void cmdList(const CommandLine&) {
    Move list[MOVE_LIST_SIZE];
    genLegalMoves(mainBoard, list);
    listMoves(list);
}

void cmdEval(const CommandLine&) {
    printf("#Position's score is %d\n", evaluate(mainBoard, 0));
}

// The exchange test replaces the game position, so it waits for a running search.
void cmdSee(const CommandLine&) {
    if (deferDuringSearch()) return;
    // Black's pawn takes a rook that a pawn defends, with a knight and a rook to follow.
    readFen("k7/3R4/4p3/3R4/2P5/2n5/8/K7 b - -", mainBoard);
    Move list[MOVE_LIST_SIZE];
    genLegalMoves(mainBoard, list);
    const Move move = list[8];
    printf("SEE(%d) score=%d\n", moveFrom(move), staticExchange(move, mainBoard));
}
