// Opening book: opening and counting records, the probe's block of matching
// lines and its uniform choice, and the upgrade that scores every line.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "moves/moves.h"
#include "tool_fixture.h"

namespace {

class Book : public ToolTest {
   protected:
    void TearDown() override {
        if (bookOpen) captured([] { closeBook(); });
        ToolTest::TearDown();
    }

    // Opens the named book and returns what openBook printed.
    static std::string open(const std::string& name, int* result = nullptr) {
        snprintf(rcBookName, sizeof rcBookName, "%s", name.c_str());
        int r = 0;
        std::string out = captured([&] { r = openBook(); });
        if (result) *result = r;
        return out;
    }

    // The game so far: the moves are played on mainBoard from the start.
    static void playGame(const std::vector<const char*>& moves) {
        readFen(START_FEN, mainBoard);
        mainBoard.gamePly = 0;
        gameRecord[0] = 0;
        for (const char* m : moves) ASSERT_EQ(parseUserMove(m), 1) << m;
    }

    // The book's move for the game, played on it: 1, or 0 when there is none.
    static int playBookMove() {
        const Move move = probeBook();
        return move ? playGameMove(move) : 0;
    }
};

// Three scored lines; the first two continue 1. e4.
const char* const THREE_LINES =
    "     10e2e4e7e5\n"
    "    -20e2e4c7c5\n"
    "      0d2d4d7d5\n";

TEST_F(Book, OpeningMeasuresTheFirstRecordAndCountsLines) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        int result, lines, recordSize;
        std::string printed;
    } cases[] = {
        {"off", nullptr, 1, 0, 0, "Opening book disabled.\n"},
        // A first line of 20 bytes in a file of 103 bytes: 5 whole records.
        {"short.txt", "      0e2e4e7e5g1f3\n", 0, 5, 20, "#book short.txt has 5 lines.\n"},
        {"crlf.txt", "      0e2e4e7e5\r\n      0d2d4d7d5\r\n", 0, 2, 17,
         "#book crlf.txt has 2 lines.\n"},
        {"empty.txt", "", 0, 0, 0, "#book empty.txt has 0 lines.\n"},
        // Every failure names the file and the reason after the fixed text.
        {"", nullptr, 1, 0, 0, "Cannot open book2 file .\n# Skarvel.rc names no book file.\n"},
        {"absent.txt", nullptr, 1, 0, 0,
         "Cannot open book2 file absent.txt.\n# absent.txt: No such file or directory\n"},
        {".", nullptr, 1, 0, 0, "Cannot open book2 file ..\n# .: Is a directory\n"},
        // No line end where a record could be read whole: no book, and no
        // endless read of a file without line ends.
        {"long.txt", "      0", 1, 0, 0,
         "Cannot open book2 file long.txt.\n# long.txt: first line longer than 255 characters\n"},
        {"/dev/zero", nullptr, 1, 0, 0,
         "Cannot open book2 file /dev/zero.\n# /dev/zero: not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) {
            std::string content = c.content;
            if (std::string(c.name) == "short.txt") content += std::string(83, 'x');
            if (std::string(c.name) == "long.txt") content += std::string(300, 'e') + "\n";
            writeFile(c.name, content);
        }
        int result = -1;
        EXPECT_EQ(open(c.name, &result), c.printed);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(bookOpen, c.result == 0 ? 1 : 0);
        EXPECT_EQ(bookLineCount, int64_t(c.lines));
        if (c.result == 0) {
            EXPECT_EQ(bookRecordSize, c.recordSize);
        }
        // Without a book every probe finds nothing and says nothing.
        if (c.result != 0) {
            EXPECT_EQ(captured([] { EXPECT_EQ(playBookMove(), 0); }), "");
        }
        if (bookOpen) {
            EXPECT_EQ(captured([] { closeBook(); }), "Opening book closed.\n");
        }
        EXPECT_EQ(bookOpen, 0);
    }
}

