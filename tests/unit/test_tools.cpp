// Test and analysis tools: the EPD suite runner's result file and the
// conversion of game files into 30-ply book lines.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tool_fixture.h"
#include "tools/tools.h"

namespace {

using Tools = ToolTest;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// ---- EPD runner ----

TEST_F(Tools, EpdRunWritesTheHeaderAndOneResultLinePerRecord) {
    writeFile("three.epd",
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3; id \"start\";\n"
              "\n"
              "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate\";\n"
              "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - sd 2;\n");
    std::string out = captured([] { EXPECT_EQ(runEpdSuite("three.epd", 0.2), 0); });
    std::vector<std::string> ban = linesOf(readFile("three.epd.ban"));
    ASSERT_EQ(ban.size(), 4u) << readFile("three.epd.ban");
    EXPECT_EQ(ban[0], "analysis file: three.epd.ban   time:  0.20 sec");
    // id, the best move as written and in coordinates, then the search figures.
    EXPECT_EQ(ban[1].rfind("\"start\"      Nf3     g1f3 ", 0), 0u) << ban[1];
    EXPECT_EQ(ban[2].rfind("\"mate\"     Rd8#     d1d8 ", 0), 0u) << ban[2];
    EXPECT_NE(ban[2].find(" ebf="), std::string::npos);
    EXPECT_NE(ban[2].find(" d1d8 "), std::string::npos) << "mate in one not found: " << ban[2];
    // A record without id and bm repeats the previous ones.
    EXPECT_EQ(ban[3].rfind("\"mate\"     Rd8#     d1d8 ", 0), 0u) << ban[3];
    // Each record is echoed before its search, the blank line is not.
    EXPECT_EQ(count(out, "\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3"), 1u);
    EXPECT_EQ(count(out, "\n6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -"), 2u);
    EXPECT_NE(out.find("Done EPD\n"), std::string::npos);
    EXPECT_EQ(mainBoard.gamePly, 6);  // 3 and one per searched record
    EXPECT_EQ(inSearch, 0);
    EXPECT_EQ(analysisStream, nullptr);
    EXPECT_EQ(comptime, 0.2);
}

TEST_F(Tools, EpdRecordWhoseGameIsOverShowsNoSearch) {
    // Black is mated and then stalemated: nothing is searched, and the lines
    // carry none of the figures of the record searched before them.
    writeFile("over.epd",
              "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate\";\n"
              "3R2k1/5ppp/8/8/8/8/5PPP/6K1 b - - id \"mated\";\n"
              "7k/5Q2/6K1/8/8/8/8/8 b - - id \"stalemated\";\n");
    captured([] { EXPECT_EQ(runEpdSuite("over.epd", 0.2), 0); });
    std::vector<std::string> ban = linesOf(readFile("over.epd.ban"));
    ASSERT_EQ(ban.size(), 4u) << readFile("over.epd.ban");
    EXPECT_NE(ban[1].find(" d1d8 "), std::string::npos) << ban[1];
    for (int i : {2, 3}) {
        SCOPED_TRACE(ban[i]);
        EXPECT_NE(ban[i].find("  0      0       0.00          0 ebf=  0.0 "), std::string::npos);
        EXPECT_EQ(ban[i].find("d1d8 ", 30), std::string::npos);
    }
    EXPECT_EQ(inSearch, 0);
}

TEST_F(Tools, EveryRecordOfALongSuiteIsSearchedAsItsOwnGame) {
    // One position 104 times at a fixed depth: every copy must give the first
    // copy's result. Positions searched for earlier records are no earlier
    // positions of this one's game (no repetition draw in its search), and the
    // records counted up on the move counter are no moves of its game (no
    // fifty-move draw, which used to stop the search from the 103rd on).
    std::string suite;
    for (int i = 0; i < 104; ++i)
        suite += "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"r" +
                 std::to_string(i + 1) + "\"; sd 2;\n";
    writeFile("long.epd", suite);
    std::string out = captured([] { EXPECT_EQ(runEpdSuite("long.epd", 30.0), 0); });
    std::vector<std::string> ban = linesOf(readFile("long.epd.ban"));
    ASSERT_EQ(ban.size(), 105u);
    // The figures after the id, less the elapsed seconds.
    auto figures = [](const std::string& line) {
        std::istringstream words(line);
        std::string word, kept;
        for (int i = 0; words >> word; ++i)
            if (i != 0 && i != 5) kept += word + " ";
        return kept;
    };
    const std::string first = figures(ban[1]);
    EXPECT_NE(first.find(" 2 "), std::string::npos) << ban[1];  // searched to depth 2
    for (size_t i = 2; i < ban.size(); ++i) EXPECT_EQ(figures(ban[i]), first) << ban[i];
    EXPECT_EQ(out.find("1/2-1/2"), std::string::npos);
    EXPECT_EQ(out.find("Entering forcemode."), std::string::npos);
}

TEST_F(Tools, EpdRunRefusesWhatItCannotOpenOrName) {
    EXPECT_EQ(captured([] { EXPECT_EQ(runEpdSuite("absent.epd", 1.0), 1); }),
              "Cannot open EPD file.\n# absent.epd: No such file or directory\n");
    EXPECT_FALSE(exists("absent.epd.ban"));
    // A directory is no suite, and nothing is written beside it.
    std::filesystem::create_directory("suite");
    EXPECT_EQ(captured([] { EXPECT_EQ(runEpdSuite("suite", 1.0), 1); }),
              "Cannot open EPD file.\n# suite: Is a directory\n");
    EXPECT_FALSE(exists("suite.ban"));
    // The result file's own failure keeps its fixed text and names the file.
    writeFile("taken.epd", "8/8/8/8/8/8/8/K1k5 w - -\n");
    std::filesystem::create_directory("taken.epd.ban");
    EXPECT_EQ(captured([] { EXPECT_EQ(runEpdSuite("taken.epd", 1.0), 1); }),
              "Cannot create log file.\n# taken.epd.ban: Is a directory\n");

    // A suite whose result name would not fit the name buffer is not run: the
    // result is never written under a shortened name.
    std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
    std::filesystem::create_directories(deep);
    std::string suite = deep + "/" + std::string(252 - deep.size() - 1, 's');  // 252 + 4 > 255
    writeFile(suite, "8/8/8/8/8/8/8/K1k5 w - -\n");
    std::string out = captured([&] { EXPECT_EQ(runEpdSuite(suite.c_str(), 1.0), 1); });
    EXPECT_EQ(out, "Cannot create log file.\n# " + suite + ".ban: File name too long\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep),
                            std::filesystem::directory_iterator()),
              1);
}

