// Protocol commands of the xboard interface.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "moves/moves.h"
#include "platform/platform.h"
#include "play/play.h"
#include "search/search.h"
#include "shell/commands.h"
#include "shell/engine_state.h"

namespace {

// Reads the argument word of a command as a number (missing or too long: 0).
int numberArgument(const CommandLine& command, ArgKind kind) {
    char word[64];
    commandArgument(command, 0, kind, word, sizeof word);
    return parseNumber(word);
}

// A move in coordinate notation is four characters, two square names, and
// for a promotion the piece letter: anything after that is no part of a move,
// so e7e5junk is refused rather than played as e7e5.
bool isMoveText(const char* word) {
    const size_t length = strlen(word);
    return length == 4 || (length == 5 && strchr("qrbn", word[4]) != nullptr);
}

// A line that changes the game position while a search runs waits until the
// search has ended. A search of the game position (also an analysis) is
// stopped; one for the engine's own move is given up, since its move no longer
// fits the board: it is neither played nor shown. A tool's search (bench, EPD)
// runs on.
void waitToChangeThePosition() {
    if (thinkMode == THINK_PLAY || thinkMode == THINK_PONDER || thinkMode == THINK_ANALYSIS)
        endSearch = STOP_NOW;
    if (thinkMode == THINK_PLAY) searchAbandoned = 1;
    pushBackCommand();
}

}  // namespace

void cmdXboard(const CommandLine&) {
    printf("# xboard mode activated\n");
}

void cmdProtover(const CommandLine&) {
    printf("feature done=0\n");
    printf("feature colors=0\n");
    printf("feature setboard=1\n");
    printf("feature usermove=1\n");
    printf("feature myname=\"%s\"\n", ENGINE_NAME);
    printf("feature ping=1\n");
    sleepMilliseconds(50);
    printf("feature done=1\n");
}

void cmdAccepted(const CommandLine& command) {
    static const char* const known[] = {"done", "colors", "setboard", "usermove", "myname"};
    char feature[64];
    commandArgument(command, 0, ArgKind::Bounded, feature, sizeof feature);
    for (const char* name : known) {
        if (strcmp(feature, name) == 0) {
            printf("#feature %s accepted\n", feature);
            return;
        }
    }
    printf("#Error: unknown feature %s accepted\n", feature);
}

void cmdRejected(const CommandLine& command) {
    char feature[64];
    commandArgument(command, 0, ArgKind::Bounded, feature, sizeof feature);
    printf("Error: feature %s rejected\n", feature);
}

void cmdNew(const CommandLine&) {
    endSearch = STOP_NOW;
    // A running search ends first (its move is still played); the new game
    // is set up when the line comes round again.
    if (inSearch) {
        pushBackCommand();
        return;
    }
    newGame();
    // Analysis goes on from the start position, still playing nothing.
    if (analyzeMode) {
        forceMode = 1;
        computerColor = NO_SIDE;
        restartAnalysis();
    }
}

void cmdForce(const CommandLine&) {
    forceMode = 1;
    computerColor = NO_SIDE;
    // An analysis plays nothing already: it goes on.
    if (analyzeMode) return;
    endSearch = STOP_NOW;
    if (inSearch) pushBackCommand();
}

void cmdGo(const CommandLine&) {
    // A ponder or an analysis gives way: the engine then plays the side to move.
    if (inSearch && openEndedSearch()) {
        stopSearchFirst();
        return;
    }
    if (inSearch) {
        printf("Error(go): Computer is already searching.\n");
        return;
    }
    analyzeMode = 0;
    analysisDue = 0;
    computerColor = mainBoard.onMove;
    forceMode = 0;
    endSearch = SEARCH_RUNS;
    startTime = readClock();
}

void cmdQuestion(const CommandLine&) {
    endSearch = STOP_NOW;
    interruptRequested = 1;
}

void cmdTime(const CommandLine& command) {
    if (inPonder == 1) endSearch = STOP_NOW;
    comptime = numberArgument(command, ArgKind::Bounded) * 0.01;
    printf("Set time to %lf seconds.\n", comptime);
}

void cmdOtim(const CommandLine& command) {
    if (inPonder == 1) endSearch = STOP_NOW;
    // The opponent's clock is read but plays no part in the budget.
    (void)numberArgument(command, ArgKind::Bounded);
}

