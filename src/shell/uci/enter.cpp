// The switch to UCI: the engine takes standard output for the protocol, stops
// refereeing games itself, answers at once during a search, and identifies
// itself with its options.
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
        claimStandardOutput();
        // A position line of a long game is longer than a ring slot.
        handOutLongLinesInPieces();
        // The interface keeps the clock, adjudicates and decides when to
        // ponder; the engine plays a move in every position that has one.
        engineAdjudicates = 0;
        // An xboard analysis ended above for the switch and is not taken up again.
        analyzeMode = 0;
        analysisDue = 0;
        forceMode = 1;
        computerColor = NO_SIDE;
        ponderMode = 0;
        postMode = 1;
        kibitzMode = 0;
        ownBook = bookOpen != 0;
        thinkingHook = sendInfoLine;
        inputPollHook = untimedPoll;
        pollNodesCap = UCI_POLL_NODES;
    }
    sendIdentification();
}
