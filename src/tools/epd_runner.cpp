// The EPD test-suite runner: every record of a suite is searched for a fixed
// time and its result line goes to the console, the log and NAME.ban.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/game.h"
#include "moves/moves.h"
#include "platform/platform.h"
#include "play/play.h"
#include "search/search.h"
#include "tools/tools.h"

namespace {

// A record is read whole however long it is (long comments are common);
// only a line past this size, which no suite holds, is refused.
constexpr size_t MAX_RECORD_CHARS = size_t(1) << 20;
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

// Reads the suite's next line, its line end kept, into line; false at the
// end of the file. A line longer than MAX_RECORD_CHARS is read past, with
// only its start kept, and overlong set.
bool readSuiteLine(FILE* suite, std::string& line, bool& overlong) {
    line.clear();
    overlong = false;
    int c;
    while ((c = fgetc(suite)) != EOF) {
        if (!overlong) line += char(c);
        if (c == '\n') break;
        if (line.size() > MAX_RECORD_CHARS) overlong = true;
    }
    return c != EOF || !line.empty();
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
    const char* why = "";
    FILE* suite = openInputFile(fileName, &why);
    if (!suite) {
        logPrintf(LOG_CONSOLE_AND_FILE, "Cannot open EPD file.\n");
        logPrintf(LOG_CONSOLE_AND_FILE, "# %s: %s\n", fileName, why);
        return 1;
    }
    // The result file is named after the suite; a name that does not fit is
    // refused rather than cut into the name of another file.
    char resultName[TOOL_NAME_SIZE];
    int length = snprintf(resultName, sizeof resultName, "%s.ban", fileName);
    why = strerror(ENAMETOOLONG);
    FILE* result = length < int(sizeof resultName) ? createOutputFile(resultName, &why) : nullptr;
    if (!result) {
        logPrintf(LOG_CONSOLE, "Cannot create log file.\n");
        logPrintf(LOG_CONSOLE, "# %s.ban: %s\n", fileName, why);
        fclose(suite);
        return 1;
    }
    analysisStream = result;
    logPrintf(LOG_EVERYWHERE, "analysis file: %s   time: %5.2f sec\n", resultName, seconds);

    rewind(suite);
    inSearch = 1;
    mainBoard.gamePly = RUN_START_PLY;
    std::string text;
    bool overlong = false;
    // A quit, exit or ? ends the run after the record under search; input
    // is also taken between records that are not searched at all.
    beginToolRun();
    while (!toolRunInterrupted() && readSuiteLine(suite, text, overlong)) {
        // A NUL byte ends the record, as it ends any text.
        const char* line = text.c_str();
        if (mainBoard.gamePly > MAX_RUN_PLY) mainBoard.gamePly = RUN_START_PLY;
        if (overlong) {
            // Refused whole, as one record: a cut record would search a
            // position with operations nobody wrote.
            logPrintf(LOG_CONSOLE_AND_FILE, "\n");
            logPrintf(LOG_EVERYWHERE, "Error (EPD record longer than %zu characters): %.40s...\n",
                      MAX_RECORD_CHARS, line);
            continue;
        }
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
            startOwnLine();  // a last record without a line end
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
        rootReport = RootReport{};
        bestScore = 0;
        effectiveBranching = 0.0;
        searchRecord();
        inSearch = 1;  // the search clears it
        printResultLine(expected);
        ++mainBoard.gamePly;
    }
    endToolRun();

    analysisStream = nullptr;
    // Results that never reached the disk (a full one) are reported.
    if (int error = closeOutputFile(result)) {
        startOwnLine();
        logPrintf(LOG_CONSOLE, "# %s: %s\n", resultName, strerror(error));
    }
    fclose(suite);
    logPrintf(LOG_CONSOLE_AND_FILE, "Done EPD\n");
    inSearch = 0;
    return 0;
}
