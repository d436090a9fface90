// The EPD test-suite runner: every record of a suite is searched for a fixed
// time and its result line goes to the console, the log and NAME.ban.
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

constexpr int EPD_LINE_SIZE = 1024;
constexpr int MAX_RUN_PLY = 700;  // the move counter starts again below this
constexpr int RUN_START_PLY = 3;

void printResultLine(const char* expected) {
    logPrintf(LOG_EVERYWHERE, "%s %8s %8s %2d %6d %10.2lf %10d ebf=%5.1lf ", epdId, epdBestMove,
              expected, rootReport.depth, bestScore, rootReport.elapsed,
              int(uint32_t(rootReport.nodes)), effectiveBranching);
    const PvLine& line = rootReport.line;
    for (int i = 0; i < line.count && i < PV_CAPACITY; ++i) {
        char text[6];
        moveToText(text, line.moves[i]);
        logPrintf(LOG_EVERYWHERE, "%s ", text);
    }
    logPrintf(LOG_EVERYWHERE, "\n");
}

// Every record is the first position of a game of its own: nothing played or
// searched before it is an earlier position of its game (no repetition to
// find, no score to resign on), and its fifty-move count starts at zero.
void startRecordGame() {
    for (MoveRecord& record : moveHistory) record = MoveRecord{0, 0, 0};
    lastIrreversible = mainBoard.gamePly;
}

}  // namespace

int runEpdSuite(const char* fileName, double seconds) {
    FILE* suite = openInputFile(fileName);
    if (!suite) {
        const int error = errno;
        logPrintf(LOG_CONSOLE_AND_FILE, "Cannot open EPD file.\n");
        logPrintf(LOG_CONSOLE_AND_FILE, "# %s: %s\n", fileName, strerror(error));
        return 1;
    }
    // The result file is named after the suite; a name that does not fit is
    // refused rather than cut into the name of another file.
    char resultName[TOOL_NAME_SIZE];
    int length = snprintf(resultName, sizeof resultName, "%s.ban", fileName);
    errno = ENAMETOOLONG;
    FILE* result = length < int(sizeof resultName) ? fopen(resultName, "w") : nullptr;
    if (!result) {
        const int error = errno;
        printf("Cannot create log file.\n");
        printf("# %s.ban: %s\n", fileName, strerror(error));
        fclose(suite);
        return 1;
    }
    analysisStream = result;
    logPrintf(LOG_EVERYWHERE, "analysis file: %s   time: %5.2f sec\n", resultName, seconds);

    rewind(suite);
    inSearch = 1;
    mainBoard.gamePly = RUN_START_PLY;
    char line[EPD_LINE_SIZE];
    // A quit, exit or ? ends the run after the record under search; input
    // is also taken between records that are not searched at all.
    beginToolRun();
    while (!toolRunInterrupted() && fgets(line, sizeof line, suite)) {
        if (mainBoard.gamePly > MAX_RUN_PLY) mainBoard.gamePly = RUN_START_PLY;
        if (strlen(line) < 2) continue;
        logPrintf(LOG_CONSOLE_AND_FILE, "\n%s", line);
        // A record whose board field is malformed (its squares have shifted)
        // or whose position no game can reach is reported and skipped; the
        // board keeps the last position that was searched. A fault in the
        // operations leaves the position as written: it is searched.
        Position record = mainBoard;
        FenFaults faults;
        const char* problem = readSetUpPosition(line, record, faults);
        if (problem) {
            logPrintf(LOG_EVERYWHERE, "Error (illegal position): %s\n", problem);
            continue;
        }
        mainBoard = record;
        startRecordGame();
        char expected[8];
        parseSanMove(mainBoard, expected, epdBestMove);
        comptime = seconds;
        clearTables();
        // A position whose game is over is not searched: its line shows no
        // depth, score, nodes or moves rather than the previous record's.
        forgetLastSearch();
        searchRecord();
        inSearch = 1;  // the search clears it
        printResultLine(expected);
        ++mainBoard.gamePly;
    }

    analysisStream = nullptr;
    // Results that never reached the disk (a full one) are reported.
    if (int error = closeOutputFile(result)) printf("# %s: %s\n", resultName, strerror(error));
    fclose(suite);
    logPrintf(LOG_CONSOLE_AND_FILE, "Done EPD\n");
    inSearch = 0;
    return 0;
}