// ---- Game-file conversion ----

// A Ruy Lopez, Breyer variation, to move 16.
const char* const RUY_LOPEZ =
    "[Event \"Club game\"]\n"
    "[Result \"*\"]\n"
    "\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3\n"
    "O-O 9. h3 Nb8 10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15.\n"
    "a4 c5 16. d5 c4 *\n";
const char* const RUY_LINE =
    "e2e4e7e5g1f3b8c6f1b5a7a6b5a4g8f6e1g1f8e7f1e1b7b5a4b3d7d6c2c3e8g8h2h3c6b8d2d4b8d7"
    "b1d2c8b7b3c2f8e8d2f1e7f8f1g3g7g6a2a4c7c5";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(Tools, ConversionWritesTheFirstThirtyPliesOfEachGame) {
    struct Case {
        const char* what;
        std::string games;
        std::vector<std::string> lines;    // expected output lines
        std::vector<std::string> printed;  // texts expected on the console
        const char* board = nullptr;       // a position set up before, as setboard does
    } cases[] = {
        {"ruy lopez", RUY_LOPEZ, {RUY_LINE}, {"#30"}},
        {"castling written with zeros",
         replaced(replaced(RUY_LOPEZ, "5. O-O", "5. 0-0+"), "\nO-O 9.", "\n0-0 9."),
         {RUY_LINE},
         {"#30"}},
        {"comments across tokens and in one token",
         replaced(replaced(RUY_LOPEZ, "1. e4 e5", "1. e4 { a good move, Nf6 } e5 {!}"), "3. Bb5",
                  "{Spanish} 3. Bb5"),
         {RUY_LINE},
         {}},
        {"unplayable tenth move", replaced(RUY_LOPEZ, "10. d4", "10. d5"), {}, {"XXXd5/"}},
        {"two games", std::string(RUY_LOPEZ) + "\n" + RUY_LOPEZ, {RUY_LINE, RUY_LINE}, {}},
        {"too short",
         "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n[Event \"y\"]\n1. d4 d5 0-1\n"
         "[Event \"z\"]\n1. c4 c5 1/2-1/2\n",
         {},
         {"white won/", "black won/", "drawn game/"}},
        {"name tags echoed, last token without a line end",
         "[Name \"Kasparov\"]\n1. e4 e5",
         {},
         {"[Name \"Kasparov\"]\n", "Z"}},
        {"game without tags, windows line ends",
         replaced(replaced(replaced(RUY_LOPEZ, "[Event \"Club game\"]\n[Result \"*\"]\n", ""),
                           "8. c3\n", "8. c3\r\n"),
                  "15.\n", "15.\r\n"),
         {RUY_LINE},
         {}},
        // Book lines are games from the initial position, whatever the engine
        // was playing before.
        {"moves before the first tag line, another position set up",
         replaced(RUY_LOPEZ, "[Event \"Club game\"]\n[Result \"*\"]\n", ""),
         {RUY_LINE},
         {},
         "4k3/8/8/8/8/8/8/4K3 w - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.board) {
            readFen(c.board, mainBoard);
            mainBoard.gamePly = 2;
            strcpy(gameRecord, "8");
        }
        writeFile("games.pgn", c.games);
        std::string out = captured([] { EXPECT_EQ(convertGameFile("games.pgn"), 0); });
        EXPECT_EQ(linesOf(readFile("games.pgn.txt")), c.lines) << out;
        for (const std::string& p : c.printed) EXPECT_NE(out.find(p), std::string::npos) << out;
        // The move numbers are never taken for moves, and results are not moves.
        if (!c.lines.empty()) {
            EXPECT_EQ(out.find("XXX"), out.find("XXX*/")) << out;
        }
        // Afterwards a new game stands on the board.
        EXPECT_EQ(mainBoard.gamePly, 0);
        EXPECT_STREQ(gameRecord, "");
    }
}

