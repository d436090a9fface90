// The word splitter and the number reader shared by both protocols: the words
// of a line, and each protocol's reading of the same number text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "board/words.h"

namespace {

TEST(Words, SplitOnEveryKindOfWhiteSpace) {
    const struct {
        const char* text;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t\r\n", {}},
        {"go", {"go"}},
        {"  position startpos moves e2e4\r\n", {"position", "startpos", "moves", "e2e4"}},
        {"a\tb\vc\fd\re\nf", {"a", "b", "c", "d", "e", "f"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitWords(c.text), c.words) << '"' << c.text << '"';
}

TEST(Words, AtMostTheWordsAskedFor) {
    const char* text = "one two three four";
    const std::vector<TextWord> two = textWords(text, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(std::string(two[1].start, size_t(two[1].length)), "two");
    EXPECT_EQ(two[1].start, text + 4);  // a place in the text itself
    EXPECT_EQ(textWords(text).size(), 4u);
}

// One text through both readers: the xboard number takes a sign and stops at
// the first other character, clamped to 32 bits; the UCI count is all digits.
TEST(Words, NumbersByEachProtocolsRule) {
    const struct {
        const char* text;
        int number;    // parseNumber
        bool isCount;  // readCount accepts it
        int64_t count;
    } cases[] = {
        {"6000", 6000, true, 6000},
        {"0", 0, true, 0},
        {"", 0, false, 0},
        {"-25", -25, false, 0},
        {"+7", 7, false, 0},
        {"-", 0, false, 0},
        {"12x", 12, false, 0},
        {"x12", 0, false, 0},
        {"2:30", 2, false, 0},
        {"0.5", 0, false, 0},
        {"2147483648", INT_MAX, true, 2147483648LL},
        {"-2147483649", INT_MIN, false, 0},
        {"999999999999999999", INT_MAX, true, 999999999999999999LL},  // 18 digits
        {"1000000000000000000", INT_MAX, false, 0},                   // 19
        {"-99999999999999999999999", INT_MIN, false, 0},
        {"000000000000000000000042", 42, false, 0},  // leading zeros count as digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseNumber(c.text), c.number);
        int64_t count = -1;
        EXPECT_EQ(readCount(c.text, &count), c.isCount);
        EXPECT_EQ(count, c.isCount ? c.count : -1);  // untouched when refused
    }
}

}  // namespace
