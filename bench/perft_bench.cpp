// Speed of the move machinery: perft 5 on two positions, counted as perft
// counts (the last ply not made) and with every leaf move made and taken back,
// printed as leaves per second.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/position.h"
#include "moves/moves.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace {

struct BenchCase {
    const char* name;
    const char* fen;
    int depth;
};

struct Counter {
    const char* name;
    int (*count)(int depth);
};
const Counter counters[] = {{"perft", perft}, {"full make", fullMakePerft}};

const BenchCase cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5},
};

}  // namespace

int main(int argc, char** argv) {
    // An optional argument repeats each run and keeps the best time.
    const int rounds = argc > 1 ? atoi(argv[1]) : 3;
    initMoveTables();
    for (const Counter& counter : counters) {
        uint64_t totalLeaves = 0;
        double totalSeconds = 0;
        for (const BenchCase& c : cases) {
            double best = 1e9;
            uint64_t leaves = 0;
            for (int r = 0; r < (rounds > 0 ? rounds : 1); ++r) {
                readFen(c.fen, mainBoard);
                mainBoard.gamePly = 0;
                nodes = 0;
                const auto t0 = std::chrono::steady_clock::now();
                counter.count(c.depth);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
                leaves = nodes;
                if (took.count() < best) best = took.count();
            }
            printf("%-9s %-9s %d: %" PRIu64 " leaves  %.3f s  %.1f M leaves/s\n", counter.name,
                   c.name, c.depth, leaves, best, double(leaves) / best * 1e-6);
            totalLeaves += leaves;
            totalSeconds += best;
        }
        printf("%s overall: %.1f M leaves/s\n", counter.name,
               double(totalLeaves) / totalSeconds * 1e-6);
    }
    return 0;
}
