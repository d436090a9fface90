// The engine's own test and analysis commands.
#include <cstdio>

#include "shell/commands.h"
#include "shell/engine_state.h"

void cmdDisplay(const char*) { displayBoard(mainBoard, 1); }

// Not yet built.
void cmdBench(const char*) {}
void cmdBook(const char*) {}
void cmdDivide(const char*) {}
void cmdEpdscore(const char*) {}
void cmdEval(const char*) {}
void cmdHistory(const char*) {}
void cmdList(const char*) {}
void cmdPerft(const char*) {}
void cmdSee(const char*) {}
void cmdSet(const char*) {}
void cmdStatus(const char*) {}
void cmdTest(const char*) {}
void cmdUpgrade(const char*) {}
