// Stand-ins for the search; removed as the real code lands.
#include <cstdlib>

#include "search/search.h"
#include "shell/platform.h"

// Holds the search's global state and manages the table's memory; think returns 0 without
// searching, and clearTables changes nothing.
int rootDepth;
uint64_t nodes;
int killerPly;
Move rootMoves[255];
int bestRoot;
int bestScore;
int lastScore;
RootReport rootReport;
double effectiveBranching;
TTEntry* trantable;
int64_t ttEntries;
uint32_t history[64][64];
Move killers[100];

int think(int) { return 0; }
bool allocateTable(int64_t entries) {
    // Zeroed memory makes each entry empty, as key 0 marks one; 1000 home slots take 1008 entries.
    trantable = static_cast<TTEntry*>(calloc(size_t(entries + 8), sizeof(TTEntry)));
    ttEntries = entries;
    return trantable != nullptr;
}
// With the pointer nulled, a repeated call frees nothing.
void freeTable() { free(trantable); trantable = nullptr; }
void clearTables() {}
