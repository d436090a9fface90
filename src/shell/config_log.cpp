// Configuration file and log: readRcFile, createLogFile and logPrintf.
#include <cstdarg>
#include <cstdio>

#include "shell/engine_state.h"

char rcBookName[96] = "";
int64_t rcHashEntries = 0;
FILE* logstream = nullptr;
FILE* analysisStream = nullptr;

// Stand-ins until the configuration reader lands.
int readRcFile() {
    printf("Cannot open RC file.\n");
    return 1;
}
void parseRcLine(const char*) {}
int createLogFile() { return 1; }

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
