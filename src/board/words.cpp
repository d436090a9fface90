// Words of a text line: the one splitter behind the command interpreter, the
// configuration file and the EPD operations.
#include <cstring>

#include "board/position.h"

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

void copyWord(TextWord word, char* out, int outSize) {
    int n = word.length < outSize - 1 ? word.length : outSize - 1;
    memcpy(out, word.start, size_t(n));
    out[n] = 0;
}
