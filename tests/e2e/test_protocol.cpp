// Protocol commands, bad input, signals, the configuration file and the log,
// through the real binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// A clean quit that printed every closing line.
void quitCleanly(EngineProcess& engine) {
    quitEngineCleanly(engine);
    EXPECT_TRUE(engine.waitFor(CLOSING_LINES)) << engine.output();
}

// The engine still answers after whatever came before.
void expectAlive(EngineProcess& engine, int id) {
    std::string pong = "pong " + std::to_string(id) + "\n";
    engine.send("ping " + std::to_string(id));
    EXPECT_TRUE(engine.waitFor(pong)) << engine.output();
}

// The name of the log file in the engine's directory, "" when none.
std::string logName(const EngineProcess& engine) {
    for (const std::string& name : engine.listFiles())
        if (std::regex_match(name, std::regex("Skarvel[A-Z][A-Z]C\\.log"))) return name;
    return "";
}

TEST(Protocol, FeatureNegotiation) {
    EngineProcess engine;
    startEngineIdle(engine);
    std::string err = runSession(
        engine, {
                    {"xboard", "# xboard mode activated\n"},
                    {"protover 2",
                     "feature done=0\nfeature colors=0\nfeature setboard=1\nfeature usermove=1\n"
                     "feature myname=\"Skarvel 2.32b ZK\"\nfeature ping=1\nfeature done=1\n"},
                    {"accepted done", "#feature done accepted\n"},
                    {"accepted colors", "#feature colors accepted\n"},
                    {"accepted setboard", "#feature setboard accepted\n"},
                    {"accepted usermove", "#feature usermove accepted\n"},
                    {"accepted myname", "#feature myname accepted\n"},
                    // ping is not among the features the engine checks off.
                    {"accepted ping", "#Error: unknown feature ping accepted\n"},
                    {"accepted averyveryverylongname", "#Error: unknown feature  accepted\n"},
                    {"rejected usermove", "Error: feature usermove rejected\n"},
                    {"protover", "feature done=1\n"},  // any version, or none
                });
    EXPECT_EQ(err, "");
    quitCleanly(engine);
}

TEST(Protocol, ClockAndSettingsCommands) {
    EngineProcess engine;
    startEngineIdle(engine);
    std::string err = runSession(
        engine,
        {
            {"level 40 5 0", "Time control: 40 moves in 5.000000 minutes.\n"},
            {"ping 1", "pong 1\n"},  // and no increment line in between
            {"level 0 2 12", "Time control: 0 moves in 2.000000 minutes.\nIncrement: 12 seconds\n"},
            // minutes:seconds gives its whole minutes; a fractional increment its whole seconds.
            {"level 0 0:20 0.5", "Time control: 0 moves in 0.000000 minutes.\n"},
            {"ping 2", "pong 2\n"},
            {"level 40 1:30 0", "Time control: 40 moves in 1.000000 minutes.\n"},
            {"time 6000", "Set time to 60.000000 seconds.\n"},
            {"time 123456789012345", "Set time to 0.000000 seconds.\n"},  // word too long: 0
            {"time -50", "Set time to -0.500000 seconds.\n"},
            {"otim 6000", ""},
            {"result 1-0 {White mates}", "# result received.\n"},
            {"kibitz", "tellics kibitz kibitz is on\n"},
            {"nokibitz", ""},
            {"post", ""},
            {"nopost", ""},
            {"easy", ""},
            {"hard", ""},
            {"random", ""},
            {"sd 6", ""},
            {"?", ""},
            {"ping 3", "pong 3\n"},
        });
    EXPECT_EQ(err, "");
    // None of the quiet commands printed anything.
    EXPECT_EQ(engine.output().find("Error"), std::string::npos) << engine.output();
    quitCleanly(engine);
}

