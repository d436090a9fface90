// Start-up and shutdown of the real binary.
#include <gtest/gtest.h>

#include "engine_process.h"

namespace {

// Each wait resumes where the previous match ended, so the three texts must come in this order.
TEST(Startup, WelcomeThenRandomNumbersThenWaits) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start()) << engine.failure();
    ASSERT_TRUE(engine.waitFor("Welcome to Skarvel 2.32b ZK\n")) << engine.output();
    ASSERT_TRUE(engine.waitFor("# Generated ")) << engine.output();
    // The number itself is left unmatched, so the test doesn't depend on how many are generated.
    ASSERT_TRUE(engine.waitFor(" random numbers\n")) << engine.output();
    // Idle in force mode: nothing more comes without a command.
    engine.drain(0.3);
    // The last match consumed its newline, so even one further character, such as a prompt, fails
    // here.
    EXPECT_EQ(engine.unread(), "");
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0)) << engine.output();
}

TEST(Startup, QuitAndEndOfInputShutDownAlike) {
    for (bool byQuit : {true, false}) {
        SCOPED_TRACE(byQuit ? "quit" : "end of input");
        EngineProcess engine;
        ASSERT_TRUE(engine.start()) << engine.failure();
        // Both rounds wait for start-up to finish, so they shut down from the same state.
        ASSERT_TRUE(engine.waitFor(" random numbers\n")) << engine.output();
        if (byQuit)
            engine.send("quit");
        else
            engine.closeInput();
        ExitStatus st = engine.waitExit();
        EXPECT_TRUE(st.exitedWith(0)) << st.describe() << "\n" << engine.output();
        // Expected in the end-of-input round too, although no quit was sent: closing the input
        // must take the same path.
        EXPECT_TRUE(engine.waitFor("Received quit. Need to exit game.\n")) << engine.output();
        EXPECT_TRUE(engine.waitFor("endSearch=")) << engine.output();
        EXPECT_TRUE(engine.waitFor(CLOSING_LINES)) << engine.output();
        EXPECT_EQ(engine.errors(), "");
    }
}

}  // namespace
