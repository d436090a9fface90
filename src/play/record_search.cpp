// The search of one record of a tool run (a suite position, a bench
// position, a book line): a game that is over there is not searched.
#include "play/play.h"
#include "search/search.h"

int searchRecord() {
    if (stopAtGameEnd()) {
        inSearch = 0;
        return 0;
    }
    return search(gameSearchRequest(THINK_RECORD)).score;
}