// The clock settings reach the budget of the next search (one ply deep, so
// it moves at once).
TEST(Protocol, LevelAndTimeSetTheBudgetOfTheNextSearch) {
    const struct {
        std::vector<std::string> setup;
        const char* budget;
    } cases[] = {
        {{"level 40 5 0", "new"},
         "comptime 300.00  A= 3.659  B= 6.585  C=29.268 pollnodes=131071\n"},
        {{"level 0 2 12", "new"},
         "comptime 120.00  A= 7.714  B=13.886  C=61.714 pollnodes=262143\n"},
        {{"new", "level 0 5 0", "time 6000"},
         "comptime 60.00  A= 0.857  B= 1.543  C= 6.857 pollnodes=32767\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        EngineProcess engine;
        startEngineIdle(engine);
        for (const std::string& line : c.setup) engine.send(line);
        for (const char* line : {"sd 1", "nopost", "go"}) engine.send(line);
        EXPECT_TRUE(engine.waitFor(c.budget)) << engine.output();
        EXPECT_TRUE(engine.waitFor("\nmove ")) << engine.output();
        quitCleanly(engine);
    }
}

TEST(Protocol, BadInputGetsAnErrorAndTheEngineGoesOn) {
    EngineProcess engine;
    startEngineIdle(engine);
    const struct {
        std::string send;
        std::string expect;
    } cases[] = {
        {"frobnicate 1 2\n", "Error (unknown command): frobnicate\n"},
        {"analyse\n", "Error (unknown command): analyse\n"},
        {"e2e4\n", "Error (unknown command): e2e4\n"},
        {"\n", "Error (unknown command): \n"},
        // Missing arguments read as empty, and so as 0.
        {"sd\n", ""},
        {"time\n", "Set time to 0.000000 seconds.\n"},
        {"level\n", "Time control: 0 moves in 0.000000 minutes.\n"},
        {"ping\n", "pong 0\n"},
        {"accepted\n", "#Error: unknown feature  accepted\n"},
        // A line that starts with blanks finds its command but no argument.
        {"   ping 5\n", "pong 0\n"},
        // Garbage bytes, also a NUL inside a line.
        {std::string("\xff\xfe\x01\x7f zz\n"), "Error (unknown command): \xff\xfe\x01\x7f\n"},
        {std::string("ab\0cd\n", 6), "Error (unknown command): ab\n"},
        {"ping 6\r\n", "pong 6\n"},  // a DOS line end
        // A line longer than 511 characters is refused whole, with one
        // message: no piece of it is carried out as a line of its own.
        {std::string(511, 'x') + "ping 8\n",
         "Error (line longer than 511 characters): " + std::string(32, 'x') + "...\n"},
        {std::string(40, 'y') + std::string(471, ' ') + "ping 9\n",
         "Error (line longer than 511 characters): " + std::string(32, 'y') + "...\n"},
    };
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.send.substr(0, 40));
        ASSERT_TRUE(engine.sendRaw(c.send));
        if (!c.expect.empty()) {
            EXPECT_TRUE(engine.waitFor(c.expect)) << engine.unread();
        }
        expectAlive(engine, id++);
    }
    EXPECT_EQ(engine.output().find("pong 8\n"), std::string::npos);
    EXPECT_EQ(engine.output().find("pong 9\n"), std::string::npos);
    quitCleanly(engine);
}

TEST(Protocol, InputEndingMidLineIsCarriedOutThenQuits) {
    EngineProcess engine;
    startEngineIdle(engine);
    engine.sendRaw("ping 4");
    engine.closeInput();
    ExitStatus st = engine.waitExit();
    EXPECT_TRUE(st.exitedWith(0)) << st.describe();
    EXPECT_TRUE(engine.waitFor("pong 4\n")) << engine.output();
    EXPECT_TRUE(engine.waitFor("Received quit. Need to exit game.\n")) << engine.output();
    EXPECT_TRUE(engine.waitFor(CLOSING_LINES)) << engine.output();
}

TEST(Protocol, ManyLinesAtOnceAreAllCarriedOut) {
    EngineProcess engine;
    startEngineIdle(engine);
    std::string burst;
    for (int i = 0; i < 200; ++i) burst += "ping " + std::to_string(i) + "\n";
    engine.sendRaw(burst + "quit\n");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(engine.waitFor("pong " + std::to_string(i) + "\n")) << i;
}