TEST_F(Book, ProbeTakesTheBlockOfLinesThatContinueTheGame) {
    writeFile("three.txt", THREE_LINES);
    open("three.txt");
    playGame({"e2e4"});
    std::map<std::string, int> played;
    const int probes = 2000;
    for (int i = 0; i < probes; ++i) {
        playGame({"e2e4"});
        std::string out = captured([] { EXPECT_EQ(playBookMove(), 1); });
        ASSERT_EQ(out.rfind("matches on lines 0 to 1. chose ", 0), 0u) << out;
        std::string reply = gameRecord + 4;
        played[reply]++;
        if (reply == "e7e5")
            EXPECT_NE(out.find("chose 0\nBook line: 10 e2e4e7e5\n\nNext move: e7e5\n\n"),
                      std::string::npos)
                << out;
        else
            EXPECT_NE(out.find("chose 1\nBook line: -20 e2e4c7c5\n\nNext move: c7c5\n\n"),
                      std::string::npos)
                << out;
        EXPECT_EQ(mainBoard.gamePly, 2);
    }
    EXPECT_EQ(played.size(), 2u);
    // Each of the two lines about half the time (the generator is deterministic).
    EXPECT_GT(played["e7e5"], probes * 4 / 10);
    EXPECT_GT(played["c7c5"], probes * 4 / 10);
}

TEST_F(Book, AtTheStartEveryLineMatchesAlike) {
    writeFile("three.txt", THREE_LINES);
    open("three.txt");
    std::map<std::string, int> played;
    const int probes = 3000;
    for (int i = 0; i < probes; ++i) {
        playGame({});
        std::string out = captured([] { EXPECT_EQ(playBookMove(), 1); });
        ASSERT_EQ(out.rfind("matches on lines 0 to 2. chose ", 0), 0u) << out;
        played[gameRecord]++;
    }
    EXPECT_EQ(played.size(), 2u);  // two of the lines start with e2e4
    EXPECT_GT(played["e2e4"], probes * 6 / 10);
    EXPECT_GT(played["d2d4"], probes * 3 / 10 * 9 / 10);
}

TEST_F(Book, NoLineOrAnUnplayableLinePlaysNothing) {
    writeFile("odd.txt",
              "      0e2e4e2e4\n"  // the second move is no legal move
              "      0g1f3g8f6\n");
    open("odd.txt");

    playGame({"e2e4"});
    const uint64_t key = mainBoard.hashkey;
    std::string out = captured([] { EXPECT_EQ(playBookMove(), 0); });
    EXPECT_NE(out.find("Next move: e2e4\n\nError: Move not found\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\nmove "), std::string::npos) << out;  // never announced
    EXPECT_EQ(mainBoard.hashkey, key);
    EXPECT_STREQ(gameRecord, "e2e4");

    // A game no line continues, and a game after a set-up position.
    for (const char* record : {"d2d4", "8"}) {
        SCOPED_TRACE(record);
        playGame({});
        if (strcmp(record, "8") == 0)
            strcpy(gameRecord, "8");
        else
            parseUserMove(record);
        EXPECT_EQ(captured([] { EXPECT_EQ(playBookMove(), 0); }), "");
    }
}

TEST_F(Book, UpgradeWritesEachLineBehindItsScore) {
    // Two bare lines: white is to move after the first, black after the second.
    const std::string lines[] = {"e2e4e7e5\n", "d2d4d7d5g1f3\n"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        writeFile("bare.txt", line + line);
        open("bare.txt");
        controlMinutes = 7;
        controlMoves = 30;
        increment = 3;
        std::string out = captured([] { EXPECT_EQ(upgradeBook(), 0); });
        std::string written = readFile("bare.txt.upg.txt");
        ASSERT_EQ(written.size(), 2 * (line.size() + 7));
        std::string first = written.substr(0, line.size() + 7);
        EXPECT_EQ(first.substr(7), line);
        EXPECT_EQ(written.substr(line.size() + 7, 7 + line.size()).substr(7), line);
        // Right-aligned in 7 columns, from white's point of view.
        int expected = mainBoard.onMove == 1 ? -bestScore : bestScore;
        char field[8];
        snprintf(field, sizeof field, "%7d", expected);
        EXPECT_EQ(written.substr(line.size() + 7, 7), field);
        EXPECT_EQ(mainBoard.onMove, line.size() == 9 ? 0 : 1);
        // One move-not-found message per line, for the group holding its line end.
        size_t messages = 0;
        for (size_t at = out.find("Error: Move not found\n"); at != std::string::npos;
             at = out.find("Error: Move not found\n", at + 1))
            ++messages;
        EXPECT_EQ(messages, 2u);
        EXPECT_NE(out.find("i=0 " + line + "\n"), std::string::npos);
        EXPECT_NE(out.find(first + "\nnext\n"), std::string::npos);
        EXPECT_EQ(controlMinutes, 7);
        EXPECT_EQ(controlMoves, 30);
        EXPECT_EQ(increment, 3);
        EXPECT_EQ(comptime, 0.4);
        EXPECT_EQ(bookOpen, 1);  // the book itself stays open and unchanged
        EXPECT_EQ(readFile("bare.txt"), line + line);
        captured([] { closeBook(); });
    }
}

