// The command interpreter: takes one line from the ring, finds its command by
// the first word and runs the handler.
#include "shell/commands.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "shell/engine_state.h"

namespace {

using Handler = void (*)(const char*);
struct CommandEntry {
    const char* name;
    Handler handler;
};

// Matched in this order; the first exact match wins.
const CommandEntry commandTable[] = {
    {"xboard", cmdXboard},
    {"?", cmdQuestion},
    {"accepted", cmdAccepted},
    {"bench", cmdBench},
    {"book", cmdBook},
    {"display", cmdDisplay},
    {"d", cmdDisplay},
    {"divide", cmdDivide},
    {"easy", cmdEasy},
    {"epdscore", cmdEpdscore},
    {"eval", cmdEval},
    {"exit", cmdExit},
    {"force", cmdForce},
    {"go", cmdGo},
    {"hard", cmdHard},
    {"h", cmdHistory},
    {"history", cmdHistory},
    {"kibitz", cmdKibitz},
    {"level", cmdLevel},
    {"list", cmdList},
    {"new", cmdNew},
    {"nokibitz", cmdNokibitz},
    {"nopost", cmdNopost},
    {"otim", cmdOtim},
    {"perft", cmdPerft},
    {"ping", cmdPing},
    {"post", cmdPost},
    {"protover", cmdProtover},
    {"quit", cmdQuit},
    {"random", cmdRandom},
    {"rejected", cmdRejected},
    {"result", cmdResult},
    {"sd", cmdSd},
    {"see", cmdSee},
    {"set", cmdSet},
    {"setboard", cmdSetboard},
    {"status", cmdStatus},
    {"test", cmdTest},
    {"time", cmdTime},
    {"upgrade", cmdUpgrade},
    {"usermove", cmdUsermove},
};

constexpr int COMMAND_WORD_SIZE = 64;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first whitespace-delimited word of the line. A word of 64 or more
// characters does not fit the command-word buffer and reads as empty.
void commandWord(const char* line, char* out) {
    const char* p = line;
    while (*p && isBlank(*p)) ++p;
    int n = 0;
    while (p[n] && !isBlank(p[n])) ++n;
    if (n >= COMMAND_WORD_SIZE) n = 0;
    memcpy(out, p, size_t(n));
    out[n] = 0;
}

}  // namespace

bool commandArgument(const char* line, const char* name, int index, ArgKind kind, char* out,
                     int outSize) {
    out[0] = 0;
    size_t nameLength = strlen(name);
    if (strncmp(line, name, nameLength) != 0) return true;
    const char* p = line + nameLength;
    for (int i = 0;; ++i) {
        while (*p && isBlank(*p)) ++p;
        if (!*p) return true;
        int n = 0;
        while (p[n] && !isBlank(p[n])) ++n;
        if (i == index) {
            int limit = kind == ArgKind::Bounded ? 14 : kind == ArgKind::Plain ? 15 : 63;
            if (n > limit) {
                if (kind != ArgKind::Plain) return false;  // too long: reads as empty
                n = limit;
            }
            if (n > outSize - 1) n = outSize - 1;
            memcpy(out, p, size_t(n));
            out[n] = 0;
            return true;
        }
        p += n;
    }
}

int parseNumber(const char* word) {
    const char* p = word;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > (long long)INT_MAX + 1) value = (long long)INT_MAX + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return int(value);
}

void pushBackCommand() {
    commandBuffer.cmdRead = (commandBuffer.cmdRead + RING_SLOTS - 1) % RING_SLOTS;
}

int parsewb() {
    if (ringEmpty()) return 0;
    char line[LINE_SIZE];
    memcpy(line, commandBuffer.slots[commandBuffer.cmdRead], LINE_SIZE);
    line[LINE_SIZE - 1] = 0;
    commandBuffer.cmdRead = (commandBuffer.cmdRead + 1) % RING_SLOTS;

    char word[COMMAND_WORD_SIZE];
    commandWord(line, word);
    for (const CommandEntry& entry : commandTable) {
        if (strcmp(word, entry.name) == 0) {
            entry.handler(line);
            return 1;
        }
    }
    printf("Error (unknown command): %s\n", word);
    return 1;
}
