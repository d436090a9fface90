// The tool runs (EPD suite, game-file conversion, book upgrade, perft) as a
// user or a script drives them: to their end however the input ends, cut
// short by SIGTERM with what they have written kept, and never held by a
// named pipe in place of one of their files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// Three records, one of them a mate in one.
const char* const SUITE =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"s1\";\n"
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id \"s2\";\n"
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#; id \"s3\";\n";

// A game that reaches 30 plies, so that it gives a book line.
std::string game(int number) {
    return "[Event \"g" + std::to_string(number) +
           "\"]\n"
           "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n"
           "8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8\n"
           "14. Ng3 g6 15. a4 c5 16. d5 c4 1-0\n";
}

std::string games(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += game(i);
    return text;
}

const char* const BOOK_LINES =
    "     10e2e4e7e5\n"
    "    -20e2e4c7c5\n"
    "      0d2d4d7d5\n";

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The end of an orderly shutdown, with or without a book to close.
const char* const LAST_LINES = "#closed trantable.\n#closed logstream. bye!\n";

std::string lastPart(const std::string& text) {
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

size_t fileLines(const EngineProcess& engine, const std::string& name) {
    std::string text;
    if (!engine.readFile(name, &text)) return 0;
    return countOf(text, "\n");
}

// The log was closed in the orderly way: its last line is the one written
// just before it is closed.
void expectLogClosed(const EngineProcess& engine) {
    for (const std::string& name : engine.listFiles()) {
        if (name.rfind("Skarvel", 0) != 0 || name.size() < 4 ||
            name.compare(name.size() - 4, 4, ".log") != 0)
            continue;
        std::string log;
        ASSERT_TRUE(engine.readFile(name, &log));
        EXPECT_NE(log.find("#closed trantable.\n"), std::string::npos) << log.substr(0, 2000);
        return;
    }
    ADD_FAILURE() << "no log file";
}

// Lines after the tool command, up to the end of input, used to cancel the
// run: the end was then read between two records and taken as quit.
TEST(ToolRuns, TheEndOfInputLetsTheRunFinishHoweverManyLinesCameBeforeIt) {
    const struct {
        std::string command;
        std::string after;  // sent behind the command, then the input ends
        std::string output;
        size_t lines;  // in the output once the run is complete
    } cases[] = {
        {"epdscore s.epd 0", "\n", "s.epd.ban", 4},  // the header and three results
        {"epdscore s.epd 0", "\n\nnopost\n", "s.epd.ban", 4},
        {"book g.pgn", "\n", "g.pgn.txt", 3},
        {"book g.pgn", "ping 1\n\n", "g.pgn.txt", 3},
        {"upgrade", "\n", "book.txt.upg.txt", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " / " + std::to_string(c.after.size()) + " bytes after it");
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "book book.txt\nhash 1\n"},
                                         {"book.txt", BOOK_LINES},
                                         {"s.epd", SUITE},
                                         {"g.pgn", games(3)}});
        startEngineIdle(engine);
        engine.sendRaw(c.command + "\n" + c.after);
        engine.closeInput();
        ExitStatus st = engine.waitExit(60);
        EXPECT_TRUE(st.exitedWith(0)) << st.describe();
        EXPECT_EQ(fileLines(engine, c.output), c.lines) << engine.output();
        EXPECT_NE(engine.output().find(LAST_LINES), std::string::npos) << engine.output();
    }
}

