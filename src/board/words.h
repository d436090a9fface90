// Words and numbers of a text line: the one splitter and the one number
// reader behind both protocols' interpreters, the configuration file and the
// EPD operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// White space as the C library knows it: blank, tab, line end, carriage
// return, vertical tab and form feed.
inline bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// A word of a text: its first character and its length.
struct TextWord {
    const char* start;
    int length;
};
// Word number index (0 = first) of the white-space-separated words of text;
// length 0 when the text has no such word.
TextWord wordAt(const char* text, int index);
// The words of text in order, at most `most` of them.
std::vector<TextWord> textWords(const char* text, size_t most = SIZE_MAX);
// The words of a line as strings.
using Words = std::vector<std::string>;
Words splitWords(const std::string& line);
// Copies the word into out (room for outSize characters with the terminator),
// cut to outSize - 1 characters.
void copyWord(TextWord word, char* out, int outSize);

// The decimal number at the start of a text: an optional sign and the run of
// digits after it, up to the first other character. The value is exact up to
// 18 digits; a longer run stops growing once past 10^17, beyond every limit a
// reader applies. No digits read as 0.
struct LeadingNumber {
    int64_t value;  // with its sign
    int sign;       // characters of sign: 0 or 1
    int digits;     // characters of digits
};
LeadingNumber readLeadingNumber(const char* text);
// The leading number of a word, trailing characters ignored, clamped to the
// 32-bit range (the xboard commands' numbers).
int parseNumber(const char* word);
// A word that is all digits, 1 to 18 of them, no sign (the UCI counts and
// times); false for anything else.
bool readCount(const std::string& word, int64_t* value);
