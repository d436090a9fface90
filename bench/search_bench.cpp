// Search speed: the ten bench positions searched to their fixed depths, as the
// bench command does (tables cleared once at the start, kept between positions),
// with the nodes, the time and the nodes per second of each and of the whole run.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "board/position.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace {

struct BenchPosition {
    const char* fen;
    int depth;
};

const BenchPosition positions[] = {
    {"rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 6},
    {"r1b2k1r/p4pbp/nq1p1Q2/2pP4/1p2R2N/6P1/P3PPBP/4K2R w - -", 7},
    {"7r/p5p1/5k2/P2pNp1P/1P1P2p1/6K1/5P2/8 w - -", 10},
    {"4nkr1/pp6/5P2/2R5/2P5/4P3/PB2KP2/8 w - - bm e4", 9},
    {"5r2/8/R4n2/5k2/2P5/4P3/PB2KP2/8 w - - bm Rxf6+", 8},
    {"4n3/r7/2P1K3/P7/5P1k/2B1P3/8/6R1 w - - bm Be5", 8},
    {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -", 32},
    {"1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -", 6},
    {"r4rk1/n1pp1ppp/p7/1pqPp3/6n1/PB1PPN1P/1PP3P1/R3QRK1 b - - bm Nxe3", 7},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4},
};

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
    // The search polls standard input; an empty pipe that stays open keeps it
    // quiet whatever the benchmark was started from.
    int quiet[2];
    if (pipe(quiet) == 0) dup2(quiet[0], 0);
    initTables();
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
    } results[10];
    uint64_t total = 0;
    double totalSeconds = 0;
    for (int i = 0; i < 10; ++i) {
        readFen(positions[i].fen, mainBoard);
        comptime = 1000.0;
        fixedDepth = positions[i].depth;
        const auto start = std::chrono::steady_clock::now();
        think(2);
        results[i] = {nodes, seconds(std::chrono::steady_clock::now() - start)};
        total += nodes;
        totalSeconds += results[i].seconds;
    }

    printf("\n%-8s %6s %14s %10s %12s\n", "position", "depth", "nodes", "seconds", "nodes/s");
    for (int i = 0; i < 10; ++i) {
        const double nps =
            results[i].seconds > 0 ? double(results[i].nodes) / results[i].seconds : 0;
        printf("P%-7d %6d %14" PRIu64 " %10.3f %12.0f\n", i + 1, positions[i].depth,
               results[i].nodes, results[i].seconds, nps);
    }
    printf("%-8s %6s %14" PRIu64 " %10.3f %12.0f\n", "total", "", total, totalSeconds,
           totalSeconds > 0 ? double(total) / totalSeconds : 0);
    freeTable();
    return 0;
}