// SIGTERM asks for an orderly exit also while a run or a count goes on: the
// engine stops within moments, keeps what it wrote and closes its log.
TEST(ToolRuns, TerminationStopsTheRunAndKeepsWhatItWrote) {
    enum How { PLAIN, BLOCKED_AT_START, AFTER_THE_END_OF_INPUT };
    const char* const howNames[] = {"", " (started with SIGTERM blocked)",
                                    " (after the end of input)"};
    const struct {
        std::string command;
        std::string started;  // printed once the run is under way
        std::string output;   // what it writes ("" for none)
        std::string perItem;  // printed on the console for every line written
        size_t header;        // lines of the output before the first item
        std::string stopped;  // printed when it stops ("" for nothing particular)
        How how;
    } cases[] = {
        {"epdscore many.epd 0", " ebf=", "many.epd.ban", " ebf=", 1, "Done EPD\n", PLAIN},
        {"book many.pgn", "#30", "many.pgn.txt", "#30", 0, "", PLAIN},
        {"upgrade", "next\n", "book.txt.upg.txt", "next\n", 0, "", PLAIN},
        {"perft 7", "To do perft(7)\n", "", "", 0,
         "# perft 7 stopped by a termination request after ", PLAIN},
        {"divide 7", "To do divide(7)\n", "", "", 0,
         "# divide 7 stopped by a termination request\n", PLAIN},
        {"perft 7", "To do perft(7)\n", "", "", 0,
         "# perft 7 stopped by a termination request after ", BLOCKED_AT_START},
        // The end of input lets the run go on; the request still ends the
        // search under way, a minute long.
        {"epdscore many.epd 60", "comptime", "many.epd.ban", " ebf=", 1, "Done EPD\n",
         AFTER_THE_END_OF_INPUT},
    };
    const int records = 1000, gameCount = 100000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + howNames[c.how]);
        EngineProcess engine(EngineFiles{
            {"Skarvel.rc", "book book.txt\nhash 1\n"},
            {"book.txt", repeated(BOOK_LINES, records / 3)},
            {"many.epd", repeated("8/8/3k4/8/8/3K4/3P4/8 w - - bm Kc3; id \"p\";\n", records)},
            {"many.pgn", c.command == "book many.pgn" ? games(gameCount) : ""}});
        sigset_t term, previous;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        if (c.how == BLOCKED_AT_START) sigprocmask(SIG_BLOCK, &term, &previous);
        ASSERT_TRUE(engine.start()) << engine.failure();
        if (c.how == BLOCKED_AT_START) sigprocmask(SIG_SETMASK, &previous, nullptr);
        ASSERT_TRUE(engine.waitFor(" random numbers\n")) << engine.output();
        engine.send(c.command);
        if (c.how == AFTER_THE_END_OF_INPUT) engine.closeInput();
        ASSERT_TRUE(engine.waitFor(c.started, 30)) << engine.output().substr(0, 3000);
        if (c.how == AFTER_THE_END_OF_INPUT) engine.drain(0.3);  // the end is read
        engine.sendSignal(SIGTERM);
        // Well within this, however busy the machine: the run alone would
        // take minutes.
        ExitStatus st = engine.waitExit(10);
        ASSERT_TRUE(st.exitedWith(0)) << st.describe();
        const std::string& out = engine.output();
        EXPECT_NE(out.find(LAST_LINES), std::string::npos) << lastPart(out);
        if (!c.stopped.empty()) {
            EXPECT_NE(out.find(c.stopped), std::string::npos) << lastPart(out);
        }
        expectLogClosed(engine);
        if (c.output.empty()) continue;
        // Everything announced on the console reached the file, and the run
        // had far from finished.
        const size_t items = countOf(out, c.perItem);
        EXPECT_EQ(fileLines(engine, c.output), c.header + items);
        EXPECT_GT(items, 0u);
        EXPECT_LT(items, size_t(c.command == "book many.pgn" ? gameCount : records));
    }
}

