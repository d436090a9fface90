// Words and numbers of a text line: the one splitter behind the command
// interpreters, the configuration file and the EPD operations, and the one
// number reader with the two protocols' rules on top.
#include "board/words.h"

#include <climits>
#include <cstring>

// Starts over from text on each call and returns a pointer into it, so text must outlive the word.
// An index past the last word gives the terminating NUL with length 0.
TextWord wordAt(const char* text, int index) {
    const char* p = text;
    for (int i = 0;; ++i) {
        while (*p && isWhiteSpace(*p)) ++p;
        int n = 0;
        while (p[n] && !isWhiteSpace(p[n])) ++n;
        if (n == 0 || i == index) return TextWord{p, n};
        p += n;
    }
}

std::vector<TextWord> textWords(const char* text, size_t most) {
    std::vector<TextWord> words;
    // Asking for word 0 from the end of the last word keeps this a single pass over the text.
    for (TextWord w = wordAt(text, 0); w.length > 0 && words.size() < most;
         w = wordAt(w.start + w.length, 0))
        words.push_back(w);
    return words;
}

Words splitWords(const std::string& line) {
    Words words;
    for (const TextWord& w : textWords(line.c_str())) words.emplace_back(w.start, size_t(w.length));
    return words;
}

void copyWord(TextWord word, char* out, int outSize) {
    // outSize must be at least 1, or n goes negative. With outSize 4, "hello" is stored as "hel"
    // and its terminator.
    int n = word.length < outSize - 1 ? word.length : outSize - 1;
    memcpy(out, word.start, size_t(n));
    out[n] = 0;
}

LeadingNumber readLeadingNumber(const char* text) {
    LeadingNumber number{0, 0, 0};
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p++ == '-';
        number.sign = 1;
    }
    constexpr int64_t STOP_GROWING = 100000000000000000LL;  // 10^17: no overflow below it
    // The value stays below 10^18, but digits counts the whole run, which lets readCount reject
    // overlong numbers.
    for (; *p >= '0' && *p <= '9'; ++p, ++number.digits)
        if (number.value < STOP_GROWING) number.value = number.value * 10 + (*p - '0');
    if (negative) number.value = -number.value;
    return number;
}

int parseNumber(const char* word) {
    const int64_t value = readLeadingNumber(word).value;
    // Clamped while still 64 bits wide: "3000000000" gives 2147483647.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

bool readCount(const std::string& word, int64_t* value) {
    const LeadingNumber number = readLeadingNumber(word.c_str());
    // The size comparison rejects trailing characters: "12a" has 2 digits but size 3. On failure
    // *value is left untouched.
    if (number.sign != 0 || number.digits == 0 || number.digits > 18 ||
        size_t(number.digits) != word.size())
        return false;
    *value = number.value;
    return true;
}
