// The command interpreter: takes one line from the ring, finds its command by
// the first word and runs the handler.
#include "shell/commands.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "shell/engine_state.h"

namespace {

using Handler = void (*)(const CommandLine&);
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

// The argument word under the length rule of its kind.
bool argumentText(TextWord word, ArgKind kind, char* out, int outSize) {
    out[0] = 0;
    if (word.length == 0) return true;
    const int limit = kind == ArgKind::Bounded ? 14 : kind == ArgKind::Plain ? 15 : 63;
    if (word.length > limit) {
        if (kind != ArgKind::Plain) return false;  // too long: reads as empty
        word.length = limit;
    }
    copyWord(word, out, outSize);
    return true;
}

}  // namespace

CommandLine splitCommandLine(const char* line) {
    CommandLine command{};
    command.line = line;
    command.leadingBlanks = isWhiteSpace(line[0]);
    const TextWord first = wordAt(line, 0);
    // A word that does not fit the command-word buffer reads as empty.
    if (first.length < COMMAND_WORD_SIZE) copyWord(first, command.word, sizeof command.word);
    if (command.leadingBlanks) return command;
    const char* rest = first.start + first.length;
    for (int i = 0; i < MAX_COMMAND_ARGUMENTS; ++i) {
        const TextWord word = wordAt(rest, 0);
        if (word.length == 0) break;
        command.arguments[command.argumentCount++] = word;
        rest = word.start + word.length;
    }
    return command;
}

bool commandArgument(const CommandLine& command, int index, ArgKind kind, char* out, int outSize) {
    const TextWord none{"", 0};
    return argumentText(index < command.argumentCount ? command.arguments[index] : none, kind, out,
                        outSize);
}

bool commandArgument(const char* line, const char* name, int index, ArgKind kind, char* out,
                     int outSize) {
    out[0] = 0;
    const size_t nameLength = strlen(name);
    if (strncmp(line, name, nameLength) != 0) return true;
    return argumentText(wordAt(line + nameLength, index), kind, out, outSize);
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

    const CommandLine command = splitCommandLine(line);
    for (const CommandEntry& entry : commandTable) {
        if (strcmp(command.word, entry.name) == 0) {
            entry.handler(command);
            return 1;
        }
    }
    printf("Error (unknown command): %s\n", command.word);
    return 1;
}
