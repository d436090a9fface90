// The opening book: opening and counting the file, the probe that continues a
// game from it, and closing it at shutdown.
#include "book/book.h"

#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "moves/moves.h"

char rcBookName[96] = "";
int bookOpen = 0;
int bookLineCount = 0;
int bookRecordSize = 0;

namespace {

// The file is read as the bytes it stores, so that the record size measured on
// the first line and the offsets of the later lines agree whatever the line
// ends are: a file with LF ends has records of its line length + 1 bytes, one
// with CRLF ends records of line length + 2 bytes whose lines keep their "\r\n".
// Either kind works as long as every line of the file ends the same way.
FILE* bookFile = nullptr;

// Bytes the first line occupies, line end included (0 for an empty file).
long firstLineBytes(FILE* file) {
    long bytes = 0;
    int c;
    while ((c = getc(file)) != EOF) {
        ++bytes;
        if (c == '\n') break;
    }
    return bytes;
}

}  // namespace

int openBook() {
    if (bookFile) fclose(bookFile);
    bookFile = nullptr;
    bookLineCount = 0;
    bookRecordSize = 0;
    if (strcmp(rcBookName, "off") == 0) {
        printf("Opening book disabled.\n");
        bookOpen = 0;
        return 1;
    }
    bookFile = fopen(rcBookName, "rb");
    if (!bookFile) {
        printf("Cannot open book2 file %s.\n", rcBookName);
        bookOpen = 0;
        return 1;
    }
    bookRecordSize = int(firstLineBytes(bookFile));
    long position = ftell(bookFile);
    fseek(bookFile, 0, SEEK_END);
    long fileSize = ftell(bookFile);
    fseek(bookFile, position, SEEK_SET);
    bookLineCount = bookRecordSize > 0 ? int(fileSize / bookRecordSize) : 0;
    printf("#book %s has %d lines.\n", rcBookName, bookLineCount);
    bookOpen = 1;
    return 0;
}

bool readBookRecord(int index, char* line) {
    line[0] = 0;
    if (!bookFile || index < 0 || index >= bookLineCount) return false;
    if (fseek(bookFile, long(index) * bookRecordSize, SEEK_SET) != 0) return false;
    if (!fgets(line, BOOK_LINE_SIZE, bookFile)) {
        line[0] = 0;
        return false;
    }
    return true;
}

int probeBook() {
    if (!bookOpen) return 0;
    const size_t n = strlen(gameRecord);
    char line[BOOK_LINE_SIZE];

    // The move text of a line starts after its score columns; it continues the
    // game when the game's moves so far are its first n characters.
    auto continuesGame = [n](const char* record) {
        if (strlen(record) < size_t(BOOK_SCORE_WIDTH)) return false;
        return strncmp(record + BOOK_SCORE_WIDTH, gameRecord, n) == 0;
    };

    int first = -1;
    for (int i = 0; i < bookLineCount; ++i) {
        if (!readBookRecord(i, line)) break;
        if (continuesGame(line)) {
            first = i;
            break;
        }
    }
    if (first < 0) return 0;
    int last = first;
    while (last + 1 < bookLineCount && readBookRecord(last + 1, line) && continuesGame(line))
        ++last;

    // Every line of the block has the same chance.
    unsigned span = unsigned(last - first + 1);
    int chosen = first + int(random32() % span);
    readBookRecord(chosen, line);
    int score = 0;
    char scoreText[BOOK_SCORE_WIDTH + 1];
    memcpy(scoreText, line, BOOK_SCORE_WIDTH);
    scoreText[BOOK_SCORE_WIDTH] = 0;
    sscanf(scoreText, "%d", &score);
    const char* moveText = line + BOOK_SCORE_WIDTH;
    printf("matches on lines %d to %d. chose %d\n", first, last, chosen);
    printf("Book line: %d %s\n", score, moveText);

    // The continuation is the rest of the line from the next book move on.
    const char* continuation = moveText + n;
    printf("Next move: %s\n", continuation);
    if (strlen(continuation) < 4 || !parseUserMove(continuation)) {
        printf("Error: Move not found\n");
        return 0;
    }
    char announced[5];
    memcpy(announced, continuation, 4);
    announced[4] = 0;
    printf("move %s\n", announced);
    return 1;
}

void closeBook() {
    if (bookFile) fclose(bookFile);
    bookFile = nullptr;
    bookOpen = 0;
    bookLineCount = 0;
    printf("Opening book closed.\n");
}
