// Stand-ins for shell parts not yet built; each goes when its real version lands.
#include "shell/engine_state.h"

int checkGameEnd(const Position&) { return 0; }
void pollInput() {}
int inputAvailable() { return 0; }
void newGame() {}
