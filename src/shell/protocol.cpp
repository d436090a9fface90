// Protocol commands of the xboard interface.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "search/search.h"
#include "shell/commands.h"
#include "shell/engine_state.h"
#include "shell/platform.h"

void cmdXboard(const char*) { printf("# xboard mode activated\n"); }

void cmdQuit(const char*) {
    char stamp[26];
    unsigned short millis;
    pacificTimeStamp(stamp, &millis);
    logPrintf(2, "%.19s.%hu %s -- ", stamp, millis, stamp + 20);
    logPrintf(3, "Received quit. Need to exit game.\n");
    logPrintf(3, "endSearch=%d inSearch=%d exitProgram=%d nodes=%" PRIu64 "\n", endSearch,
              inSearch, exitProgram, nodes);
    endSearch = 3;
    exitProgram = 1;
}

void cmdExit(const char*) {
    endSearch = 3;
    exitProgram = 1;
    printf("Received exit. Exiting game.\n");
}

void cmdSetboard(const char* line) {
    // The position text starts after "setboard" and one blank.
    char fen[LINE_SIZE];
    size_t length = strlen(line);
    const char* text = length > 9 ? line + 9 : "";
    strncpy(fen, text, sizeof fen - 1);
    fen[sizeof fen - 1] = 0;
    // The line end is not part of the position text.
    size_t n = strlen(fen);
    while (n > 0 && (fen[n - 1] == '\n' || fen[n - 1] == '\r')) fen[--n] = 0;
    readFen(fen, mainBoard);
    startTime = readClock();
    strcpy(gameRecord, "8");
    mainBoard.gamePly = mainBoard.onMove == 1 ? 3 : 2;
    displayBoard(mainBoard, 1);
}

// Not yet built.
void cmdQuestion(const char*) {}
void cmdAccepted(const char*) {}
void cmdEasy(const char*) {}
void cmdForce(const char*) {}
void cmdGo(const char*) {}
void cmdHard(const char*) {}
void cmdKibitz(const char*) {}
void cmdLevel(const char*) {}
void cmdNew(const char*) {}
void cmdNokibitz(const char*) {}
void cmdNopost(const char*) {}
void cmdOtim(const char*) {}
void cmdPing(const char*) {}
void cmdPost(const char*) {}
void cmdProtover(const char*) {}
void cmdRandom(const char*) {}
void cmdRejected(const char*) {}
void cmdResult(const char*) {}
void cmdSd(const char*) {}
void cmdTime(const char*) {}
void cmdUsermove(const char*) {}
