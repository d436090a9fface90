// The print routine over the engine's three outputs.
#include "game/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/platform.h"

FILE* logstream = nullptr;
FILE* analysisStream = nullptr;
char logFileName[15] = "SkarvelABC.log";

void reportLogFailure(int error) {
    startOwnLine();
    printf("# Cannot write log file %s: %s\n", logFileName, strerror(error));
}
bool consoleIntoLog = false;

void logPrintf(int mask, const char* format, ...) {
    if (consoleIntoLog && (mask & LOG_CONSOLE)) mask &= ~LOG_FILE;
    FILE* destinations[3] = {stdout, logstream, analysisStream};
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1 << i)) || !destinations[i]) continue;
        va_list args;
        va_start(args, format);
        int written = vfprintf(destinations[i], format, args);
        va_end(args);
        // A log the disk stops taking (full) is given up with a message, once.
        if (i == 1 && written < 0) {
            int error = errno;
            fclose(logstream);
            logstream = nullptr;
            reportLogFailure(error);
        }
    }
}