TEST_F(Book, UpgradeWithoutABookWritesAnEmptyFile) {
    open("off");
    EXPECT_EQ(captured([] { EXPECT_EQ(upgradeBook(), 0); }), "");
    EXPECT_TRUE(exists("off.upg.txt"));
    EXPECT_EQ(readFile("off.upg.txt"), "");

    open("no/such/dir/book.txt");
    EXPECT_EQ(captured([] { EXPECT_EQ(upgradeBook(), 1); }),
              "Error: Cannot write file to upgrade book2 file no/such/dir/book.txt.\n"
              "# no/such/dir/book.txt.upg.txt: No such file or directory\n");
}

TEST_F(Book, FailedUpgradeLeavesTheBookPlayable) {
    writeFile("three.txt", THREE_LINES);
    open("three.txt");
    std::filesystem::create_directory("three.txt.upg.txt");  // the output cannot be created
    EXPECT_EQ(captured([] { EXPECT_EQ(upgradeBook(), 1); }),
              "Error: Cannot write file to upgrade book2 file three.txt.\n"
              "# three.txt.upg.txt: Is a directory\n");
    EXPECT_EQ(bookOpen, 1);
    EXPECT_EQ(bookLineCount, 3);
    playGame({"e2e4"});
    EXPECT_NE(captured([] { EXPECT_EQ(playBookMove(), 1); }).find("matches on lines 0 to 1."),
              std::string::npos);

    // A book name that is a directory gets nothing written beside it.
    std::filesystem::create_directory("dir");
    open("dir");
    EXPECT_EQ(captured([] { EXPECT_EQ(upgradeBook(), 1); }),
              "Error: Cannot write file to upgrade book2 file dir.\n# dir: Is a directory\n");
    EXPECT_FALSE(exists("dir.upg.txt"));
}

// Books whose lines do not all ascend: groups in another order, lines too
// short to hold moves, CRLF ends, lines of other lengths than the first,
// bytes past 127 and NUL bytes. The index must find the very block a scan
// from the first line finds, for every game.
TEST_F(Book, IndexFindsTheBlockALineScanFinds) {
    const std::string books[] = {
        // Sorted, with a duplicate line.
        "      0c2c4e7e5\n      0d2d4d7d5\n      0d2d4d7d5\n      0d2d4g8f6\n"
        "      0e2e4c7c5\n      0e2e4e7e5\n",
        // Grouped, not sorted; e2e4 comes back after a line that breaks it.
        "      0e2e4e7e5\n      0e2e4c7c5\n      0d2d4d7d5\n      0c2c4e7e5\n"
        "      0e2e4e7e6\n      0e2e4e7e5\n",
        // Lines too short for moves between lines that continue the game.
        "      0e2e4e7e5\n\n   \n      0e2e4c7c5\n      0e2e4d7d5\n",
        // CRLF ends.
        "      0d2d4d7d5\r\n      0e2e4c7c5\r\n      0e2e4e7e5\r\n",
        // Lines of other lengths than the first: the records do not meet them.
        "      0e2e4e7e5\n  1e2e4\n      0e2e4c7c5g1f3\n      0e2e4\n      0d2d4d7d5\n",
        // High bytes and NUL bytes.
        std::string("      0e2e4\xff\xfe\xfd\xfc\n      0e2e4\x01\x02\x03\x04\n"
                    "      0e2e4\0abc\n      0e2e4e7e5\n",
                    64),
        // Descending all the way: every line is a run of its own.
        "      0h2h4h7h5\n      0g2g4g7g5\n      0f2f4f7f5\n      0e2e4e7e5\n      0e2e4\n",
    };
    const char* const games[] = {"",         "e",    "e2e4", "e2e4e7e5", "e2e4c7c5", "d2d4",
                                 "c2c4e7e5", "g1f3", "8",    "e2e4e7",   "h2h4h7h5", "e2e4\xff"};
    int bookNumber = 0;
    for (const std::string& book : books) {
        SCOPED_TRACE("book " + std::to_string(bookNumber++));
        writeFile("b.txt", book);
        open("b.txt");
        for (const char* game : games) {
            SCOPED_TRACE(game);
            BookBlock scanned{-1, -1}, indexed{-1, -1};
            const bool inScan = scanBookBlock(game, &scanned);
            EXPECT_EQ(findBookBlock(game, &indexed), inScan);
            if (!inScan) continue;
            EXPECT_EQ(indexed.first, scanned.first);
            EXPECT_EQ(indexed.last, scanned.last);
        }
        // A game longer than any record holds continues no line.
        const std::string longGame(300, 'e');
        BookBlock block;
        EXPECT_FALSE(findBookBlock(longGame.c_str(), &block));
        captured([] { closeBook(); });
    }
}

