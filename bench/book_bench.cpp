// Book probe speed: a book of a million 30-ply lines (sorted by move text, as
// the book tools write it) is generated, opened, and the block of lines that
// continue a game is found for a few hundred games, once through the index
// and once by reading the book line by line from its start. Prints the time
// to open the book, the time of one look-up each way, and whether both ways
// found the same blocks.
//
//   bench/book_bench [LINES [shuffled]]      (default 1000000, sorted)
//
// "shuffled" writes the lines in random order: the index then holds about
// one run per two lines and a look-up costs about as much as the scan.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "book/book.h"
#include "shell/engine_state.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Move texts of 30 plies that share their openings as a real book's lines
// do: few choices on the first plies, more later.
std::vector<std::string> generateLines(int64_t count, std::mt19937& random) {
    static const char* const moves[] = {"e2e4", "d2d4", "c2c4", "g1f3", "e7e5", "c7c5", "e7e6",
                                        "g8f6", "d7d5", "b1c3", "f1c4", "b8c6", "f8e7", "c1g5",
                                        "e1g1", "e8g8", "a2a3", "h7h6", "d1e2", "a7a6"};
    std::vector<std::string> lines;
    lines.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        std::string line = "      0";
        for (int ply = 0; ply < 30; ++ply) {
            const int choices = ply < 4 ? 3 : ply < 10 ? 6 : 20;
            line += moves[random() % unsigned(choices)];
        }
        lines.push_back(line + "\n");
    }
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return a.compare(7, std::string::npos, b, 7, std::string::npos) < 0;
    });
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t count = argc > 1 ? atoll(argv[1]) : 1000000;
    std::mt19937 random(12345);
    std::vector<std::string> lines = generateLines(count, random);
    const bool shuffled = argc > 2 && std::string(argv[2]) == "shuffled";
    if (shuffled) std::shuffle(lines.begin(), lines.end(), random);

    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/skarvel-book-bench-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back(0);
    if (!mkdtemp(dir.data()) || chdir(dir.data()) != 0) return 1;
    FILE* out = fopen("bench_book.txt", "wb");
    if (!out) return 1;
    for (const std::string& line : lines) fputs(line.c_str(), out);
    fclose(out);

    snprintf(rcBookName, sizeof rcBookName, "bench_book.txt");
    auto t0 = std::chrono::steady_clock::now();
    if (openBook() != 0) return 1;
    const double openSeconds = seconds(std::chrono::steady_clock::now() - t0);

    // Games: the first 0 to 29 plies of lines of the book, and some that
    // leave it.
    std::vector<std::string> games;
    for (int i = 0; i < 300; ++i) {
        const std::string& line = lines[random() % lines.size()];
        const int plies = int(random() % 30);
        std::string game = line.substr(7, size_t(4 * plies));
        if (i % 10 == 9) game += "h2h4";
        games.push_back(game);
    }

    t0 = std::chrono::steady_clock::now();
    std::vector<BookBlock> indexed(games.size());
    std::vector<bool> indexedFound(games.size());
    for (size_t i = 0; i < games.size(); ++i)
        indexedFound[i] = findBookBlock(games[i].c_str(), &indexed[i]);
    const double indexSeconds =
        seconds(std::chrono::steady_clock::now() - t0) / double(games.size());

    // The scan reads the book up to the end of the block: time a few games.
    const size_t scanned = std::min<size_t>(games.size(), 10);
    bool same = true;
    t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < scanned; ++i) {
        BookBlock block{-1, -1};
        const bool found = scanBookBlock(games[i].c_str(), &block);
        same = same && found == indexedFound[i] &&
               (!found || (block.first == indexed[i].first && block.last == indexed[i].last));
    }
    const double scanSeconds = seconds(std::chrono::steady_clock::now() - t0) / double(scanned);

    printf("book of %" PRId64 " lines, %d bytes a line, %s\n", bookLineCount, bookRecordSize,
           shuffled ? "shuffled" : "sorted");
    printf("open and index:      %10.3f ms\n", openSeconds * 1e3);
    printf("look-up, index:      %10.3f us  (%zu games)\n", indexSeconds * 1e6, games.size());
    printf("look-up, line scan:  %10.3f us  (%zu games)\n", scanSeconds * 1e6, scanned);
    printf("same blocks: %s\n", same ? "yes" : "NO");
    closeBook();
    unlink("bench_book.txt");
    chdir("/");
    rmdir(dir.data());
    return same ? 0 : 1;
}
