// Setting up and showing positions through the real binary, and input that
// must never break the interpreter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_process.h"

namespace {

const char* const startDisplayHead =
    "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"
    "from bitboards:\n"
    "bR bN bB bQ bK bB bN bR \n"
    "bP bP bP bP bP bP bP bP    castleStat: 15\n"
    "-- -- -- -- -- -- -- --    hashkey: ";
const char* const startDisplayTail =
    "-- -- -- -- -- -- -- -- \n"
    "-- -- -- -- -- -- -- -- \n"
    "-- -- -- -- -- -- -- -- \n"
    "wP wP wP wP wP wP wP wP \n"
    "wR wN wB wQ wK wB wN wR \n";

// Starts an engine, sends the lines, then ping; returns the output between the
// end of start-up and the pong.
std::string converse(EngineProcess& engine, const std::string& lines) {
    EXPECT_TRUE(engine.start()) << engine.failure();
    EXPECT_TRUE(engine.waitFor("# Generated ")) << engine.output();
    EXPECT_TRUE(engine.waitFor("\n"));
    size_t from = engine.cursor();
    engine.sendRaw(lines);
    engine.send("ping 99");
    EXPECT_TRUE(engine.waitFor("pong 99\n", 20)) << engine.output();
    std::string out = engine.output().substr(from);
    return out.substr(0, out.size() - strlen("pong 99\n"));
}

}  // namespace

TEST(BoardCommands, SetboardOfTheStartPositionPrintsTheDisplay) {
    EngineProcess engine;
    std::string out =
        converse(engine, "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n");
    ASSERT_EQ(out.rfind(startDisplayHead, 0), 0u) << out;
    size_t keyEnd = out.find('\n', strlen(startDisplayHead));
    ASSERT_NE(keyEnd, std::string::npos);
    std::string key = out.substr(strlen(startDisplayHead), keyEnd - strlen(startDisplayHead));
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos) << key;
    EXPECT_EQ(out.substr(keyEnd + 1), startDisplayTail);
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

TEST(BoardCommands, DisplayAfterSetboardShowsTheNewPosition) {
    EngineProcess engine;
    std::string out = converse(engine, "setboard 4k3/8/8/8/8/8/4P3/4K3 b - -\nd\n");
    EXPECT_NE(out.find("FEN: 4k3/8/8/8/8/8/4P3/4K3 b - -\nfrom bitboards:\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
}

TEST(BoardCommands, BadInputIsAnsweredAndTheEngineGoesOn) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;  // must appear in the output
    } cases[] = {
        {"unknown command", "frobnicate 3\n", "Error (unknown command): frobnicate\n"},
        {"blank line", "\n", "Error (unknown command): \n"},
        {"line of blanks", "        \n", "Error (unknown command): \n"},
        {"command word of 64 characters", std::string(64, 'q') + " 1\n",
         "Error (unknown command): \n"},
        {"command word of 63 characters", std::string(63, 'q') + "\n",
         "Error (unknown command): " + std::string(63, 'q') + "\n"},
        {"FEN of more than 64 squares",
         "setboard pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/"
         "pppppppp/pppppppp w - -\n",
         "more than 64 squares"},
        {"FEN without colour", "setboard 4k3/8/8/8/8/8/8/4K3\n", "Error: Invalid FEN color()\n"},
        {"FEN without castling field", "setboard 4k3/8/8/8/8/8/8/4K3 w\n",
         "FEN: 4k3/8/8/8/8/8/8/4K3 w - -\n"},
        {"setboard alone", "setboard\n", "FEN: 8/8/8/8/8/8/8/8 "},
    };
    for (const Case& c : cases) {
        EngineProcess engine;
        std::string out = converse(engine, c.input);
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << ":\n" << out;
        engine.send("quit");
        ExitStatus st = engine.waitExit();
        EXPECT_TRUE(st.exitedWith(0)) << c.what << ": " << st.describe();
    }
}

// Lines longer than 511 characters were taken in pieces, each carried out as
// a command of its own, and a NUL byte cut off the rest of its line. Now an
// overlong line is refused whole with one message, a NUL byte reads as a
// blank, and a move word with more after its four characters is no move.
TEST(BoardCommands, OverlongLinesAreRefusedWholeAndNulBytesReadAsBlanks) {
    const std::string startFen = "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n";
    const std::string afterE4 = "FEN: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\n";
    const std::string refused = "Error (line longer than 511 characters): ";
    const struct {
        std::string lines;
        std::string expect;  // in the output
        std::string fen;     // the board afterwards
        size_t refusals;
    } cases[] = {
        {std::string(2000, 'x') + "\n", refused + std::string(32, 'x') + "...\n", startFen, 1},
        {"usermove e2e4" + std::string(1000000, 'x') + "\n", refused + "usermove e2e4xxx", startFen,
         1},
        // 511 characters are a line; 512 are not.
        {"ping 5" + std::string(505, ' ') + "\n", "pong 5\n", startFen, 0},
        {"ping 6" + std::string(506, ' ') + "\n", refused + "ping 6 ", startFen, 1},
        {"usermove e2e4" + std::string(498, ' ') + "\n", "", afterE4, 0},
        {std::string("usermove\0e2e4\n", 14), "", afterE4, 0},
        {std::string("ping 7\0junk\n", 12), "pong 7\n", startFen, 0},
        {"usermove e2e4junk\n", "Error(illegal move): e2e4junk\n", startFen, 0},
        {"usermove e2e45\n", "Error(illegal move): e2e45\n", startFen, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.substr(0, 20));
        EngineProcess engine;
        std::string out = converse(engine, c.lines + "d\n");
        EXPECT_NE(out.find(c.expect), std::string::npos) << out.substr(0, 2000);
        EXPECT_NE(out.rfind(c.fen), std::string::npos) << out.substr(0, 2000);
        size_t count = 0;
        for (size_t at = 0; (at = out.find(refused, at)) != std::string::npos; ++at) ++count;
        EXPECT_EQ(count, c.refusals) << out.substr(0, 2000);
        EXPECT_EQ(out.find("Error (unknown command)"), std::string::npos) << out.substr(0, 2000);
        engine.send("quit");
        EXPECT_TRUE(engine.waitExit().exitedWith(0));
    }
}
