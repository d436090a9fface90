// Start-up, the main loop and shutdown.
#include <cstdio>

#include "book/book.h"
#include "moves/moves.h"
#include "platform/platform.h"
#include "play/play.h"
#include "search/search.h"
#include "shell/engine_state.h"

// At end of input, after a read error or a termination request the engine
// ends as on "quit": the reader then answers at once, so a stale slot is never
// carried out again and the loop never waits on a closed input.
void readCommandLine() {
    char line[LINE_SIZE];
    const int n = readCommandInput(line, LINE_SIZE);
    if (n < 0) {
        ringWrite("quit\n");
        return;
    }
    if (n == 0) {
        reportOverlongLine(line);
        return;
    }
    ringWrite(line);
}

namespace {

void startUp() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    installSignalHandlers();
    initMoveTables();
    setStateDefaults();
    if (readRcFile() != 0) printf("Resource file not found.\n");
    createLogFile();
    openBook();
}

}  // namespace

void mainLoop() {
    while (!exitProgram) {
        if (!forceMode) stopAtGameEnd();
        // Lines that waited for the last search are carried out before the
        // engine searches again: they may change the game or the engine's side.
        const bool linesWaiting = !ringEmpty() || commandsWaiting();
        if (!linesWaiting && inSearch == 0 && !forceMode && mainBoard.onMove == computerColor) {
            think(THINK_PLAY);
        } else if (!linesWaiting && !exitProgram && inSearch == 0 && !forceMode &&
                   mainBoard.onMove != computerColor && ponderMode == PONDER_DUE) {
            think(THINK_PONDER);
        } else if (!linesWaiting && analyzeMode && analysisDue && inSearch == 0) {
            // Waiting lines first: each may change the position again.
            analysisDue = 0;
            think(THINK_ANALYSIS);
        } else {
            if (!linesWaiting) {
                readCommandLine();
                logPrintf(LOG_FILE, "#parsewb from wmain2\n");
            } else {
                logPrintf(LOG_FILE, "#parsewb from wmain1\n");
            }
            parsewb();
        }
    }
}

namespace {

void shutDown() {
    logPrintf(LOG_CONSOLE_AND_FILE, "#Exited loop.\n");
    if (bookOpen) closeBook();
    logPrintf(LOG_CONSOLE_AND_FILE, "#Book closed.\n");
    freeTable();
    logPrintf(LOG_CONSOLE_AND_FILE, "#closed trantable.\n");
    closeLogFile();
    logPrintf(LOG_CONSOLE_AND_FILE, "#closed logstream. bye!\n");
}

}  // namespace

int runEngine() {
    startUp();
    int64_t entries = rcHashEntries > 0 ? rcHashEntries : DEFAULT_HASH_ENTRIES;
    bool allocated = allocateTable(entries);
    if (!allocated && entries != DEFAULT_HASH_ENTRIES) {
        // A size this build or this machine cannot hold: play on with the default.
        printf("# Not enough memory for a hash table of %d MB, using the default of %d MB.\n",
               rcHashMegabytes, DEFAULT_HASH_MB);
        allocated = allocateTable(DEFAULT_HASH_ENTRIES);
    }
    if (!allocated) {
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
