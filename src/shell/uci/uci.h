// UCI front end: the second protocol the engine speaks, beside the shell's
// xboard interpreter on the top floor. The word "uci" switches the engine to
// it for the rest of the run; from then on every input line comes here, the
// search's thinking goes out as "info" lines, and standard output carries
// nothing but the protocol (the engine's other texts go to the log file).
#pragma once

#include "shell/commands.h"

// True after "uci": parsewb hands every line to uciCommand; written by shell (UCI).
extern bool uciMode;

// The xboard side's "uci": switches to UCI and identifies the engine.
void cmdUci(const CommandLine& command);

// Carries out one line taken from the ring. A line longer than a ring slot
// comes in slot-sized pieces; they are joined first.
void uciCommand(const char* text);
// Carries out a whole line that waited for a search to end (line end optional).
void uciWaitingCommand(const char* line);
