// The book upgrade: every line of the open book is played from the start
// position, the position reached is searched briefly, and the line is written
// again with the score in front of it into NAME.upg.txt.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "game/game.h"
#include "moves/moves.h"
#include "platform/platform.h"
#include "play/play.h"
#include "search/search.h"

namespace {

constexpr double UPGRADE_SECONDS = 0.4;  // search time per book line
constexpr int MAX_BOOK_SCORE = 99999;    // six characters with the sign

// Plays the line's moves, four characters at a time, on mainBoard from the
// start position; stops at the first group that is not a legal move, which at
// the latest is the group holding the line end.
void playBookLine(const char* line) {
    readFen(START_FEN, mainBoard);
    gameRecord[0] = 0;
    mainBoard.gamePly = 3;
    size_t length = strlen(line);
    for (size_t at = 0;; at += 4) {
        char group[5] = {0, 0, 0, 0, 0};
        if (at < length) memcpy(group, line + at, length - at < 4 ? length - at : 4);
        if (!parseUserMove(group)) {
            logPrintf(LOG_CONSOLE, "Error: Move not found\n");
            return;
        }
    }
}

}  // namespace

int upgradeBook() {
    char outName[sizeof rcBookName + 16];
    snprintf(outName, sizeof outName, "%s.upg.txt", rcBookName);
    // Nothing is written next to a directory's name; a failure leaves the
    // book as it was, open and playable.
    // Each output line is the input line, line end included, behind a
    // 7-column score.
    FILE* out = nullptr;
    const char* why = strerror(EISDIR);
    if (!isDirectory(rcBookName)) out = createOutputFile(outName, &why);
    if (!out) {
        logPrintf(LOG_CONSOLE, "Error: Cannot write file to upgrade book2 file %s.\n", rcBookName);
        logPrintf(LOG_CONSOLE, "# %s: %s\n", isDirectory(rcBookName) ? rcBookName : outName, why);
        return 1;
    }
    const double savedMinutes = controlMinutes;
    const int savedMoves = controlMoves;
    const int savedIncrement = increment;

    // A quit, exit or ? during the upgrade ends it after the line under search.
    char line[BOOK_LINE_SIZE];
    beginToolRun();
    for (int64_t i = 0; i < bookLineCount && !toolRunInterrupted(); ++i) {
        readBookRecord(i, line);
        logPrintf(LOG_CONSOLE, "i=%" PRId64 " %s\n", i, line);
        playBookLine(line);
        displayBoard(mainBoard, 1);
        comptime = UPGRADE_SECONDS;
        clearTables();
        searchRecord();
        // Book scores are kept from white's point of view.
        // The score field is 7 columns wide and the number at most 6
        // characters, so every upgraded line has the same length.
        int score = mainBoard.onMove == 1 ? -bestScore : bestScore;
        if (score > MAX_BOOK_SCORE) score = MAX_BOOK_SCORE;
        if (score < -MAX_BOOK_SCORE) score = -MAX_BOOK_SCORE;
        char upgraded[BOOK_SCORE_WIDTH + BOOK_LINE_SIZE + 16];
        snprintf(upgraded, sizeof upgraded, "%*d%s", BOOK_SCORE_WIDTH, score, line);
        fputs(upgraded, out);
        logPrintf(LOG_CONSOLE, "%s\n", upgraded);
        logPrintf(LOG_CONSOLE, "next\n");
    }
    endToolRun();

    // Lines that never reached the disk (a full one) are reported.
    if (int error = closeOutputFile(out)) {
        startOwnLine();
        logPrintf(LOG_CONSOLE, "# %s: %s\n", outName, strerror(error));
    }
    controlMinutes = savedMinutes;
    controlMoves = savedMoves;
    increment = savedIncrement;
    return 0;
}
