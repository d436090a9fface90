// The shell's own state: the command ring; and the start values of the whole
// engine state.
#include "shell/engine_state.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "platform/platform.h"
#include "search/search.h"

CommandBuffer commandBuffer;

void setStateDefaults() {
    resetGameState();
    commandBuffer.cmdRead = 0;
    commandBuffer.cmdWrite = 0;
    clearWaitingCommands();
    readFen(START_FEN, mainBoard);
    inputPollHook = pollInput;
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
        logPrintf(LOG_CONSOLE, "# Error: Command buffer overflow.\n");
}

void reportOverlongLine(const char* head) {
    logPrintf(LOG_CONSOLE, "Error (line longer than %d characters): %.32s...\n", MAX_LINE_CHARS,
              head);
}
