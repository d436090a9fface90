// Input read while the engine searches: waiting lines go into the ring and are
// carried out at once, then the elapsed time is held against the budget.
#include "platform/platform.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace {
const InputSource* inputSource = nullptr;
}  // namespace

void setInputSource(const InputSource* source) {
    inputSource = source;
}

int readCommandInput(char* buf, int size) {
    return inputSource ? inputSource->readLine(buf, size) : readInputLine(buf, size);
}

int inputAvailable() {
    if (inputSource) return inputSource->waiting();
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
        const int n = readCommandInput(staging, LINE_SIZE);
        if (n == 0) {
            reportOverlongLine(staging);
            continue;
        }
        if (n < 0) {
            // The input is over: end as on quit. The reader reports its end
            // only once, so this never repeats and the poll never spins. A
            // tool run (a suite, the benchmark, a book upgrade), within a
            // record or between two, was asked for whole and goes on to its
            // last record: the main loop then meets the end of input again
            // and quits. A termination request ends it all the same.
            if (!inputSource && inputReadFailed())
                logPrintf(LOG_CONSOLE, "Error! Error with ReadInput\n");
            const bool runGoesOn = thinkMode == THINK_RECORD || toolRunUnderWay();
            if (terminationRequested || !runGoesOn) ringWrite("quit\n");
        } else {
            ringWrite(staging);
        }
        logPrintf(LOG_FILE, "#parsewb from polling1\n");
        // The line just read, after any waiting line that can now be done.
        while (!ringEmpty()) parsewb();
    }
    // A termination request after the end of the input was read (a run
    // left to finish) meets no read that it could end: it ends the engine
    // here, as quit would.
    if (terminationRequested && !exitProgram) {
        ringWrite("quit\n");
        while (!ringEmpty()) parsewb();
    }
    // A line that waits for the search may be due now (a ping once the
    // prediction has become a ponder search).
    carryOutWaitingLines();
    if (endSearch == STOP_NOW || inSearch == 0) return;

    double elapsed = elapsedSince(startTime);
    if (elapsed > limitA) endSearch = STOP_LIMIT_A;
    if (elapsed > limitB) endSearch = STOP_LIMIT_B;
    if (elapsed > limitC) endSearch = STOP_NOW;
}
