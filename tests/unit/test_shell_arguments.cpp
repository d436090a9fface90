// Argument rules of the command interpreter: word kinds, missing arguments,
// lines starting with blanks, and number reading.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "shell/commands.h"

namespace {

// One call of commandArgument with the text it must leave in the buffer and the result it must
// return.
struct ArgCase {
    const char* line;
    const char* name;
    // Counts from 0 after the command word: in "level 40 5 0", index 0 is "40" and index 2 is "0".
    int index;
    ArgKind kind;
    const char* expected;
    // False only for a word refused as too long; a missing argument still returns true, with empty
    // text.
    bool fits;
};

TEST(ShellArguments, WordsByKind) {
    const ArgCase cases[] = {
        {"level 40 5 0\n", "level", 0, ArgKind::Plain, "40", true},
        {"level 40 5 0\n", "level", 2, ArgKind::Plain, "0", true},
        {"level 40 5\n", "level", 2, ArgKind::Plain, "", true},  // missing: empty
        {"sd\n", "sd", 0, ArgKind::Plain, "", true},
        {"sd", "sd", 0, ArgKind::Plain, "", true},        // no line end at all
        {"  sd 7\n", "sd", 0, ArgKind::Plain, "", true},  // leading blanks: no arguments
        {"time\t6000\r\n", "time", 0, ArgKind::Bounded, "6000", true},
        {"time 12345678901234\n", "time", 0, ArgKind::Bounded, "12345678901234", true},
        {"time 123456789012345\n", "time", 0, ArgKind::Bounded, "", false},  // 15 > 14
        {"ping 1234567890123456789\n", "ping", 0, ArgKind::Plain, "123456789012345", true},
        {"usermove e2e4\n", "usermove", 0, ArgKind::Plain, "e2e4", true},
    };
    for (const ArgCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Filled beforehand so that a call which leaves the buffer untouched fails the rows
        // expecting empty text.
        char out[64] = "stale";
        // The buffer has room for 63 characters, so the cut of a Plain word to 15 and the refusal
        // of a Bounded word of 15 come from the kind, not from the size passed.
        EXPECT_EQ(commandArgument(c.line, c.name, c.index, c.kind, out, sizeof out), c.fits);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(ShellArguments, FileNamesUpTo63Characters) {
    // 63 characters and the terminator fill the 64 bytes exactly; one more is refused rather than
    // cut.
    std::string name63(63, 'f'), name64(64, 'f');
    char out[64];
    EXPECT_TRUE(commandArgument(("book " + name63 + "\n").c_str(), "book", 0, ArgKind::File, out,
                                sizeof out));
    EXPECT_EQ(std::string(out), name63);
    EXPECT_FALSE(commandArgument(("book " + name64 + "\n").c_str(), "book", 0, ArgKind::File, out,
                                 sizeof out));
    // The buffer still held the 63-character name, so a refusal must also clear it.
    EXPECT_STREQ(out, "");
}

TEST(ShellArguments, Numbers) {
    const struct {
        const char* word;
        int value;
    } cases[] = {
        {"6000", 6000},
        {"-25", -25},
        {"+7", 7},
        {"", 0},
        {"x12", 0},
        {"12x", 12},
        {"0:20", 0},
        {"2:30", 2},
        {"0.5", 0},
        {"-", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
    };
    // Reading stops at the first character that cannot continue the number, so "2:30" gives 2;
    // without digits the result is 0, and values beyond int stop at its limits.
    for (const auto& c : cases) EXPECT_EQ(parseNumber(c.word), c.value) << c.word;
}

}  // namespace
