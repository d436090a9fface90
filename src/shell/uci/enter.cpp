// The switch to UCI: standard output carries the protocol alone, the xboard
// main loop stops moving on its own, the engine answers at once during a
// search, and it identifies itself with its options.
#include "book/book.h"
#include "platform/platform.h"
#include "search/search.h"
#include "shell/engine_state.h"
#include "shell/uci/uci.h"
#include "shell/uci/uci_internal.h"

bool uciMode = false;

void sendIdentification() {
    uciSend("id name %s", ENGINE_NAME);
    uciSend("id author the Skarvel developers");
    uciSend("option name Hash type spin default %d min 1 max %d", hashMegabytes(), MAX_HASH_MB);
    uciSend("option name Clear Hash type button");
    uciSend("option name Ponder type check default %s", ponderOption ? "true" : "false");
    uciSend("option name OwnBook type check default %s", ownBook ? "true" : "false");
    uciSend("option name BookFile type string default %s", rcBookName[0] ? rcBookName : "<empty>");
    uciSend("option name Move Overhead type spin default %d min 0 max %d", moveOverheadMs,
            MOVE_OVERHEAD_MAX_MS);
    uciSend("option name MultiPV type spin default %d min 1 max %d", multiPvLines, MULTI_PV_MAX);
    uciSend("uciok");
}

void cmdUci(const CommandLine&) {
    // A search of the xboard side ends first; the switch comes after it.
    if (!uciMode && inSearch) {
        requestStop(STOP_NOW);
        pushBackCommand();
        return;
    }
    if (!uciMode) {
        uciMode = true;
        // Standard output carries the protocol alone: the engine's console
        // texts go to the log.
        consoleIntoLog = true;
        consoleEcho = echoConsoleText;
        // A position line of a long game is longer than a ring slot.
        handOutLongLinesInPieces();
        // The interface decides when the engine searches: the xboard main
        // loop neither plays nor analyses (an xboard analysis ended above for
        // the switch and is not taken up again).
        analyzeMode = 0;
        analysisDue = 0;
        forceMode = 1;
        computerColor = NO_SIDE;
        ownBook = bookOpen != 0;
        inputPollHook = untimedPoll;
    }
    sendIdentification();
}