void cmdLevel(const CommandLine& command) {
    char moves[64], minutes[64], seconds[64];
    commandArgument(command, 0, ArgKind::Plain, moves, sizeof moves);
    commandArgument(command, 1, ArgKind::Plain, minutes, sizeof minutes);
    commandArgument(command, 2, ArgKind::Plain, seconds, sizeof seconds);
    controlMoves = parseNumber(moves);
    // Whole minutes only: "0:20" reads as 0 minutes, an increment of "0.5" as 0.
    controlMinutes = parseNumber(minutes);
    increment = parseNumber(seconds);
    comptime = controlMinutes * 60;
    secondsPerMove = 0.0;  // a clock control replaces a fixed time per move
    printf("Time control: %d moves in %f minutes.\n", controlMoves, controlMinutes);
    if (increment > 0) printf("Increment: %d seconds\n", increment);
}

void cmdSd(const CommandLine& command) {
    fixedDepth = numberArgument(command, ArgKind::Plain);
}

void cmdPing(const CommandLine& command) {
    // The answer to a ping during a search of the engine's own move follows
    // the move, so the GUI knows the move belongs to the earlier position.
    if (inSearch && !openEndedSearch()) {
        pushBackCommand();
        return;
    }
    printf("pong %d\n", numberArgument(command, ArgKind::Plain));
}

void cmdPost(const CommandLine&) {
    postMode = 1;
}
void cmdNopost(const CommandLine&) {
    postMode = 0;
}
void cmdEasy(const CommandLine&) {
    ponderMode = PONDER_OFF;
}
void cmdHard(const CommandLine&) {
    ponderMode = PONDER_ON;
}
void cmdRandom(const CommandLine&) {}
void cmdResult(const CommandLine&) {
    printf("# result received.\n");
}

void cmdKibitz(const CommandLine&) {
    kibitzMode = 1;
    printf("tellics kibitz kibitz is on\n");
}

void cmdNokibitz(const CommandLine&) {
    kibitzMode = 0;
}

void cmdQuit(const CommandLine&) {
    // A second quit (the end of input after a quit read during a search)
    // has nothing more to say.
    static bool received = false;
    if (received) {
        endSearch = STOP_NOW;
        exitProgram = 1;
        return;
    }
    received = true;
    char stamp[26];
    unsigned short millis;
    pacificTimeStamp(stamp, &millis);
    logPrintf(LOG_FILE, "%.19s.%hu %s -- ", stamp, millis, stamp + 20);
    logPrintf(LOG_CONSOLE_AND_FILE, "Received quit. Need to exit game.\n");
    logPrintf(LOG_CONSOLE_AND_FILE, "endSearch=%d inSearch=%d exitProgram=%d nodes=%" PRId64 "\n",
              endSearch, inSearch, exitProgram, int64_t(nodes));
    endSearch = STOP_NOW;
    exitProgram = 1;
}

void cmdExit(const CommandLine&) {
    endSearch = STOP_NOW;
    // In analyze mode exit only leaves the analysis.
    if (analyzeMode) {
        analyzeMode = 0;
        analysisDue = 0;
        return;
    }
    exitProgram = 1;
    printf("Received exit. Exiting game.\n");
}

void cmdSetboard(const CommandLine& command) {
    if (inSearch) {
        waitToChangeThePosition();
        return;
    }
    restartAnalysis();
    // The position text starts after "setboard" and one blank. A line that
    // does not start with the command itself (leading blanks) has no text.
    char fen[LINE_SIZE];
    const char* line = command.line;
    const char* text = !command.leadingBlanks && strlen(line) > 9 ? line + 9 : "";
    strncpy(fen, text, sizeof fen - 1);
    fen[sizeof fen - 1] = 0;
    // The line end is not part of the position text.
    size_t n = strlen(fen);
    while (n > 0 && (fen[n - 1] == '\n' || fen[n - 1] == '\r')) fen[--n] = 0;
    // A text the reader found fault with, or a position no game can reach,
    // is shown, refused with the protocol's message, and the game goes on
    // from the position it had.
    Position setUp = mainBoard;
    FenFaults faults;
    const char* problem = readSetUpPosition(fen, setUp, faults);
    if (!problem && faults.operations[0]) problem = faults.operations;
    if (problem) {
        displayBoard(setUp, 1);
        printf("tellusererror Illegal position: %s\n", problem);
        return;
    }
    mainBoard = setUp;
    startTime = readClock();
    strcpy(gameRecord, "8");
    mainBoard.gamePly = mainBoard.onMove == 1 ? 3 : 2;
    gameStartPly = mainBoard.gamePly;
    displayBoard(mainBoard, 1);
}

