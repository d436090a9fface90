// Shared set-up for the book and tool tests: the engine's tables and state, a
// small transposition table, and a scratch directory that is the working
// directory while a test runs (the tools write their files beside their input).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "moves/moves.h"
#include "search/search.h"
#include "shell/engine_state.h"

class ToolTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        // The searches poll standard input; give them one that stays open and
        // empty, so that no line (and no end of input, which ends the engine
        // as quit does) reaches them from the test runner.
        static int quietInput[2] = {-1, -1};
        if (quietInput[0] < 0 && pipe(quietInput) == 0) dup2(quietInput[0], 0);
        initMoveTables();
        if (!trantable) allocateTable(1 << 16);
    }

    void SetUp() override {
        setStateDefaults();
        clearTables();
        gameRecord[0] = 0;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "skarvel-tools-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }

    void TearDown() override {
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }

    static void writeFile(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string readFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    std::filesystem::path dir_;
    std::filesystem::path oldDir_;
};

// Runs f with standard output captured and returns what it printed.
template <typename F>
std::string captured(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
