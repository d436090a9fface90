// The command interpreter: takes one line from the ring, finds its command by
// the first word and runs the handler.
#include "shell/commands.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "shell/engine_state.h"
#include "shell/uci/uci.h"

namespace {

using Handler = void (*)(const CommandLine&);
struct CommandEntry {
    const char* name;
    Handler handler;
};

// Commands that act on a running search even while earlier lines wait for it
// to end, just as they would with nothing waiting: they end it or stop it
// (force also takes the engine's side away at once, so no move is played), or
// give it up (a move or position that no longer fits its board), and those
// that need an idle engine then wait in turn. Everything else waits behind
// the earlier lines, so that the game sees the commands in the order they
// were sent: a go behind force and a user's move, for one, is the GUI asking
// for the move after that one.
bool actsBehindWaitingLines(const char* word) {
    static const char* const names[] = {"?",        "quit", "exit",   "force",   "new", "usermove",
                                        "setboard", "undo", "remove", "analyze", "uci"};
    for (const char* name : names)
        if (strcmp(word, name) == 0) return true;
    return false;
}

// Matched in this order; the first exact match wins.
const CommandEntry commandTable[] = {
    {"xboard", cmdXboard},
    {"?", cmdQuestion},
    {".", cmdStatusUpdate},
    {"accepted", cmdAccepted},
    {"analyze", cmdAnalyze},
    {"bench", cmdBench},
    {"bk", cmdBk},
    {"black", cmdIgnored},
    {"book", cmdBook},
    {"computer", cmdIgnored},
    {"cores", cmdIgnored},
    {"display", cmdDisplay},
    {"d", cmdDisplay},
    {"divide", cmdDivide},
    {"draw", cmdDraw},
    {"easy", cmdEasy},
    {"egtpath", cmdIgnored},
    {"epdscore", cmdEpdscore},
    {"eval", cmdEval},
    {"exit", cmdExit},
    {"force", cmdForce},
    {"go", cmdGo},
    {"hard", cmdHard},
    {"h", cmdHistory},
    {"history", cmdHistory},
    {"hint", cmdHint},
    {"ics", cmdIgnored},
    {"kibitz", cmdKibitz},
    {"level", cmdLevel},
    {"list", cmdList},
    {"memory", cmdIgnored},
    {"name", cmdIgnored},
    {"new", cmdNew},
    {"nokibitz", cmdNokibitz},
    {"nopost", cmdNopost},
    {"nps", cmdIgnored},
    {"option", cmdIgnored},
    {"otim", cmdOtim},
    {"pause", cmdIgnored},
    {"perft", cmdPerft},
    {"ping", cmdPing},
    {"post", cmdPost},
    {"protover", cmdProtover},
    {"quit", cmdQuit},
    {"random", cmdRandom},
    {"rating", cmdIgnored},
    {"rejected", cmdRejected},
    {"remove", cmdRemove},
    {"result", cmdResult},
    {"resume", cmdIgnored},
    {"sd", cmdSd},
    {"see", cmdSee},
    {"set", cmdSet},
    {"setboard", cmdSetboard},
    {"st", cmdSt},
    {"status", cmdStatus},
    {"test", cmdTest},
    {"time", cmdTime},
    {"uci", cmdUci},
    {"undo", cmdUndo},
    {"upgrade", cmdUpgrade},
    {"usermove", cmdUsermove},
    {"variant", cmdVariant},
    {"white", cmdIgnored},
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
    command.arguments = textWords(first.start + first.length, MAX_COMMAND_ARGUMENTS);
    return command;
}

bool commandArgument(const CommandLine& command, int index, ArgKind kind, char* out, int outSize) {
    const TextWord none{"", 0};
    const bool given = index >= 0 && size_t(index) < command.arguments.size();
    return argumentText(given ? command.arguments[size_t(index)] : none, kind, out, outSize);
}

bool commandArgument(const char* line, const char* name, int index, ArgKind kind, char* out,
                     int outSize) {
    out[0] = 0;
    const size_t nameLength = strlen(name);
    if (strncmp(line, name, nameLength) != 0) return true;
    return argumentText(wordAt(line + nameLength, index), kind, out, outSize);
}

namespace {

// Lines that have to wait until no search runs (or, under UCI, until the
// running go has answered), oldest first, for both protocols. It grows as
// needed: whatever arrives during a search is kept.
std::deque<std::string> waitingLines;

// The line being carried out, for pushBackCommand: where it came from decides
// where it goes back. Saved and restored around each handler, since a handler
// can run a search whose polls carry out lines of their own.
struct CurrentLine {
    const char* text = nullptr;
    bool fromWaiting = false;  // taken from the front of waitingLines
    bool linesAhead = false;   // older lines still wait
    bool pushedBack = false;
};
CurrentLine current;

void dispatch(const CommandLine& command) {
    for (const CommandEntry& entry : commandTable) {
        if (strcmp(command.word, entry.name) == 0) {
            entry.handler(command);
            return;
        }
    }
    printf("Error (unknown command): %s\n", command.word);
}

void xboardCommand(const char* line) {
    const CommandLine command = splitCommandLine(line);
    // Behind lines that wait for the search, a line waits too unless it must
    // reach the search now. Behind a switch to UCI every line waits: it is
    // the UCI interpreter's.
    if (current.linesAhead && inSearch != 0 &&
        (lineWaits("uci") || !actsBehindWaitingLines(command.word))) {
        pushBackCommand();
        return;
    }
    dispatch(command);
}

// Carries out one line with the interpreter of the protocol in force now, so
// that a line that waited behind "uci" reaches the UCI one. Returns true when
// it was pushed back.
bool carryOut(const char* line, bool fromWaiting) {
    const CurrentLine saved = current;
    current = CurrentLine{line, fromWaiting, !fromWaiting && !waitingLines.empty(), false};
    if (!uciMode)
        xboardCommand(line);
    else if (fromWaiting)
        uciWaitingCommand(line);
    else
        uciCommand(line);
    const bool pushedBack = current.pushedBack;
    current = saved;
    return pushedBack;
}

// The oldest waiting line, carried out again. While a search runs it may have
// to wait once more (it then keeps its place): false. True when it was done.
bool retryWaitingLine() {
    const std::string line = waitingLines.front();
    waitingLines.pop_front();
    return !carryOut(line.c_str(), true);
}

}  // namespace

void pushBackCommand(const char* text) {
    if (!current.text || current.pushedBack) return;
    current.pushedBack = true;
    if (!text) text = current.text;
    if (current.fromWaiting)
        waitingLines.emplace_front(text);
    else
        waitingLines.emplace_back(text);
}

bool commandsWaiting() {
    return !waitingLines.empty();
}

bool linesWaitingAhead() {
    return current.linesAhead;
}

bool lineWaits(const char* word) {
    for (const std::string& line : waitingLines) {
        const TextWord first = wordAt(line.c_str(), 0);
        if (size_t(first.length) == strlen(word) && strncmp(first.start, word, first.length) == 0)
            return true;
    }
    return false;
}

void clearWaitingCommands() {
    waitingLines.clear();
}

void carryOutWaitingLines() {
    while (!waitingLines.empty() && retryWaitingLine()) {
    }
}

bool stopSearchFirst() {
    if (inSearch == 0) return false;
    requestStop(STOP_NOW);
    pushBackCommand();
    return true;
}

int parsewb() {
    // Lines that waited for a search come before anything read after them.
    if (!waitingLines.empty() && retryWaitingLine()) return 1;
    if (ringEmpty()) return 0;
    char line[LINE_SIZE];
    memcpy(line, commandBuffer.slots[commandBuffer.cmdRead], LINE_SIZE);
    line[LINE_SIZE - 1] = 0;
    commandBuffer.cmdRead = (commandBuffer.cmdRead + 1) % RING_SLOTS;
    carryOut(line, false);
    return 1;
}
