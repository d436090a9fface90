// The print routine over the engine's three outputs.
#include "game/log.h"

#include <cstdarg>

FILE* logstream = nullptr;
FILE* analysisStream = nullptr;

void logPrintf(int mask, const char* format, ...) {
    FILE* destinations[3] = {stdout, logstream, analysisStream};
    for (int i = 0; i < 3; ++i) {
        if (!(mask & (1 << i)) || !destinations[i]) continue;
        va_list args;
        va_start(args, format);
        vfprintf(destinations[i], format, args);
        va_end(args);
    }
}
