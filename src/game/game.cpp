// The game's state and the engine's control flags and clock values.
#include "game/game.h"

#include <cstring>

// The start values stand in resetGameState alone, which runs once before main.
int exitProgram, inSearch, endSearch, inPonder, forceMode, computerColor;
int ponderMode, postMode, kibitzMode, fixedDepth, resignThreshold, engineAdjudicates;
int interruptRequested;
int thinkMode, searchAbandoned;
int analyzeMode, analysisDue;

double comptime;
int controlMoves;
double controlMinutes;
int increment;
double secondsPerMove;
double startTime;

int rootDepth;
uint64_t nodes;

Position mainBoard;
MoveRecord moveHistory[MOVE_HISTORY_SIZE];
char gameRecord[GAME_RECORD_SIZE];
int lastIrreversible;
int gameStartPly;

void resetGameState() {
    exitProgram = 0;
    inSearch = 0;
    endSearch = STOP_LIMIT_A;
    inPonder = 0;
    // THINK_NONE is -1, so the zero a global starts with would read as THINK_PLAY.
    thinkMode = THINK_NONE;
    searchAbandoned = 0;
    forceMode = 1;
    computerColor = NO_SIDE;
    ponderMode = PONDER_OFF;
    postMode = 1;
    kibitzMode = 0;
    fixedDepth = 0;
    resignThreshold = 0;
    interruptRequested = 0;
    analyzeMode = 0;
    analysisDue = 0;
    engineAdjudicates = 1;
    controlMoves = 40;
    controlMinutes = 5.0;
    // Needs controlMinutes set first: 5.0 minutes give 300 seconds.
    comptime = controlMinutes * 60;
    increment = 0;
    secondsPerMove = 0.0;
    startTime = 0.0;
    rootDepth = 0;
    nodes = 0;
    mainBoard = Position{};
    memset(moveHistory, 0, sizeof moveHistory);
    // Ending the string here is enough, since saveTakeback measures the record with strlen; later
    // bytes keep their old values.
    gameRecord[0] = 0;
    lastIrreversible = 0;
    // With gamePly also 0, takeBack(1) looks at ply -1 and returns false.
    gameStartPly = 0;
}

namespace {

// Runs the reset during dynamic initialisation; initialisers in other source files may run earlier
// and still see zeros.
const bool startValuesSet = (resetGameState(), true);

}  // namespace
