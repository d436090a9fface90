// The print routine over the engine's three outputs.
#include "game/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/platform.h"

FILE* logstream = nullptr;
FILE* analysisStream = nullptr;
char logFileName[15] = "SkarvelABC.log";

void reportLogFailure(int error) {
    startOwnLine();
    printf("# Cannot write log file %s: %s\n", logFileName, strerror(error));
}
bool consoleIntoLog = false;
namespace {
// The last text logPrintf wrote on standard output did not end its line.
bool consoleLineOpen = false;
}  // namespace

void startOwnLine() {
    if (consoleLineOpen) fputc('\n', stdout);
    consoleLineOpen = false;
}
void (*consoleEcho)(const char* text, size_t length) = nullptr;

void logPrintf(int mask, const char* format, ...) {
    FILE* console = stdout;
    if (consoleIntoLog && (mask & LOG_CONSOLE)) {
        // The log takes the console's text, once.
        console = logstream;
        mask &= ~LOG_FILE;
        if (consoleEcho) {
            char text[4096];
            va_list args;
            va_start(args, format);
            const int n = vsnprintf(text, sizeof text, format, args);
            va_end(args);
            if (n > 0) consoleEcho(text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1);
        }
    }
    if (console == stdout && (mask & LOG_CONSOLE)) {
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (n > 0) {
            std::string text(size_t(n) + 1, '\0');
            va_start(args, format);
            vsnprintf(&text[0], text.size(), format, args);
            va_end(args);
            consoleLineOpen = text[size_t(n) - 1] != '\n';
        }
    }
    FILE* destinations[3] = {console, logstream, analysisStream};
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