void cmdUsermove(const CommandLine& command) {
    // While the engine ponders, the opponent's move ends the ponder search and
    // is played at once, unless older lines still wait: it then waits behind
    // them. Any other search must end before the move is made.
    if (inSearch && (inPonder != 1 || linesWaitingAhead())) {
        waitToChangeThePosition();
        return;
    }
    restartAnalysis();
    if (inPonder == 1) endSearch = STOP_NOW;
    startTime = readClock();
    char word[64];
    commandArgument(command, 0, ArgKind::Plain, word, sizeof word);
    if (isMoveText(word) && parseUserMove(word)) {
        // Out of force mode the engine answers the move, so it plays the side
        // now to move. That is its own side, except after a move that waited
        // for a search of the engine's own move: the engine then takes the
        // other side, as when the GUI sends go.
        if (!forceMode) computerColor = mainBoard.onMove;
        return;
    }
    printf("Error(illegal move): %s\n", word);
    displayBoard(mainBoard, 1);
    Move list[MOVE_LIST_SIZE];
    genLegalMoves(mainBoard, list);
    listMoves(list);
    displayBoard(mainBoard, 1);
}

void cmdIgnored(const CommandLine&) {}

void cmdVariant(const CommandLine& command) {
    char name[64];
    commandArgument(command, 0, ArgKind::Plain, name, sizeof name);
    if (strcmp(name, "normal") != 0) printf("Error (unsupported variant): %s\n", name);
}

void cmdSt(const CommandLine& command) {
    char word[64];
    commandArgument(command, 0, ArgKind::Plain, word, sizeof word);
    // Seconds, a fraction allowed; nothing readable or nothing positive is no
    // time per move, and the clock control applies again.
    char* end = nullptr;
    double seconds = strtod(word, &end);
    if (end == word || !(seconds > 0) || seconds > 1e7) seconds = 0.0;
    secondsPerMove = seconds;
    if (seconds > 0)
        printf("Time control: %g seconds per move.\n", seconds);
    else
        printf("Time control: no fixed time per move.\n");
}

namespace {

// A draw offer is taken when the engine's last move was scored this far
// below equality from its own side.
constexpr int DRAW_ACCEPT_SCORE = -200;

// The engine's score of its own last move in this game, from its own side;
// false when it has made none since the game's first position.
bool lastOwnScore(int* score) {
    if (computerColor == NO_SIDE) return false;
    // The ply number's parity is the side to move (a set-up game starts at 2 or 3).
    for (int ply = mainBoard.gamePly - 1; ply >= gameStartPly && ply >= 0; --ply) {
        if (ply % 2 != computerColor) continue;
        const int white = moveHistory[ply].score;
        *score = computerColor == 0 ? white : -white;
        return true;
    }
    return false;
}

}  // namespace

void cmdDraw(const CommandLine&) {
    // Declining is silence; accepting is the engine's own draw offer.
    int score = 0;
    const bool worse = lastOwnScore(&score) && score <= DRAW_ACCEPT_SCORE;
    if (worse || insufficientMaterial(mainBoard)) printf("offer draw\n");
}

namespace {

// undo and remove change the position, so they wait for a running search as
// a user's move does; a takeback that cannot be made is refused whole, with
// the game as it was.
void takeBackCommand(int plies, const char* name) {
    if (inSearch) {
        waitToChangeThePosition();
        return;
    }
    if (!takeBack(plies)) printf("Error (no move to take back): %s\n", name);
    restartAnalysis();
}

}  // namespace

void cmdUndo(const CommandLine&) {
    takeBackCommand(1, "undo");
}

// The user takes back his move and the engine's reply; the engine keeps its side.
void cmdRemove(const CommandLine&) {
    takeBackCommand(2, "remove");
}
