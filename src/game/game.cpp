// The game's state and the engine's control flags and clock values.
#include "game/game.h"

#include <cstring>

int exitProgram = 0;
int inSearch = 0;
int endSearch = STOP_LIMIT_A;
int inPonder = 0;
int forceMode = 1;
int computerColor = NO_SIDE;
int ponderMode = 0;
int postMode = 1;
int kibitzMode = 0;
int fixedDepth = 0;
int resignThreshold = 0;

double comptime = 300.0;
int controlMoves = 40;
double controlMinutes = 5.0;
int increment = 0;
double startTime = 0.0;

int rootDepth = 0;
uint64_t nodes = 0;

Position mainBoard;
MoveRecord moveHistory[MOVE_HISTORY_SIZE];
char gameRecord[GAME_RECORD_SIZE];
int lastIrreversible = 0;

void resetGameState() {
    exitProgram = 0;
    inSearch = 0;
    endSearch = STOP_LIMIT_A;
    inPonder = 0;
    forceMode = 1;
    computerColor = NO_SIDE;
    ponderMode = 0;
    postMode = 1;
    kibitzMode = 0;
    fixedDepth = 0;
    resignThreshold = 0;
    controlMoves = 40;
    controlMinutes = 5.0;
    comptime = controlMinutes * 60;
    increment = 0;
    startTime = 0.0;
    rootDepth = 0;
    nodes = 0;
    mainBoard = Position{};
    memset(moveHistory, 0, sizeof moveHistory);
    gameRecord[0] = 0;
    lastIrreversible = 0;
}