// The same game and the same state of the random generator give the same
// move with the index as with a scan: two copies of the process from one
// moment, one probing through the index, the other scanning, print alike.
TEST_F(Book, ProbeWithTheIndexChoosesAsTheScanDid) {
    // Lines 3 and 4 break the order: the index has two runs.
    writeFile("book.txt",
              "     10c2c4c7c5b1c3\n      5d2d4d7d5c2c4\n      3d2d4g8f6c2c4\n"
              "     10e2e4c7c5g1f3\n     -2e2e4c7c5b1c3\n    -20e2e4e7e5g1f3\n"
              "      7e2e4e7e5f1c4\n     12e2e4e7e6d2d4\n");
    open("book.txt");
    const std::vector<std::vector<const char*>> games = {
        {}, {"e2e4"}, {"e2e4", "c7c5"}, {"e2e4", "e7e5"}, {"d2d4"}, {"c2c4"}, {"g1f3"}};
    auto probeAll = [&games] {
        std::string out;
        for (int round = 0; round < 20; ++round) {
            for (const auto& game : games) {
                playGame(game);
                out += captured([] { playBookMove(); });
                out += std::string(gameRecord) + "|";
            }
        }
        return out;
    };
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string out = probeAll();  // through the index
        ssize_t written = write(toParent[1], out.data(), out.size());
        _exit(written == ssize_t(out.size()) ? 0 : 1);
    }
    close(toParent[1]);
    // The two copies share the book file's read position: this one scans
    // only once the other has finished.
    std::string indexed;
    char buffer[4096];
    for (ssize_t n; (n = read(toParent[0], buffer, sizeof buffer)) > 0;)
        indexed.append(buffer, size_t(n));
    close(toParent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    dropBookIndex();  // this copy scans
    const std::string scanned = probeAll();
    EXPECT_EQ(indexed, scanned);
    EXPECT_NE(scanned.find("matches on lines 3 to 7."), std::string::npos) << scanned;
}

}  // namespace

namespace {

// One Polyglot entry as the format stores it: big-endian key, move, weight,
// learn. The move is to-file, to-rank, from-file, from-rank in 3 bits each
// (files from a, ranks from 1), then the promotion piece.
std::string polyglotEntry(uint64_t key, const char* move, uint16_t weight) {
    const unsigned m = unsigned(move[2] - 'a') | unsigned(move[3] - '1') << 3 |
                       unsigned(move[0] - 'a') << 6 | unsigned(move[1] - '1') << 9;
    std::string bytes;
    for (int shift = 56; shift >= 0; shift -= 8) bytes += char((key >> shift) & 255);
    bytes += char(m >> 8);
    bytes += char(m & 255);
    bytes += char(weight >> 8);
    bytes += char(weight & 255);
    bytes += std::string(4, '\0');
    return bytes;
}

constexpr uint64_t START_KEY = 0x463b96181691fc9cULL;

}  // namespace