TEST(Protocol, ExitEndsLikeQuitWithoutTheStateLine) {
    EngineProcess engine;
    startEngineIdle(engine);
    engine.send("exit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
    EXPECT_TRUE(engine.waitFor("Received exit. Exiting game.\n" + std::string(CLOSING_LINES)))
        << engine.output();
    EXPECT_EQ(engine.output().find("Received quit"), std::string::npos);
}

TEST(Protocol, QuitReportsTheStateBeforeIt) {
    EngineProcess engine;
    startEngineIdle(engine);
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
    EXPECT_TRUE(
        engine.waitFor("Received quit. Need to exit game.\n"
                       "endSearch=1 inSearch=0 exitProgram=0 nodes=0\n"))
        << engine.output();
}

TEST(Signals, InterruptIsIgnored) {
    EngineProcess engine;
    startEngineIdle(engine);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine.sendSignal(SIGINT));
        expectAlive(engine, i);
    }
    EXPECT_TRUE(engine.running());
    quitCleanly(engine);
}

// A GUI closes an engine with quit and SIGTERM at once, or SIGTERM alone: both
// end in the orderly shutdown with the log written and closed.
TEST(Signals, TerminationShutsDownInOrder) {
    for (bool quitFirst : {false, true}) {
        SCOPED_TRACE(quitFirst ? "quit then SIGTERM" : "SIGTERM alone");
        EngineProcess engine;
        startEngineIdle(engine);
        expectAlive(engine, 1);
        if (quitFirst) engine.send("quit");
        ASSERT_TRUE(engine.sendSignal(SIGTERM));
        ExitStatus st = engine.waitExit(5);
        EXPECT_TRUE(st.exitedWith(0)) << st.describe() << "\n" << engine.output();
        EXPECT_TRUE(engine.waitFor(CLOSING_LINES)) << engine.output();
        std::string log;
        ASSERT_TRUE(engine.readFile(logName(engine), &log));
        EXPECT_NE(log.find("Received quit. Need to exit game.\n"), std::string::npos) << log;
        EXPECT_NE(log.find("#closed trantable.\n"), std::string::npos) << log;
    }
}

TEST(Signals, NoDeathWhenTheGuiGoesAway) {
    // Output to a closed pipe must not kill the engine with SIGPIPE.
    EngineProcess engine;
    startEngineIdle(engine);
    engine.send("ping 1");
    engine.closeInput();
    ExitStatus st = engine.waitExit();
    EXPECT_FALSE(st.kind == ExitStatus::Signaled) << st.describe();
}

TEST(Config, MissingFileKeepsTheDefaults) {
    EngineProcess engine;
    startEngineIdle(engine);
    EXPECT_NE(engine.output().find("Cannot open RC file.\nResource file not found.\n"),
              std::string::npos)
        << engine.output();
    quitCleanly(engine);
}

TEST(Config, OptionsAreReadAndReported) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc",
                                      "# engine settings\n"
                                      "hash 16\n"
                                      "\n"
                                      "resign 600\n"
                                      "   \n"
                                      "ponder on\n"
                                      "resign -3\n"
                                      "kibitz on\n"
                                      "book off\n"}});
    startEngineIdle(engine);
    const std::string& out = engine.output();
    EXPECT_EQ(out.find("Cannot open RC file."), std::string::npos) << out;
    EXPECT_NE(out.find("# Resign Threshold set to 600\n"
                       "Error (unknown RC command): ponder\n"
                       "# Resign Threshold set to -3\n"
                       "Invalid resign threshold.  Default 1000 set.\n"
                       "tellics kibitz kibitz is on.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Opening book disabled.\n"), std::string::npos) << out;
    // The comment and the blank lines print nothing.
    EXPECT_EQ(out.find("engine settings"), std::string::npos) << out;
    quitCleanly(engine);
}

