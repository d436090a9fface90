// Polyglot books made by Debian's polyglot make-book from a small games file,
// read by the engine under both protocols: every position of the games is
// found with the move the game played, and the start position is answered
// from the book without a search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

constexpr int BOOK_PLIES = 40;  // plies of each game the book holds

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SKARVEL_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes games.bin in the engine's directory from the fixture's games.
void makeBook(const EngineProcess& engine) {
    const std::string command = "PATH=\"$PATH:/usr/games\" polyglot make-book -pgn '" +
                                engine.path("games.pgn") + "' -bin '" + engine.path("games.bin") +
                                "' -min-game 1 -max-ply " + std::to_string(BOOK_PLIES) +
                                " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "polyglot make-book failed: " << command;
}

// The moves a bk dialog lists, from its reply up to the empty line.
std::vector<std::string> listedMoves(const std::string& out, size_t from) {
    std::vector<std::string> moves;
    std::istringstream lines(out.substr(from));
    std::string line;
    while (std::getline(lines, line) && !line.empty())
        if (line.rfind(" ", 0) == 0 && line.find(" weight ") == 5)
            moves.push_back(line.substr(1, 4));
    return moves;
}

bool listed(const std::vector<std::string>& moves, const std::string& move) {
    for (const std::string& m : moves)
        if (m == move) return true;
    return false;
}

}  // namespace

TEST(PolyglotBook, XboardFindsEveryGamesMoveAndPlaysTheStartAtOnce) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book games.bin\nhash 1\n"},
                                     {"games.pgn", fixture("book_games.pgn")}});
    makeBook(engine);
    startEngineIdle(engine);
    ASSERT_NE(engine.output().find("#book games.bin has "), std::string::npos) << engine.output();
    // The engine's own game-file conversion gives the games' moves in
    // coordinate notation, one game a line.
    engine.send("book games.pgn");
    engine.send("ping 1");
    ASSERT_TRUE(engine.waitFor("pong 1\n", 30)) << engine.output();
    std::string converted;
    ASSERT_TRUE(engine.readFile("games.pgn.txt", &converted));
    std::istringstream games(converted);
    std::string game;
    int positions = 0;
    engine.send("xboard");
    engine.send("protover 2");
    while (std::getline(games, game)) {
        if (game.empty()) continue;
        engine.send("new");
        engine.send("force");
        for (int ply = 0; ply < BOOK_PLIES && 4 * size_t(ply) + 4 <= game.size(); ++ply) {
            const std::string move = game.substr(4 * size_t(ply), 4);
            const std::string tag = "ping " + std::to_string(++positions);
            const size_t from = engine.cursor();
            engine.send("bk");
            engine.send(tag);
            ASSERT_TRUE(engine.waitFor("pong " + std::to_string(positions) + "\n"))
                << engine.unread();
            EXPECT_TRUE(listed(listedMoves(engine.output(), from), move))
                << "game " << game << " ply " << ply << ":\n"
                << engine.output().substr(from);
            engine.send("usermove " + move);
        }
    }
    EXPECT_GT(positions, 500);

    engine.send("new");
    size_t from = engine.cursor();
    engine.send("bk");
    engine.send("ping 0");
    ASSERT_TRUE(engine.waitFor("pong 0\n")) << engine.unread();
    const std::vector<std::string> starts = listedMoves(engine.output(), from);
    ASSERT_FALSE(starts.empty()) << engine.output().substr(from);
    engine.send("go");
    ASSERT_TRUE(engine.waitFor("# Polyglot book: ")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("\nmove ")) << engine.unread();
    const std::string played = engine.unread().substr(0, 4);
    EXPECT_TRUE(listed(starts, played)) << played;
    quitEngineCleanly(engine);
}

TEST(PolyglotBook, UciAnswersTheStartFromTheBook) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"},
                                     {"games.pgn", fixture("book_games.pgn")}});
    makeBook(engine);
    startEngineIdle(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();
    engine.send("setoption name BookFile value games.bin");
    engine.send("setoption name OwnBook value true");
    engine.send("isready");
    ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.output();
    // The moves make-book takes from the games' first move, in the order of
    // the games file: each of them is in the book.
    const std::vector<std::string> firstMoves = {"g1f3", "c2c4", "d2d4", "e2e4", "g2g3"};
    for (int i = 0; i < 4; ++i) {
        engine.send("position startpos");
        engine.send("go wtime 60000 btime 60000");
        ASSERT_TRUE(engine.waitFor("info string book move ")) << engine.output();
        const std::string move = engine.unread().substr(0, 4);
        EXPECT_TRUE(listed(firstMoves, move)) << move;
        ASSERT_TRUE(engine.waitFor("bestmove " + move + "\n")) << engine.output();
    }
    // A game's own position: the reply comes from the book as well.
    engine.send("position startpos moves g1f3 c7c6 b1c3");
    engine.send("go wtime 60000 btime 60000");
    ASSERT_TRUE(engine.waitFor("info string book move ")) << engine.output();
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    EXPECT_EQ(countOf(engine.output(), "info depth"), 0u) << engine.output();
    quitEngineCleanly(engine);
}