TEST_F(Tools, ConversionRefusesWhatItCannotOpenOrName) {
    EXPECT_EQ(captured([] { EXPECT_EQ(convertGameFile("absent.pgn"), 1); }),
              "Cannot open file absent.pgn\n# absent.pgn: No such file or directory\n");
    EXPECT_FALSE(exists("absent.pgn.txt"));
    // A directory is no game file, and nothing is written beside it.
    std::filesystem::create_directory("games");
    EXPECT_EQ(captured([] { EXPECT_EQ(convertGameFile("games"), 1); }),
              "Cannot open file games\n# games: Is a directory\n");
    EXPECT_FALSE(exists("games.txt"));

    std::filesystem::create_directory("games.pgn.txt");  // the output name is taken
    writeFile("games.pgn", RUY_LOPEZ);
    EXPECT_EQ(captured([] { EXPECT_EQ(convertGameFile("games.pgn"), 1); }),
              "Error: Cannot write file to file games.pgn.txt.\n"
              "# games.pgn.txt: Is a directory\n");

    std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
    std::filesystem::create_directories(deep);
    std::string input = deep + "/" + std::string(252 - deep.size() - 1, 'g');  // 252 + 4 > 255
    writeFile(input, RUY_LOPEZ);
    std::string out = captured([&] { EXPECT_EQ(convertGameFile(input.c_str()), 1); });
    EXPECT_EQ(out.rfind("Error: file name too long", 0), 0u) << out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
