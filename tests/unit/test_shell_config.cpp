// Options of the configuration file, one line at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "book/book.h"
#include "shell/engine_state.h"

namespace {

class RcLineTest : public ::testing::Test {
   protected:
    void SetUp() override {
        rcHashEntries = 0;
        resignThreshold = 0;
        kibitzMode = 0;
        strcpy(rcBookName, "");
    }
    void TearDown() override { SetUp(); }
    std::string run(const std::string& line) {
        testing::internal::CaptureStdout();
        parseRcLine(line.c_str());
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(RcLineTest, HashMegabytesToEntries) {
    const struct {
        const char* line;
        int64_t entries;
        const char* printed;
    } cases[] = {
        {"hash 64\n", 2666666, ""},
        {"hash 1\n", 41666, ""},
        {"hash 2147\n", 89458333, ""},
        {"hash 64MB\n", 2666666, ""},  // digits up to the first other character
        // Sizes past 2147 MB are cut to it.
        {"hash 5000\n", 89458333, "# Hash size 5000 MB is too large, using 2147 MB.\n"},
        // The size as it was written, not as far as a number reaches.
        {"hash 99999999999\n", 89458333,
         "# Hash size 99999999999 MB is too large, using 2147 MB.\n"},
        {"hash 5000MB\n", 89458333, "# Hash size 5000 MB is too large, using 2147 MB.\n"},
        {"hash -99999999999\n", 0,
         "# Hash size -99999999999 MB gives no table, using the default of 64 MB.\n"},
        // No entries: the start-up default is used.
        {"hash 0\n", 0, "# Hash size 0 MB gives no table, using the default of 64 MB.\n"},
        {"hash -8\n", 0, "# Hash size -8 MB gives no table, using the default of 64 MB.\n"},
        {"hash\n", 0, "# Hash size 0 MB gives no table, using the default of 64 MB.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        rcHashEntries = 12345;
        EXPECT_EQ(run(c.line), c.printed);
        EXPECT_EQ(rcHashEntries, c.entries);
    }
    EXPECT_EQ(DEFAULT_HASH_ENTRIES, 2666666);
}

TEST_F(RcLineTest, ResignThreshold) {
    EXPECT_EQ(run("resign 600\n"), "# Resign Threshold set to 600\n");
    EXPECT_EQ(resignThreshold, 600);
    EXPECT_EQ(run("resign -5\n"),
              "# Resign Threshold set to -5\nInvalid resign threshold.  Default 1000 set.\n");
    EXPECT_EQ(resignThreshold, 1000);
    EXPECT_EQ(run("resign\n"), "# Resign Threshold set to 0\n");  // missing value reads as 0
    EXPECT_EQ(resignThreshold, 0);
}

TEST_F(RcLineTest, BookKibitzUnknownAndBlank) {
    EXPECT_EQ(run("book off\n"), "");
    EXPECT_STREQ(rcBookName, "off");
    EXPECT_EQ(run("book books/main.txt\r\n"), "");  // a DOS line end is not part of the name
    EXPECT_STREQ(rcBookName, "books/main.txt");
    EXPECT_EQ(run("kibitz whatever\n"), "tellics kibitz kibitz is on.\n");
    EXPECT_EQ(kibitzMode, 1);
    EXPECT_EQ(run("ponder on\n"), "Error (unknown RC command): ponder\n");
    EXPECT_EQ(run("Hash 64\n"), "Error (unknown RC command): Hash\n");  // case matters
    // Lines of blanks hold no option and are skipped like empty ones.
    EXPECT_EQ(run("    \n"), "");
    EXPECT_EQ(run(" \t \r\n"), "");
    // Blanks before the option word are allowed.
    EXPECT_EQ(run("  resign 250\n"), "# Resign Threshold set to 250\n");
}

TEST_F(RcLineTest, BookNamesUpTo95Characters) {
    std::string fits(95, 'b'), tooLong(96, 'b');
    EXPECT_EQ(run("book " + fits + "\n"), "");
    EXPECT_EQ(std::string(rcBookName), fits);
    // A longer name is refused (a cut name would open some other file).
    EXPECT_EQ(run("book " + tooLong + "\n"),
              "Error (book name longer than 95 characters): " + tooLong + "\n");
    EXPECT_EQ(std::string(rcBookName), fits);
}

}  // namespace
