// Protocol commands of the xboard interface.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "moves/moves.h"
#include "platform/platform.h"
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
// search has ended. A search of the game position is stopped; one for the
// engine's own move is given up, since its move no longer fits the board: it
// is neither played nor shown. A tool's search (bench, EPD) runs on.
void waitToChangeThePosition() {
    if (thinkMode == THINK_PLAY || thinkMode == THINK_PONDER) endSearch = STOP_NOW;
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
}

void cmdForce(const CommandLine&) {
    forceMode = 1;
    computerColor = NO_SIDE;
    endSearch = STOP_NOW;
    if (inSearch) pushBackCommand();
}

void cmdGo(const CommandLine&) {
    if (inSearch) {
        printf("Error(go): Computer is already searching.\n");
        return;
    }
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
    printf("Time control: %d moves in %f minutes.\n", controlMoves, controlMinutes);
    if (increment > 0) printf("Increment: %d seconds\n", increment);
}

void cmdSd(const CommandLine& command) {
    fixedDepth = numberArgument(command, ArgKind::Plain);
}

void cmdPing(const CommandLine& command) {
    // The answer to a ping during a search of the engine's own move follows
    // the move, so the GUI knows the move belongs to the earlier position.
    if (inSearch && !inPonder) {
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
    ponderMode = 0;
}
void cmdHard(const CommandLine&) {
    ponderMode = 1;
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
    exitProgram = 1;
    printf("Received exit. Exiting game.\n");
}

void cmdSetboard(const CommandLine& command) {
    if (inSearch) {
        waitToChangeThePosition();
        return;
    }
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
    // from the position it had. A bad rank comes first: the squares after it
    // have shifted, so what the position then lacks says little.
    Position setUp = mainBoard;
    const FenFaults faults = readFen(fen, setUp);
    dropImpossibleEnPassant(setUp);
    const char* problem = faults.board[0] ? faults.board : positionProblem(setUp);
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
