// Command handlers of the interpreter. Each receives the command line split
// once into its command word and arguments, with the whole line as it was
// taken from the ring (line end kept). Protocol commands live in protocol.cpp,
// the engine's own test and analysis commands in own_commands.cpp.
#pragma once

#include <vector>

#include "board/position.h"
#include "board/words.h"

// Argument reading. The arguments of a command are the blank-separated words
// after the command name; a line that does not start with the name itself (for
// instance one that begins with blanks) has no arguments. A missing argument
// reads as the empty string.
//   bounded: a word longer than 14 characters reads as empty;
//   plain:   a word is cut to 15 characters;
//   file:    a file name of up to 63 characters; longer ones read as empty.
enum class ArgKind { Bounded, Plain, File };

constexpr int COMMAND_WORD_SIZE = 64;
constexpr int MAX_COMMAND_ARGUMENTS = 8;  // more than any command reads
// A command line split into words.
struct CommandLine {
    const char* line;                 // the whole line, line end kept
    char word[COMMAND_WORD_SIZE];     // the first word; empty when it has 64 or more characters
    bool leadingBlanks;               // the line began with white space: it has no arguments
    std::vector<TextWord> arguments;  // the words after the first, up to MAX_COMMAND_ARGUMENTS
};
CommandLine splitCommandLine(const char* line);
// Copies argument number index (0 = first after the command word) into out,
// which has room for outSize characters including the terminator (at least
// 64). Returns false when the word was too long for its kind (out is then empty).
bool commandArgument(const CommandLine& command, int index, ArgKind kind, char* out, int outSize);
// The same on a line and the name of its command, for a line not split yet.
bool commandArgument(const char* line, const char* name, int index, ArgKind kind, char* out,
                     int outSize);
// Numbers of the arguments: parseNumber (board/words.h), a decimal integer
// with optional sign up to the first other character, clamped to 32 bits.

// Makes the line being carried out wait until no search runs: it is kept, in
// the order the lines came, and carried out again after the search (also
// retried at the search's polls, for a line that the search's state holds up)
// by the interpreter of the protocol in force then. Lines read after it wait
// behind it, except those that must reach the search at once: ?, quit and
// exit, and the commands that stop or give up the running search, which act
// as they would with nothing waiting (force, new, usermove, setboard, undo,
// remove, analyze and uci), and then wait in turn if they must.
// text: the line as it is to be carried out again (the UCI interpreter keeps
// a line it has joined and cleaned); by default the line as it came.
void pushBackCommand(const char* text = nullptr);
// True while the line being carried out has older lines waiting before it.
bool linesWaitingAhead();
// True when a waiting line has this command word.
bool lineWaits(const char* word);
// For a command that changes the game or the engine's side and so cannot act
// inside a search: a running search is stopped (a search for the engine's own
// move still plays its best move so far) and the line is pushed back, to be
// carried out once the search has ended. True when the line was pushed back.
bool stopSearchFirst();

// Protocol commands.
void cmdXboard(const CommandLine& command);
void cmdQuestion(const CommandLine& command);
void cmdAccepted(const CommandLine& command);
void cmdAnalyze(const CommandLine& command);
void cmdBk(const CommandLine& command);
void cmdDraw(const CommandLine& command);
void cmdHint(const CommandLine& command);
void cmdIgnored(const CommandLine& command);  // information the engine needs no action for
void cmdRemove(const CommandLine& command);
void cmdSt(const CommandLine& command);
void cmdStatusUpdate(const CommandLine& command);  // "." in analyze mode
void cmdUndo(const CommandLine& command);
void cmdVariant(const CommandLine& command);
void cmdEasy(const CommandLine& command);
void cmdExit(const CommandLine& command);
void cmdForce(const CommandLine& command);
void cmdGo(const CommandLine& command);
void cmdHard(const CommandLine& command);
void cmdKibitz(const CommandLine& command);
void cmdLevel(const CommandLine& command);
void cmdNew(const CommandLine& command);
void cmdNokibitz(const CommandLine& command);
void cmdNopost(const CommandLine& command);
void cmdOtim(const CommandLine& command);
void cmdPing(const CommandLine& command);
void cmdPost(const CommandLine& command);
void cmdProtover(const CommandLine& command);
void cmdQuit(const CommandLine& command);
void cmdRandom(const CommandLine& command);
void cmdRejected(const CommandLine& command);
void cmdResult(const CommandLine& command);
void cmdSd(const CommandLine& command);
void cmdSetboard(const CommandLine& command);
void cmdTime(const CommandLine& command);
void cmdUsermove(const CommandLine& command);

// The engine's own commands.
void cmdBench(const CommandLine& command);
void cmdBook(const CommandLine& command);
void cmdDisplay(const CommandLine& command);
void cmdDivide(const CommandLine& command);
void cmdEpdscore(const CommandLine& command);
void cmdEval(const CommandLine& command);
void cmdHistory(const CommandLine& command);
void cmdList(const CommandLine& command);
void cmdPerft(const CommandLine& command);
void cmdSee(const CommandLine& command);
void cmdSet(const CommandLine& command);
void cmdStatus(const CommandLine& command);
void cmdTest(const CommandLine& command);
void cmdUpgrade(const CommandLine& command);
