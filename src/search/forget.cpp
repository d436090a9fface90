// The last search forgotten: what a tool run prints of a record that is not
// searched (its game is over) must not be the previous record's.
#include "search/search.h"

void forgetLastSearch() {
    rootReport = RootReport{};
    bestScore = 0;
    effectiveBranching = 0.0;
}
