// Game-file conversion: games in move-text form are replayed on mainBoard and
// every game whose first 30 half-moves can be played gives one book line, its
// gameRecord after 30 plies, in NAME.txt.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/game.h"
#include "moves/moves.h"
#include "platform/platform.h"
#include "play/play.h"
#include "search/search.h"
#include "tools/tools.h"

namespace {

constexpr int GAME_LINE_SIZE = 256;
constexpr int TOKEN_SIZE = 256;
constexpr int BOOK_LINE_PLIES = 30;

struct Conversion {
    FILE* out;
    bool written;    // this game's line is out
    bool failed;     // a move of this game was refused
    bool inComment;  // a brace comment runs across tokens
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Castling written with zeros, 0-0 or 0-0-0 with an optional check or mate
// mark. It starts with a digit, so it must be told from a move number first.
bool isZeroCastling(const char* token) {
    size_t length = strlen(token);
    if (length > 0 && (token[length - 1] == '+' || token[length - 1] == '#')) --length;
    return (length == 3 && strncmp(token, "0-0", 3) == 0) ||
           (length == 5 && strncmp(token, "0-0-0", 5) == 0);
}

void playToken(Conversion& c, const char* token) {
    char coordinate[8];
    parseSanMove(mainBoard, coordinate, token);
    bool unplayable = strcmp(coordinate, "NONE") == 0 || strcmp(coordinate, "MULT") == 0;
    if (unplayable || !parseUserMove(coordinate)) {
        // The game's later moves are still tried on the unchanged position.
        // Fixed mark of a refused move: logs and scripts match it as it is; keep it byte for byte.
        logPrintf(LOG_CONSOLE, "XXX%s/", token);
        c.failed = true;
    }
}

void processToken(Conversion& c, const char* token) {
    size_t length = strlen(token);
    if (strcmp(token, "1-0") == 0) {
        logPrintf(LOG_CONSOLE, "white won/");
    } else if (strcmp(token, "0-1") == 0) {
        logPrintf(LOG_CONSOLE, "black won/");
    } else if (strcmp(token, "1/2-1/2") == 0) {
        logPrintf(LOG_CONSOLE, "drawn game/");
    } else if (token[0] == '{') {
        c.inComment = token[length - 1] != '}';
    } else if (token[length - 1] == '}') {
        c.inComment = false;
    } else if (isZeroCastling(token)) {
        if (!c.inComment) playToken(c, token);
    } else if (token[0] >= '0' && token[0] <= '9') {
        // A move number such as 12. or 12...
    } else if (!c.inComment) {
        playToken(c, token);
    }
}

void afterToken(Conversion& c) {
    if (mainBoard.gamePly == BOOK_LINE_PLIES && !c.written && !c.failed) {
        logPrintf(LOG_CONSOLE, "#30");
        fprintf(c.out, "%s\n", gameRecord);
        c.written = true;
    }
}

void processMoveLine(Conversion& c, const char* line) {
    const char* p = line;
    for (;;) {
        while (isBlank(*p)) ++p;
        if (isLineEnd(*p)) return;
        const char* start = p;
        while (*p && !isBlank(*p) && !isLineEnd(*p)) ++p;
        bool lastOfFile = *p == 0;  // no line end follows: the file's end
        size_t length = size_t(p - start);
        if (length == 0) {
            startOwnLine();
            logPrintf(LOG_CONSOLE, "Error: NULL token\n");
            return;
        }
        char token[TOKEN_SIZE];
        if (length > TOKEN_SIZE - 2) {
            startOwnLine();
            logPrintf(LOG_CONSOLE, "ERROR: token>255\n");
            if (length > TOKEN_SIZE - 1) length = TOKEN_SIZE - 1;
        }
        memcpy(token, start, length);
        token[length] = 0;
        if (lastOfFile) logPrintf(LOG_CONSOLE, "Z");
        processToken(c, token);
        afterToken(c);
        if (lastOfFile) return;
    }
}

}  // namespace

int convertGameFile(const char* fileName) {
    const char* why = "";
    FILE* in = openInputFile(fileName, &why);
    if (!in) {
        logPrintf(LOG_CONSOLE, "Cannot open file %s\n", fileName);
        logPrintf(LOG_CONSOLE, "# %s: %s\n", fileName, why);
        return 1;
    }
    // The output is named after the input; a name that does not fit the
    // buffer is refused rather than cut into the name of another file.
    char outName[TOOL_NAME_SIZE];
    int length = snprintf(outName, sizeof outName, "%s.txt", fileName);
    if (length >= int(sizeof outName)) {
        logPrintf(LOG_CONSOLE, "Error: file name too long for its book file: %s\n", fileName);
        fclose(in);
        return 1;
    }
    FILE* out = createOutputFile(outName, &why);
    if (!out) {
        logPrintf(LOG_CONSOLE, "Error: Cannot write file to file %s.\n", outName);
        logPrintf(LOG_CONSOLE, "# %s: %s\n", outName, why);
        fclose(in);
        return 1;
    }

    // Moves before the first tag line are played from the start position too:
    // a book line is a game from the initial position, whatever the engine
    // was playing when the conversion began.
    newGame();
    Conversion c{out, false, false, false};
    char line[GAME_LINE_SIZE];
    // A quit, exit or ? stops the conversion between two lines.
    beginToolRun();
    while (!toolRunInterrupted() && fgets(line, sizeof line, in)) {
        if (line[0] == '[') {
            if (line[1] == 'N') logPrintf(LOG_CONSOLE, "%s", line);
            newGame();
            c.failed = false;
            c.written = false;
            continue;
        }
        if (strlen(line) < 2) continue;
        processMoveLine(c, line);
    }
    endToolRun();

    fclose(in);
    // Lines that never reached the disk (a full one) are reported.
    if (int error = closeOutputFile(out)) {
        startOwnLine();
        logPrintf(LOG_CONSOLE, "# %s: %s\n", outName, strerror(error));
    }
    newGame();
    return 0;
}
