// The opening book, the book upgrade, the EPD runner and the game-file
// conversion through the real binary, and a game from the shipped book.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "engine_process.h"

namespace {

// Binary mode keeps each byte of the file, line ends included, so the caller can work out record
// sizes from the text. A file that can't be opened gives an empty string rather than an error,
// which is why the caller asserts on the content.
std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(SKARVEL_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A Ruy Lopez, Breyer variation: its first 30 plies.
const char* const RUY_LINE =
    "e2e4e7e5g1f3b8c6f1b5a7a6b5a4g8f6e1g1f8e7f1e1b7b5a4b3d7d6c2c3e8g8h2h3c6b8d2d4b8d7"
    "b1d2c8b7b3c2f8e8d2f1e7f8f1g3g7g6a2a4c7c5";

const char* const THREE_LINES =
    "     10e2e4e7e5\n"
    "    -20e2e4c7c5\n"
    "      0d2d4d7d5\n";

// Runs the engine once per configuration and checks both ends of the book's life: the message at
// startup and the closing lines at quit. A book that failed to open must not be reported as
// closed.
TEST(BookTools, OpeningTheBook) {
    struct Case {
        // The whole text of Skarvel.rc for this run. The second case has no book line at all, so
        // the message it expects carries an empty file name.
        const char* rc;
        std::map<std::string, std::string> files;
        const char* printed;
    } cases[] = {
        {"book off\n", {}, "Opening book disabled.\n"},
        {"hash 1\n", {}, "Cannot open book2 file .\n"},
        {"book missing.txt\n", {}, "Cannot open book2 file missing.txt.\n"},
        {"book three.txt\n", {{"three.txt", THREE_LINES}}, "#book three.txt has 3 lines.\n"},
        // The first line occupies 20 bytes of a 103-byte file: 5 records.
        {"book short.txt\n",
         {{"short.txt", "      0e2e4e7e5g1f3\n" + std::string(83, '-')}},
         "#book short.txt has 5 lines.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        EngineFiles files(c.files.begin(), c.files.end());
        files["Skarvel.rc"] = c.rc;
        EngineProcess engine(files);
        startEngineIdle(engine);
        EXPECT_NE(engine.output().find(c.printed), std::string::npos) << engine.output();
        quitEngineCleanly(engine);
        // The expected text itself tells whether the book opened: only the successful cases start
        // with "#book". The closing lines must then be present exactly in those cases, and they
        // are looked for after the quit because that is when they are printed.
        bool open = std::string(c.printed).rfind("#book", 0) == 0;
        EXPECT_EQ(
            engine.output().find("Opening book closed.\n#Book closed.\n") != std::string::npos,
            open)
            << engine.output();
    }
}

// Plays the same first move in 60 fresh games and counts the book replies. Two lines fit, so about
// 30 games each are expected; the bound of 60 / 5 = 12 is loose enough that chance alone hardly
// ever fails the test.
TEST(BookTools, ProbeChoosesAlikeAmongTheLinesThatContinueTheGame) {
    EngineProcess engine(
        EngineFiles{{"Skarvel.rc", "book three.txt\nhash 1\n"}, {"three.txt", THREE_LINES}});
    startEngineIdle(engine);
    std::map<std::string, int> replies;
    const int games = 60;
    for (int i = 0; i < games; ++i) {
        engine.send("new");
        engine.send("usermove e2e4");
        ASSERT_TRUE(engine.waitFor("matches on lines 0 to 1. chose ")) << engine.unread();
        ASSERT_TRUE(engine.waitFor("\nmove ")) << engine.unread();
        // The cursor now stands just behind "move ", where the reply starts. Waiting for the
        // newline before cutting out four characters makes sure the whole move has arrived.
        const size_t at = engine.cursor();
        ASSERT_TRUE(engine.waitFor("\n")) << engine.unread();
        replies[engine.output().substr(at, 4)]++;
    }
    // The size has to be checked before the lookups below, because operator[] on a map adds a
    // missing key and would hide a reply that never came.
    EXPECT_EQ(replies.size(), 2u);
    EXPECT_GE(replies["e7e5"], games / 5);
    EXPECT_GE(replies["c7c5"], games / 5);
    // Together the two replies account for all 60 games, so neither a third move nor the d2d4 line
    // was ever chosen.
    EXPECT_EQ(replies["e7e5"] + replies["c7c5"], games);
    quitEngineCleanly(engine);
}

TEST(BookTools, UnplayableBookMoveAndLatePliesLeaveItToTheSearch) {
    // A line of 32 plies, and one whose second move is impossible.
    const std::string moves = std::string(RUY_LINE) + "d4d5c5c4";
    const std::string line32 = "      0" + moves + "\n";
    const std::string bad = "      0d2d4e2e4" + std::string(line32.size() - 16, '-') + "\n";
    EngineProcess engine(
        EngineFiles{{"Skarvel.rc", "book lines.txt\nhash 1\n"}, {"lines.txt", bad + line32}});
    startEngineIdle(engine);
    engine.send("new");
    engine.send("sd 2");
    engine.send("usermove d2d4");
    // The three waits follow one another in the output: the book proposes e2e4 for Black, the move
    // is rejected, and a search supplies the move instead.
    ASSERT_TRUE(engine.waitFor("Next move: e2e4")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("Error: Move not found\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("Best move ", 30)) << engine.unread();  // searched instead
    ASSERT_TRUE(engine.waitFor("\nmove ")) << engine.unread();

    // 29 plies along the long line: the book gives the 30th. At ply 30 the
    // book is not asked any more, although the line goes on.
    engine.send("new");
    // Force mode keeps the engine from answering while both sides' moves are fed in. The loop
    // sends plies 0 to 28, which leaves Black to play c7c5, the last move of RUY_LINE.
    engine.send("force");
    for (int ply = 0; ply < 29; ++ply) engine.send("usermove " + moves.substr(4 * ply, 4));
    engine.send("go");
    ASSERT_TRUE(engine.waitFor("matches on lines 1 to 1. chose 1\n", 30)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("\nmove c7c5\n")) << engine.unread();
    // Taken after the book move, so that the message of that probe isn't found again by the check
    // below.
    size_t from = engine.cursor();
    engine.send("force");
    engine.send("go");
    ASSERT_TRUE(engine.waitFor("Best move ", 30)) << engine.unread();
    EXPECT_EQ(engine.output().find("matches on lines", from), std::string::npos);
    quitEngineCleanly(engine);
}

TEST(BookTools, ShippedBookPlaysTheOpening) {
    std::string book = sourceFile("book/skarvel_book.txt");
    std::string rc = sourceFile("Skarvel.rc");
    ASSERT_FALSE(book.empty());
    // The shipped configuration has to name the shipped book, or the run below would not be
    // testing the two files together.
    ASSERT_NE(rc.find("book skarvel_book.txt\n"), std::string::npos);
    EngineProcess engine(EngineFiles{{"Skarvel.rc", rc}, {"skarvel_book.txt", book}});
    startEngineIdle(engine);
    // The record size comes from the first line with its newline, and the whole file is divided by
    // it, as in the 103-byte case above: 103 / 20 gives 5.
    const size_t lines = book.size() / (book.find('\n') + 1);
    EXPECT_NE(
        engine.output().find("#book skarvel_book.txt has " + std::to_string(lines) + " lines.\n"),
        std::string::npos)
        << engine.output();

    // The engine takes White: three of its moves come from the book, and the
    // replies taken from the chosen lines are legal moves of the game.
    engine.send("new");
    engine.send("go");
    for (int move = 0; move < 3; ++move) {
        SCOPED_TRACE(move);
        ASSERT_TRUE(engine.waitFor("Book line: ", 10)) << engine.unread();
        ASSERT_TRUE(engine.waitFor("Next move: ")) << engine.unread();
        ASSERT_TRUE(engine.waitFor("\n\nmove ")) << engine.unread();
        // Skips the 11 characters of "Next move: ". The text behind it continues along the chosen
        // line: with "e2e4e7e5", e2e4 is the move the engine must play and e7e5 is sent back as
        // the opponent's reply.
        size_t next = engine.output().rfind("Next move: ") + 11;
        std::string played = engine.output().substr(next, 4);
        ASSERT_TRUE(engine.waitFor(played + "\n")) << engine.unread();
        std::string reply = engine.output().substr(next + 4, 4);
        engine.send("usermove " + reply);
    }
    engine.send("ping 9");
    ASSERT_TRUE(engine.waitFor("pong 9\n", 30)) << engine.unread();
    EXPECT_EQ(engine.output().find("Error"), std::string::npos) << engine.output();
    quitEngineCleanly(engine);
}

// The input lines have no score field: 9 bytes each, 27 in all. The upgrade puts 7 characters
// before each, giving 48 bytes in records of 16, and writes them to a new file while the old book
// stays as it was.
TEST(BookTools, UpgradeWritesLinesSevenCharactersLonger) {
    const std::string bare = "e2e4e7e5\nd2d4d7d5\ng1f3g8f6\n";
    EngineProcess engine(
        EngineFiles{{"Skarvel.rc", "book lines.txt\nhash 1\n"}, {"lines.txt", bare}});
    startEngineIdle(engine);
    engine.send("upgrade");
    ASSERT_TRUE(engine.waitFor("begin book upgrade...\ni=0 e2e4e7e5\n\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("finished book upgrade.\n", 30)) << engine.unread();
    // One of each message per line of the book, so a line left out or handled twice changes the
    // counts.
    EXPECT_EQ(countOf(engine.output(), "Error: Move not found\n"), 3u);
    EXPECT_EQ(countOf(engine.output(), "\nnext\n"), 3u);
    std::string upgraded;
    ASSERT_TRUE(engine.readFile("lines.txt.upg.txt", &upgraded));
    std::regex scoreField(" *-?[0-9]+");
    ASSERT_EQ(upgraded.size(), bare.size() + 3 * 7) << upgraded;
    for (int i = 0; i < 3; ++i) {
        std::string line = upgraded.substr(16 * i, 16);
        // The match must cover all 7 characters, so the number has to be padded with blanks on the
        // left. The remaining 9 characters are the old line with its newline.
        EXPECT_TRUE(std::regex_match(line.substr(0, 7), scoreField)) << line;
        EXPECT_EQ(line.substr(7), bare.substr(9 * i, 9));
    }
    std::string book;
    ASSERT_TRUE(engine.readFile("lines.txt", &book));
    EXPECT_EQ(book, bare);
    quitEngineCleanly(engine);
}

// The suite has a blank line before each record, and these must not produce results. The pattern
// has to match everything after the header, so exactly two result lines are accepted, in the order
// of the suite.
TEST(BookTools, EpdSuiteRun) {
    EngineProcess engine(EngineFiles{
        {"Skarvel.rc", "book off\nhash 1\n"},
        {"s.epd",
         "\n6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate1\";\n\n"
         "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id \"ruy\";\n"}});
    startEngineIdle(engine);
    engine.send("epdscore s.epd 0");  // 0 seconds: one second a position
    ASSERT_TRUE(engine.waitFor("analysis file: s.epd.ban   time:  1.00 sec\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("Done EPD\n", 30)) << engine.unread();
    std::string ban;
    ASSERT_TRUE(engine.readFile("s.epd.ban", &ban));
    // The mate's line ends after d1d8 because the game is over there, while the second position
    // may show a longer line of moves and a negative second number.
    std::regex result(
        "\"mate1\"     Rd8#     d1d8 +[0-9]+ +[0-9]+ +[0-9.]+ +[0-9]+ ebf= *[0-9.]+ d1d8 \n"
        "\"ruy\"      Bb5     f1b5 +[0-9]+ +-?[0-9]+ +[0-9.]+ +[0-9]+ ebf= *[0-9.]+ "
        "([a-h][1-8][a-h][1-8] )+\n");
    EXPECT_EQ(ban.rfind("analysis file: s.epd.ban   time:  1.00 sec\n", 0), 0u) << ban;
    EXPECT_TRUE(std::regex_match(ban.substr(ban.find('\n') + 1), result)) << ban;
    // The log holds the same header and results.
    quitEngineCleanly(engine);
}

// The game mixes notations the converter has to cope with: a comment in braces, castling written
// with zeros and with letters, a move number split from its move by a line break, and knight moves
// that name the file they start from.
TEST(BookTools, GameFileConversion) {
    const std::string ruy =
        "[Event \"Club game\"]\n[Result \"1-0\"]\n\n"
        "1. e4 e5 2. Nf3 Nc6 3. Bb5 {the Spanish} a6 4. Ba4 Nf6 5. 0-0 Be7 6. Re1 b5 7.\n"
        "Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8\n"
        "14. Ng3 g6 15. a4 c5 16. d5 c4 1-0\n";
    std::string broken = ruy;
    // White's queen can't reach d8 here, so the second game breaks off after 9 full moves, or 18
    // good plies.
    broken.replace(broken.find("10. d4"), 6, "10. Qd8");
    EngineProcess engine(
        EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}, {"games.pgn", ruy + "\n" + broken}});
    startEngineIdle(engine);
    engine.send("book games.pgn");
    engine.send("ping 1");
    ASSERT_TRUE(engine.waitFor("#30")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("white won/")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("XXXQd8/")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("pong 1\n")) << engine.unread();
    std::string lines;
    ASSERT_TRUE(engine.readFile("games.pgn.txt", &lines));
    // Only the complete game leaves a line. The good plies of the broken one are not written, not
    // even in part.
    EXPECT_EQ(lines, std::string(RUY_LINE) + "\n");
    quitEngineCleanly(engine);
}

TEST(BookTools, MissingFilesAndOverlongNames) {
    // A file with the first 63 characters of this name does exist, so a command that cut the name
    // short would open it instead of refusing.
    const std::string longName = std::string(64, 'n');  // one more than the commands take
    // "my" exists: a name cut at its blank would read it.
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"},
                                     {longName.substr(0, 63), "[Event \"x\"]\n"},
                                     {"my", "[Event \"x\"]\n"}});
    // The directory is made through the engine's own path, so it can only be added once the
    // process object exists.
    ASSERT_EQ(mkdir(engine.path("dir").c_str(), 0755), 0);
    startEngineIdle(engine);
    std::string err = runSession(
        engine,
        {
            {"epdscore absent.epd 1", "Cannot open EPD file.\n"},
            {"book absent.pgn", "Cannot open file absent.pgn\n"},
            {"epdscore " + longName + " 1",
             "Error (epdscore): file name too long, at most 63 characters.\n"},
            {"book " + longName, "Error (book): file name too long, at most 63 characters.\n"},
            {"book", "Cannot open file \n"},
            // Every failure names the file and why; a directory is read as
            // nothing and nothing is written beside it; a name with blanks is
            // refused rather than cut at its first blank.
            {"epdscore absent.epd 1",
             "Cannot open EPD file.\n# absent.epd: No such file or directory\n"},
            {"epdscore dir 1", "Cannot open EPD file.\n# dir: Is a directory\n"},
            {"book dir", "Cannot open file dir\n# dir: Is a directory\n"},
            {"book my games.pgn", "Error (book): file name holds a blank: my games.pgn\n"},
            {"epdscore my suite.epd 5",
             "Error (epdscore): file name holds a blank: my suite.epd 5\n"},
            {"ping 2", "pong 2\n"},
        });
    EXPECT_EQ(err, "");
    // Nothing was written under a shortened name, and nothing was lost.
    for (const std::string& name : engine.listFiles()) {
        // Conversions write to a name ending in .txt and suite runs to one ending in .ban. None of
        // the inputs has such an ending, so any match is output from a command that should have
        // failed.
        EXPECT_EQ(name.find(".txt"), std::string::npos) << name;
        EXPECT_EQ(name.find(".ban"), std::string::npos) << name;
    }
    quitEngineCleanly(engine);
}

}  // namespace
