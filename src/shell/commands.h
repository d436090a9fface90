// Command handlers of the interpreter. Each receives the whole command line as
// it was taken from the ring (line end kept). Protocol commands live in
// protocol.cpp, the engine's own test and analysis commands in own_commands.cpp.
#pragma once

// Argument reading. The arguments of a command are the blank-separated words
// after the command name; a line that does not start with the name itself (for
// instance one that begins with blanks) has no arguments. A missing argument
// reads as the empty string.
//   bounded: a word longer than 14 characters reads as empty;
//   plain:   a word is cut to 15 characters;
//   file:    a file name of up to 63 characters; longer ones read as empty.
enum class ArgKind { Bounded, Plain, File };
// Copies argument number index (0 = first after the name) into out, which has
// room for outSize characters including the terminator (at least 64). Returns
// false when the word was too long for its kind (out is then empty).
bool commandArgument(const char* line, const char* name, int index, ArgKind kind, char* out,
                     int outSize);
// Decimal integer with optional sign; stops at the first non-digit; 0 without digits.
// Values beyond the 32-bit range are clamped.
int parseNumber(const char* word);

// Pushes the line just taken back into the ring so it is carried out again later.
void pushBackCommand();

// Protocol commands.
void cmdXboard(const char* line);
void cmdQuestion(const char* line);
void cmdAccepted(const char* line);
void cmdEasy(const char* line);
void cmdExit(const char* line);
void cmdForce(const char* line);
void cmdGo(const char* line);
void cmdHard(const char* line);
void cmdKibitz(const char* line);
void cmdLevel(const char* line);
void cmdNew(const char* line);
void cmdNokibitz(const char* line);
void cmdNopost(const char* line);
void cmdOtim(const char* line);
void cmdPing(const char* line);
void cmdPost(const char* line);
void cmdProtover(const char* line);
void cmdQuit(const char* line);
void cmdRandom(const char* line);
void cmdRejected(const char* line);
void cmdResult(const char* line);
void cmdSd(const char* line);
void cmdSetboard(const char* line);
void cmdTime(const char* line);
void cmdUsermove(const char* line);

// The engine's own commands.
void cmdBench(const char* line);
void cmdBook(const char* line);
void cmdDisplay(const char* line);
void cmdDivide(const char* line);
void cmdEpdscore(const char* line);
void cmdEval(const char* line);
void cmdHistory(const char* line);
void cmdList(const char* line);
void cmdPerft(const char* line);
void cmdSee(const char* line);
void cmdSet(const char* line);
void cmdStatus(const char* line);
void cmdTest(const char* line);
void cmdUpgrade(const char* line);
