// Input read while the engine searches: waiting lines go into the ring and are
// carried out at once, then the elapsed time is held against the budget.
#include "platform/platform.h"
#include "search/search.h"
#include "shell/engine_state.h"

int inputAvailable() {
    // On this platform a terminal and a pipe are told alike: the engine's own
    // reader says whether a whole line can be taken without waiting. A key
    // press that does not finish a line is not input yet, and nothing typed
    // ahead is thrown away.
    return inputBytesWaiting();
}

void pollInput() {
    // Take in every line that is already waiting, each carried out as it
    // comes, before the search goes on.
    while (inputAvailable()) {
        char staging[LINE_SIZE];
        const int n = readInputLine(staging, LINE_SIZE);
        if (n == 0) {
            reportOverlongLine(staging);
            continue;
        }
        if (n < 0) {
            // The input is over: end as on quit. The reader reports its end
            // only once, so this never repeats and the poll never spins.
            if (inputReadFailed()) printf("Error! Error with ReadInput\n");
            ringWrite("quit\n");
        } else {
            ringWrite(staging);
        }
        logPrintf(LOG_FILE, "#parsewb from polling1\n");
        parsewb();
    }
    if (!ringEmpty()) parsewb();
    if (endSearch == STOP_NOW || inSearch == 0) return;

    double elapsed = elapsedSince(startTime);
    if (elapsed > limitA) endSearch = STOP_LIMIT_A;
    if (elapsed > limitB) endSearch = STOP_LIMIT_B;
    if (elapsed > limitC) endSearch = STOP_NOW;
}