TEST(Config, OverlongLineIsCutNotSplit) {
    // The rest of a line past 255 characters is dropped, so it never turns
    // into an option line of its own.
    EngineProcess engine(EngineFiles{
        {"Skarvel.rc", "resign 300" + std::string(300, ' ') + "resign 1\nresign 700\n"}});
    startEngineIdle(engine);
    const std::string& out = engine.output();
    EXPECT_NE(out.find("# Resign Threshold set to 300\n# Resign Threshold set to 700\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("set to 1\n"), std::string::npos) << out;
    quitCleanly(engine);
}

// A table the build or the machine cannot hold used to end the engine at
// start-up (skarvel32 with hash 2147): now the default size is taken, and
// only a default that cannot be had either ends it with status 1.
TEST(Config, TableThatCannotBeHeldFallsBackToTheDefault) {
    const struct {
        size_t capMegabytes;
        bool starts;
    } cases[] = {{512, true}, {36, false}};  // the default table takes 43 MB
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capMegabytes);
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "hash 2000\nbook off\n"}});
        engine.limitAddressSpace(c.capMegabytes << 20);
        ASSERT_TRUE(engine.start()) << engine.failure();
        engine.waitFor("Not enough memory");
        engine.drain(0.5);
        // A sanitizer build needs more address space than the cap leaves it.
        if (engine.errors().find("Sanitizer") != std::string::npos)
            GTEST_SKIP() << "the engine is a sanitizer build";
        const std::string& out = engine.output();
        EXPECT_NE(out.find("# Not enough memory for a hash table of 2000 MB, using the default of "
                           "64 MB.\n"),
                  std::string::npos)
            << out;
        if (c.starts) {
            engine.send("status");
            EXPECT_TRUE(engine.waitFor("Hash table: 2666666 entries")) << engine.unread();
            quitCleanly(engine);
        } else {
            ExitStatus st = engine.waitExit();
            EXPECT_TRUE(st.exitedWith(1)) << st.describe() << "\n" << out;
            EXPECT_NE(out.find("Not enough memory to allocate buffer\n"), std::string::npos) << out;
            EXPECT_EQ(out.find("Welcome"), std::string::npos) << out;
        }
    }
}

TEST(Config, OutOfRangeTableSizesStillStart) {
    for (const char* rc : {"hash 0\n", "hash -1\n"}) {
        SCOPED_TRACE(rc);
        EngineProcess engine(EngineFiles{{"Skarvel.rc", rc}});
        startEngineIdle(engine);
        quitCleanly(engine);
    }
}

TEST(Log, NameDateLineAndQuitStamp) {
    EngineProcess engine;
    startEngineIdle(engine);
    std::smatch m;
    std::string out = engine.output();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("logfile=(Skarvel[A-Z][A-Z]C\\.log)\n")))
        << out;
    std::string name = m[1];
    expectAlive(engine, 3);
    quitCleanly(engine);

    EXPECT_EQ(logName(engine), name);
    std::string log;
    ASSERT_TRUE(engine.readFile(name, &log));
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[64];
    snprintf(date, sizeof date, "[Date \"%d.%d.%d\"]\n", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday);
    EXPECT_EQ(log.rfind(date, 0), 0u) << log;  // the first line (a run across midnight aside)
    // Lines read in the main loop are noted; the console sees none of that.
    EXPECT_NE(log.find("#parsewb from wmain2\n"), std::string::npos) << log;
    EXPECT_EQ(engine.output().find("#parsewb"), std::string::npos);
    // The quit stamp: day, date and time with milliseconds, the year, then the state.
    EXPECT_TRUE(std::regex_search(
        log, std::regex("\n[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{1,3} "
                        "\\d{4}\n -- Received quit\\. Need to exit game\\.\n"
                        "endSearch=1 inSearch=0 exitProgram=0 nodes=0\n")))
        << log;
    // What was printed after the log was closed is not in it.
    EXPECT_NE(log.find("#closed trantable.\n"), std::string::npos);
    EXPECT_EQ(log.find("bye!"), std::string::npos);
}

// A full disk took the log without a word, leaving it empty: every name the
// log can get leads to a device that takes nothing.
TEST(Log, FullDiskIsReportedAndTheEngineRunsWithoutALog) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b) {
            const std::string name = std::string("Skarvel") + a + b + "C.log";
            ASSERT_EQ(symlink("/dev/full", engine.path(name).c_str()), 0) << name;
        }
    startEngineIdle(engine);
    std::smatch m;
    const std::string out = engine.output();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("logfile=(Skarvel[A-Z][A-Z]C\\.log)\n")))
        << out;
    EXPECT_NE(out.find("Cannot create log file.\n# " + m[1].str() + ": No space left on device\n"),
              std::string::npos)
        << out;
    expectAlive(engine, 4);
    quitCleanly(engine);
}

}  // namespace
