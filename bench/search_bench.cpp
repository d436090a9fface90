// Search speed: the ten bench positions searched to their fixed depths, as the
// bench command does (tables cleared once at the start, kept between positions),
// with the nodes, the time and the nodes per second of each and of the whole run.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "board/position.h"
#include "moves/moves.h"
#include "play/play.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
    // The search polls standard input; an empty pipe that stays open keeps it
    // quiet whatever the benchmark was started from.
    int quiet[2];
    if (pipe(quiet) == 0) dup2(quiet[0], 0);
    initMoveTables();
    setStateDefaults();
    if (!allocateTable(DEFAULT_HASH_ENTRIES)) {
        printf("Not enough memory to allocate buffer\n");
        return 1;
    }
    clearTables();
    postMode = 0;

    struct Result {
        uint64_t nodes;
        double seconds;
    } results[BENCH_POSITIONS];
    uint64_t total = 0;
    double totalSeconds = 0;
    for (int i = 0; i < BENCH_POSITIONS; ++i) {
        readFen(benchPositions[i].fen, mainBoard);
        comptime = BENCH_SECONDS;
        fixedDepth = benchPositions[i].depth;
        const auto start = std::chrono::steady_clock::now();
        searchRecord();
        results[i] = {nodes, seconds(std::chrono::steady_clock::now() - start)};
        total += nodes;
        totalSeconds += results[i].seconds;
    }

    printf("\n%-8s %6s %14s %10s %12s\n", "position", "depth", "nodes", "seconds", "nodes/s");
    for (int i = 0; i < BENCH_POSITIONS; ++i) {
        const double nps =
            results[i].seconds > 0 ? double(results[i].nodes) / results[i].seconds : 0;
        printf("P%-7d %6d %14" PRIu64 " %10.3f %12.0f\n", i + 1, benchPositions[i].depth,
               results[i].nodes, results[i].seconds, nps);
    }
    printf("%-8s %6s %14" PRIu64 " %10.3f %12.0f\n", "total", "", total, totalSeconds,
           totalSeconds > 0 ? double(total) / totalSeconds : 0);
    freeTable();
    return 0;
}
