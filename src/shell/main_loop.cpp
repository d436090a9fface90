// Start-up, the main loop and shutdown.
#include <cstdio>

#include "book/book.h"
#include "platform/platform.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace {

// Reads one line from standard input into the ring (blocking). At end of
// input, after a read error or a termination request the engine ends as on
// "quit": the reader then answers at once, so a stale slot is never carried
// out again and the loop never waits on a closed input.
void readCommandLine() {
    char line[LINE_SIZE];
    if (readInputLine(line, LINE_SIZE) < 0) {
        ringWrite("quit\n");
        return;
    }
    ringWrite(line);
}

void startUp() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    installSignalHandlers();
    initTables();
    setStateDefaults();
    if (readRcFile() != 0) printf("Resource file not found.\n");
    createLogFile();
    openBook();
}

void mainLoop() {
    while (!exitProgram) {
        if (!forceMode) stopAtGameEnd();
        if (inSearch == 0 && !forceMode && mainBoard.onMove == computerColor) {
            think(THINK_PLAY);
        } else if (!exitProgram && inSearch == 0 && !forceMode &&
                   mainBoard.onMove != computerColor && ponderMode == 2) {
            think(THINK_PONDER);
        } else {
            if (ringEmpty()) {
                readCommandLine();
                logPrintf(LOG_FILE, "#parsewb from wmain2\n");
            } else {
                logPrintf(LOG_FILE, "#parsewb from wmain1\n");
            }
            parsewb();
        }
    }
}

void shutDown() {
    logPrintf(LOG_CONSOLE_AND_FILE, "#Exited loop.\n");
    if (bookOpen) closeBook();
    logPrintf(LOG_CONSOLE_AND_FILE, "#Book closed.\n");
    freeTable();
    logPrintf(LOG_CONSOLE_AND_FILE, "#closed trantable.\n");
    if (logstream) {
        fclose(logstream);
        logstream = nullptr;
    }
    logPrintf(LOG_CONSOLE_AND_FILE, "#closed logstream. bye!\n");
}

}  // namespace

int runEngine() {
    startUp();
    int64_t entries = rcHashEntries > 0 ? rcHashEntries : DEFAULT_HASH_ENTRIES;
    if (!allocateTable(entries)) {
        printf("Not enough memory to allocate buffer\n");
        return 1;
    }
    calibrateSpeed();
    clearTables();
    printf("Welcome to %s\n", ENGINE_NAME);
    warmUpRandom(readClock());
    inSearch = 0;
    mainLoop();
    shutDown();
    return 0;
}
