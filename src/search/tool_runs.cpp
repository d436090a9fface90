// Input between the records of a tool run: an EPD suite, a game-file
// conversion or a book upgrade can take minutes, and must still stop when the
// user asks.
#include "game/game.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {
int toolRunsUnderWay = 0;
}  // namespace

void beginToolRun() {
    interruptRequested = 0;
    ++toolRunsUnderWay;
}

void endToolRun() {
    if (toolRunsUnderWay > 0) --toolRunsUnderWay;
}

bool toolRunUnderWay() {
    return toolRunsUnderWay > 0;
}

bool toolRunInterrupted() {
    if (inputPollHook && inputBytesWaiting() && !inputEndReached()) {
        // Commands that change the game wait for the run as for a search.
        const int searching = inSearch;
        if (inSearch == 0) inSearch = 1;
        inputPollHook();
        inSearch = searching;
    }
    return exitProgram || interruptRequested || terminationRequested;
}