// A named pipe where a book, suite, game or configuration file is expected
// held the engine at its open for good; it is refused, with its name and why.
TEST(ToolRuns, NamedPipesAreRefusedInPlaceOfFiles) {
    const struct {
        std::string rc;
        std::string pipe;
        std::string command;  // "" for none: the start-up shows it
        std::string printed;
    } cases[] = {
        {"book f\nhash 1\n", "f", "", "Cannot open book2 file f.\n# f: not a regular file\n"},
        {"", "Skarvel.rc", "",
         "Cannot open RC file.\n# Skarvel.rc: not a regular file\nResource file not found.\n"},
        {"book off\nhash 1\n", "f", "epdscore f 1",
         "Cannot open EPD file.\n# f: not a regular file\n"},
        {"book off\nhash 1\n", "f", "book f", "Cannot open file f\n# f: not a regular file\n"},
        // The files the tools write.
        {"book off\nhash 1\n", "s.epd.ban", "epdscore s.epd 1",
         "Cannot create log file.\n# s.epd.ban: not a regular file\n"},
        {"book off\nhash 1\n", "g.pgn.txt", "book g.pgn",
         "Error: Cannot write file to file g.pgn.txt.\n# g.pgn.txt: not a regular file\n"},
        {"book book.txt\nhash 1\n", "book.txt.upg.txt", "upgrade",
         "Error: Cannot write file to upgrade book2 file book.txt.\n"
         "# book.txt.upg.txt: not a regular file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pipe + " / " + c.command);
        EngineFiles files{{"book.txt", BOOK_LINES}, {"s.epd", SUITE}, {"g.pgn", games(1)}};
        if (!c.rc.empty()) files["Skarvel.rc"] = c.rc;
        EngineProcess engine(files);
        ASSERT_EQ(mkfifo(engine.path(c.pipe).c_str(), 0600), 0);
        startEngineIdle(engine);
        if (!c.command.empty()) engine.send(c.command);
        EXPECT_TRUE(engine.waitForAnywhere(c.printed)) << engine.output();
        quitEngineCleanly(engine);
    }
}

TEST(ToolRuns, ANamedPipeAsTheUciBookFileIsRefused) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    ASSERT_EQ(mkfifo(engine.path("f").c_str(), 0600), 0);
    startEngineIdle(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();
    engine.send("setoption name BookFile value f");
    engine.send("isready");
    EXPECT_TRUE(engine.waitFor(
        "info string cannot open book file 'f' (not a regular file): no book\nreadyok\n"))
        << engine.unread();
    quitEngineCleanly(engine);
}

// A record longer than 1023 characters was read as several bogus records.
// It is read whole; only one past a megabyte is refused, as one record.
TEST(ToolRuns, LongSuiteRecordsAreReadWhole) {
    // A record of the given length, its line end not counted, padded with a comment.
    auto record = [](const std::string& id, size_t length) {
        const std::string start = "8/8/3k4/8/8/3K4/3P4/8 w - - bm Kc3; id \"" + id + "\"; c0 \"";
        return start + std::string(length - start.size() - 2, 'x') + "\";\n";
    };
    const std::string suite =
        record("long", 5000) + record("huge", 1100000) + record("fits", 1023) + SUITE;
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}, {"s.epd", suite}});
    startEngineIdle(engine);
    engine.send("epdscore s.epd 1");
    ASSERT_TRUE(engine.waitFor("Done EPD\n", 60)) << engine.output().substr(0, 3000);
    std::string results;
    ASSERT_TRUE(engine.readFile("s.epd.ban", &results));
    EXPECT_EQ(countOf(results, "Error (EPD record longer than 1048576 characters): "), 1u)
        << results;
    EXPECT_EQ(countOf(results, "\"huge\""), 0u) << results;
    EXPECT_EQ(countOf(results, "\n\"long\" "), 1u) << results;
    EXPECT_EQ(countOf(results, "\n\"fits\" "), 1u) << results;
    EXPECT_EQ(countOf(results, " ebf="), 5u) << results;
    EXPECT_EQ(countOf(engine.output(), "Error (illegal position)"), 0u);
    quitEngineCleanly(engine);
}

// A diagnostic behind a progress mark that left its line open begins a line
// of its own.
TEST(ToolRuns, ADiagnosticBeginsALineOfItsOwn) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}, {"g.pgn", games(1)}});
    ASSERT_EQ(symlink("/dev/full", engine.path("g.pgn.txt").c_str()), 0);
    startEngineIdle(engine);
    engine.send("book g.pgn");
    EXPECT_TRUE(engine.waitFor("#30white won/\n# g.pgn.txt: No space left on device\n"))
        << engine.output();
    quitEngineCleanly(engine);
}

}  // namespace
