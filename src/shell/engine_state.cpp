// The engine's process-wide state: flags, clock settings, the game record and
// the command ring.
#include "shell/engine_state.h"

#include <cstdio>
#include <cstring>

int exitProgram = 0;
int inSearch = 0;
int endSearch = 1;
int inPonder = 0;
int forceMode = 1;
int computerColor = 2;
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

Position mainBoard;
MoveRecord moveHistory[MOVE_HISTORY_SIZE];
char gameRecord[GAME_RECORD_SIZE];
int lastIrreversible = 0;

CommandBuffer commandBuffer;

void setStateDefaults() {
    controlMoves = 40;
    controlMinutes = 5.0;
    comptime = controlMinutes * 60;
    ponderMode = 0;
    postMode = 1;
    kibitzMode = 0;
    exitProgram = 0;
    commandBuffer.cmdRead = 0;
    commandBuffer.cmdWrite = 0;
    readFen(START_FEN, mainBoard);
    computerColor = 2;
    forceMode = 1;
    endSearch = 1;
    mainBoard.gamePly = 0;
}

bool ringEmpty() {
    return commandBuffer.cmdRead == commandBuffer.cmdWrite;
}

void ringWrite(const char* line) {
    char* slot = commandBuffer.slots[commandBuffer.cmdWrite];
    strncpy(slot, line, LINE_SIZE - 1);
    slot[LINE_SIZE - 1] = 0;
    commandBuffer.cmdWrite = (commandBuffer.cmdWrite + 1) % RING_SLOTS;
    // Catching up with the reader makes the ring look empty: the unread lines are lost.
    if (commandBuffer.cmdWrite == commandBuffer.cmdRead)
        printf("# Error: Command buffer overflow.\n");
}
