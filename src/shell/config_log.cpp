// Configuration file and log: readRcFile, parseRcLine and createLogFile.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "platform/platform.h"
#include "shell/commands.h"
#include "shell/engine_state.h"

int64_t rcHashEntries = 0;
int rcHashMegabytes = 0;

namespace {

constexpr int RC_LINE_SIZE = 256;

}  // namespace

void parseRcLine(const char* line) {
    char option[RC_LINE_SIZE];
    char value[RC_LINE_SIZE];
    // A line of blanks holds no option: it is skipped like an empty line.
    const TextWord optionWord = wordAt(line, 0);
    if (optionWord.length == 0) return;
    copyWord(optionWord, option, sizeof option);
    copyWord(wordAt(line, 1), value, sizeof value);  // a missing value reads as empty, so as 0
    int number = parseNumber(value);

    if (strcmp(option, "book") == 0) {
        // A name with blanks is refused rather than taken by its first word,
        // which would open some other file.
        const TextWord name = wordAt(line, 1);
        if (wordAt(line, 2).length > 0) {
            printf("Error (book name holds a blank): %.*s\n", int(strcspn(name.start, "\r\n")),
                   name.start);
            return;
        }
        // A name that does not fit is refused rather than cut: a cut name
        // would open some other file.
        if (strlen(value) >= sizeof rcBookName) {
            printf("Error (book name longer than %d characters): %s\n", int(sizeof rcBookName) - 1,
                   value);
            return;
        }
        strcpy(rcBookName, value);
    } else if (strcmp(option, "hash") == 0) {
        // Megabytes of 10^6 bytes. Sizes past 2147 MB are not supported and
        // are cut to it; a size that gives no entry leaves the default.
        // The size is reported as it was written, not as the number it
        // was read as (which stops at the largest a 32-bit number holds):
        // its sign and digits, up to the first other character.
        const size_t sign = value[0] == '+' || value[0] == '-' ? 1 : 0;
        const size_t digits = strspn(value + sign, "0123456789");
        char written[RC_LINE_SIZE] = "0";
        if (digits > 0) snprintf(written, sizeof written, "%.*s", int(sign + digits), value);
        if (number > MAX_HASH_MB) {
            printf("# Hash size %s MB is too large, using %d MB.\n", written, MAX_HASH_MB);
            number = MAX_HASH_MB;
        }
        if (number <= 0)
            printf("# Hash size %s MB gives no table, using the default of %d MB.\n", written,
                   DEFAULT_HASH_MB);
        rcHashEntries = number > 0 ? hashEntriesOf(number) : 0;
        rcHashMegabytes = number > 0 ? number : 0;
    } else if (strcmp(option, "kibitz") == 0) {
        kibitzMode = 1;
        printf("tellics kibitz kibitz is on.\n");
    } else if (strcmp(option, "resign") == 0) {
        printf("# Resign Threshold set to %d\n", number);
        if (number < 0) {
            printf("Invalid resign threshold.  Default 1000 set.\n");
            number = 1000;
        }
        resignThreshold = number;
    } else {
        printf("Error (unknown RC command): %s\n", option);
    }
}

int readRcFile() {
    // A named pipe in its place is refused rather than waited on.
    const char* why = "";
    FILE* f = openInputFile("Skarvel.rc", &why);
    if (!f) {
        printf("Cannot open RC file.\n");
        // A missing file is the usual case and needs no word more.
        if (strcmp(why, strerror(ENOENT)) != 0) printf("# Skarvel.rc: %s\n", why);
        return 1;
    }
    char line[RC_LINE_SIZE];
    while (fgets(line, sizeof line, f)) {
        size_t length = strlen(line);
        // A line longer than the buffer is cut: the rest of it is dropped, so
        // it never comes back as an option line of its own.
        if (length == sizeof line - 1 && line[length - 1] != '\n') {
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {
            }
        }
        if (line[0] == '#' || length <= 1) continue;
        parseRcLine(line);
    }
    fclose(f);
    return 0;
}

int createLogFile() {
    logFileName[7] = char('A' + secureRandom32() % 26);
    logFileName[8] = char('A' + secureRandom32() % 26);
    printf("logfile=%s\n", logFileName);
    logstream = fopen(logFileName, "w");
    int error = errno;
    if (logstream) {
        int year, month, day;
        localDate(&year, &month, &day);
        fprintf(logstream, "[Date \"%d.%d.%d\"]\n", year, month, day);
        // The header goes out at once, so a disk that takes nothing (a full
        // one) is found now and not only when the log is closed.
        if (fflush(logstream) == 0) return 0;
        error = errno;
        fclose(logstream);
        logstream = nullptr;
    }
    printf("Cannot create log file.\n");
    printf("# %s: %s\n", logFileName, strerror(error));
    return 1;
}

void closeLogFile() {
    if (!logstream) return;
    int error = closeOutputFile(logstream);
    logstream = nullptr;
    if (error) reportLogFailure(error);
}
