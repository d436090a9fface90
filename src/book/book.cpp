// The opening book: opening and counting the file, the probe that continues a
// game from it, and closing it at shutdown.
#include "book/book.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "book/book_internal.h"
#include "game/game.h"
#include "moves/moves.h"
#include "platform/platform.h"

char rcBookName[96] = "";
int bookOpen = 0;
int64_t bookLineCount = 0;
int bookRecordSize = 0;
bool polyglotBook = false;

// The file is read as the bytes it stores, so that the record size measured on
// the first line and the offsets of the later lines agree whatever the line
// ends are: a file with LF ends has records of its line length + 1 bytes, one
// with CRLF ends records of line length + 2 bytes whose lines keep their "\r\n".
// Either kind works as long as every line of the file ends the same way.
FILE* bookFile = nullptr;

namespace {

// Bytes the first line occupies, line end included (0 for an empty file); -1
// when no line end comes within a record the probe can read whole.
int firstLineBytes(FILE* file) {
    int bytes = 0;
    int c;
    while ((c = getc(file)) != EOF) {
        if (++bytes > BOOK_LINE_SIZE) return -1;
        if (c == '\n') break;
    }
    return bytes;
}

// The book cannot be played from: the fixed message, then why.
int refuseBook(const char* reason) {
    bookRefusal = rcBookName[0] == 0 ? "no book file named" : reason;
    logPrintf(LOG_CONSOLE, "Cannot open book2 file %s.\n", rcBookName);
    if (rcBookName[0] == 0)
        logPrintf(LOG_CONSOLE, "# Skarvel.rc names no book file.\n");
    else
        logPrintf(LOG_CONSOLE, "# %s: %s\n", rcBookName, reason);
    if (bookFile) fclose(bookFile);
    bookFile = nullptr;
    bookOpen = 0;
    polyglotBook = false;
    closePolyglot();
    return 1;
}

bool endsWith(const char* text, const char* end) {
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

}  // namespace

bool bookMoveText(const char* record, const char** text, size_t* length) {
    size_t recordLength = strlen(record);
    if (recordLength < size_t(BOOK_SCORE_WIDTH)) return false;
    *text = record + BOOK_SCORE_WIDTH;
    *length = recordLength - BOOK_SCORE_WIDTH;
    return true;
}

const char* bookRefusal = "";

int openBook() {
    bookRefusal = "";
    if (bookFile) fclose(bookFile);
    bookFile = nullptr;
    dropBookIndex();
    bookLineCount = 0;
    bookRecordSize = 0;
    polyglotBook = false;
    closePolyglot();
    if (strcmp(rcBookName, "off") == 0) {
        logPrintf(LOG_CONSOLE, "Opening book disabled.\n");
        bookOpen = 0;
        return 1;
    }
    const char* why = "";
    bookFile = openInputFile(rcBookName, &why);
    if (!bookFile) return refuseBook(why);
    // Records are reached by their offsets: a pipe or a device has none, and
    // may never end.
    const int64_t fileSize = regularFileSize(bookFile);
    if (fileSize < 0) return refuseBook("not a regular file");
    // A Polyglot book's first entry holds bytes that no line of moves has
    // (its move and learn fields are mostly zero bytes).
    unsigned char head[16];
    const size_t headBytes = fread(head, 1, sizeof head, bookFile);
    if (ferror(bookFile) || !seekFile(bookFile, 0)) return refuseBook(strerror(errno));
    if (endsWith(rcBookName, ".bin") || looksBinary(head, headBytes)) {
        polyglotBook = true;
        if (const char* reason = openPolyglot(fileSize)) return refuseBook(reason);
        logPrintf(LOG_CONSOLE, "#book %s has %" PRId64 " Polyglot entries.\n", rcBookName,
                  polyglotEntryCount);
        bookOpen = 1;
        return 0;
    }
    const int recordSize = firstLineBytes(bookFile);
    if (recordSize < 0) return refuseBook("first line longer than 255 characters");
    if (ferror(bookFile)) return refuseBook(strerror(errno));
    bookRecordSize = recordSize;
    bookLineCount = bookRecordSize > 0 ? fileSize / bookRecordSize : 0;
    logPrintf(LOG_CONSOLE, "#book %s has %" PRId64 " lines.\n", rcBookName, bookLineCount);
    bookOpen = 1;
    if (!buildBookIndex())
        logPrintf(LOG_CONSOLE, "# No index for book %s: every probe reads it from the start.\n",
                  rcBookName);
    return 0;
}

bool readBookRecord(int64_t index, char* line) {
    line[0] = 0;
    if (!bookFile || index < 0 || index >= bookLineCount) return false;
    if (!seekFile(bookFile, index * bookRecordSize)) return false;
    if (!fgets(line, BOOK_LINE_SIZE, bookFile)) {
        line[0] = 0;
        return false;
    }
    return true;
}

bool scanBookBlock(const char* game, BookBlock* block) {
    const size_t n = strlen(game);
    char line[BOOK_LINE_SIZE];
    // The move text of a line starts after its score columns; it continues the
    // game when the game's moves so far are its first n characters.
    auto continuesGame = [n, game](const char* record) {
        const char* text;
        size_t length;
        return bookMoveText(record, &text, &length) && strncmp(text, game, n) == 0;
    };
    int64_t first = -1;
    for (int64_t i = 0; i < bookLineCount; ++i) {
        if (!readBookRecord(i, line)) break;
        if (continuesGame(line)) {
            first = i;
            break;
        }
    }
    if (first < 0) return false;
    int64_t last = first;
    while (last + 1 < bookLineCount && readBookRecord(last + 1, line) && continuesGame(line))
        ++last;
    *block = BookBlock{first, last};
    return true;
}

Move probeBook() {
    if (!bookOpen) return 0;
    if (polyglotBook) return probePolyglot();
    BookBlock block;
    if (!findBookBlock(gameRecord, &block)) return 0;
    const size_t n = strlen(gameRecord);

    // Every line of the block has the same chance.
    const uint64_t span = uint64_t(block.last - block.first + 1);
    const int64_t chosen = block.first + int64_t(random32() % span);
    char line[BOOK_LINE_SIZE];
    readBookRecord(chosen, line);
    int score = 0;
    char scoreText[BOOK_SCORE_WIDTH + 1];
    memcpy(scoreText, line, BOOK_SCORE_WIDTH);
    scoreText[BOOK_SCORE_WIDTH] = 0;
    sscanf(scoreText, "%d", &score);
    const char* moveText = line + BOOK_SCORE_WIDTH;
    logPrintf(LOG_CONSOLE, "matches on lines %" PRId64 " to %" PRId64 ". chose %" PRId64 "\n",
              block.first, block.last, chosen);
    logPrintf(LOG_CONSOLE, "Book line: %d %s\n", score, moveText);

    // The continuation is the rest of the line from the next book move on.
    const char* continuation = moveText + n;
    logPrintf(LOG_CONSOLE, "Next move: %s\n", continuation);
    char next[5] = {0, 0, 0, 0, 0};
    if (strlen(continuation) >= 4) memcpy(next, continuation, 4);
    const Move move = next[0] ? legalMoveFromText(mainBoard, next) : 0;
    if (!move) logPrintf(LOG_CONSOLE, "Error: Move not found\n");
    return move;
}

void closeBook() {
    if (bookFile) fclose(bookFile);
    bookFile = nullptr;
    dropBookIndex();
    bookOpen = 0;
    bookLineCount = 0;
    polyglotBook = false;
    closePolyglot();
    logPrintf(LOG_CONSOLE, "Opening book closed.\n");
}

void listBookMoves() {
    // Every line of the dialog starts with a blank; an empty line ends it.
    if (bookOpen && polyglotBook) {
        listPolyglotMoves();
        return;
    }
    BookBlock block;
    if (!bookOpen || !findBookBlock(gameRecord, &block)) {
        logPrintf(LOG_CONSOLE, " no book moves\n\n");
        return;
    }
    // Each next move once, in the order the book first gives it, with the
    // number of lines that continue with it.
    struct NextMove {
        char text[5];
        int64_t lines;
    };
    std::vector<NextMove> moves;
    const size_t n = strlen(gameRecord);
    char line[BOOK_LINE_SIZE];
    for (int64_t i = block.first; i <= block.last; ++i) {
        const char* text;
        size_t length;
        if (!readBookRecord(i, line) || !bookMoveText(line, &text, &length)) continue;
        const char* next = text + n;
        if (length < n + 4 || next[0] <= ' ') continue;  // the line ends with the game
        auto same = [next](const NextMove& m) { return strncmp(m.text, next, 4) == 0; };
        auto found = std::find_if(moves.begin(), moves.end(), same);
        if (found != moves.end()) {
            ++found->lines;
            continue;
        }
        NextMove m{};
        memcpy(m.text, next, 4);
        m.lines = 1;
        moves.push_back(m);
    }
    const int64_t total = block.last - block.first + 1;
    for (const NextMove& m : moves)
        logPrintf(LOG_CONSOLE, " %s %" PRId64 " of %" PRId64 " lines\n", m.text, m.lines, total);
    if (moves.empty()) logPrintf(LOG_CONSOLE, " no book moves\n");
    logPrintf(LOG_CONSOLE, "\n");
}