// The format's own test positions: pieces, castling rights lost by king and
// rook moves, and an en-passant file only where a capture could be made.
TEST_F(Book, PolyglotKeysAreTheFormatsOwn) {
    const struct {
        std::vector<const char*> moves;
        uint64_t key;
    } cases[] = {
        {{}, START_KEY},
        {{"e2e4"}, 0x823c9b50fd114196ULL},
        {{"e2e4", "d7d5"}, 0x0756b94461c50fb0ULL},
        {{"e2e4", "d7d5", "e4e5"}, 0x662fafb965db29d4ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652a607ca3f242c1ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves.size());
        playGame(c.moves);
        EXPECT_EQ(polyglotKey(mainBoard), c.key);
    }
    // The same position set up from its FEN, which gives the en-passant
    // square after every double step.
    readFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", mainBoard);
    EXPECT_EQ(polyglotKey(mainBoard), 0x823c9b50fd114196ULL);
}

TEST_F(Book, PolyglotFilesOpenOrAreRefusedWithTheirReason) {
    const std::string one = polyglotEntry(START_KEY, "e2e4", 1);
    const struct {
        const char* name;
        std::string content;
        int result;
        std::string printed;
    } cases[] = {
        {"one.bin", one, 0, "#book one.bin has 1 Polyglot entries.\n"},
        {"empty.bin", "", 0, "#book empty.bin has 0 Polyglot entries.\n"},
        // Told by its bytes, whatever the name.
        {"two.book", one + polyglotEntry(START_KEY + 1, "d2d4", 1), 0,
         "#book two.book has 2 Polyglot entries.\n"},
        {"cut.bin", one + "x", 1,
         "Cannot open book2 file cut.bin.\n# cut.bin: a Polyglot book is whole entries of 16 "
         "bytes\n"},
        {"unsorted.bin", polyglotEntry(START_KEY + 1, "d2d4", 1) + one, 1,
         "Cannot open book2 file unsorted.bin.\n# unsorted.bin: Polyglot entries out of the "
         "order of their keys\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.content);
        int result = -1;
        EXPECT_EQ(open(c.name, &result), c.printed);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(bookOpen, c.result == 0 ? 1 : 0);
        if (bookOpen) captured([] { closeBook(); });
    }
}

// Weighted choice among the position's legal moves; no weight and no legal
// move are never played; castling is written as the king taking its rook.
TEST_F(Book, PolyglotProbeChoosesByWeight) {
    playGame({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
    const uint64_t castlingKey = polyglotKey(mainBoard);
    std::string book = polyglotEntry(START_KEY, "e2e4", 3) + polyglotEntry(START_KEY, "d2d4", 1) +
                       polyglotEntry(START_KEY, "c2c4", 0) + polyglotEntry(START_KEY, "e2e5", 50);
    std::string castling = polyglotEntry(castlingKey, "e1h1", 1);
    writeFile("w.bin", castlingKey < START_KEY ? castling + book : book + castling);
    open("w.bin");

    playGame({});
    EXPECT_EQ(captured([] { listBookMoves(); }), " e2e4 weight 3 of 4\n d2d4 weight 1 of 4\n\n");
    std::map<std::string, int> played;
    const int probes = 2000;
    for (int i = 0; i < probes; ++i) {
        playGame({});
        std::string out = captured([] { EXPECT_EQ(playBookMove(), 1); });
        played[gameRecord]++;
        ASSERT_NE(out.find("; chose " + std::string(gameRecord) + " of weight "), std::string::npos)
            << out;
    }
    EXPECT_EQ(played.size(), 2u);
    EXPECT_GT(played["e2e4"], probes * 7 / 10);
    EXPECT_GT(played["d2d4"], probes * 2 / 10);

    playGame({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
    captured([] { EXPECT_EQ(playBookMove(), 1); });
    EXPECT_STREQ(gameRecord, "e2e4e7e5g1f3b8c6f1c4g8f6e1g1");
    // A position the book does not hold.
    playGame({"g2g3"});
    EXPECT_EQ(captured([] { EXPECT_EQ(probeBook(), Move(0)); }), "");
    EXPECT_EQ(captured([] { listBookMoves(); }), " no book moves\n\n");
}
