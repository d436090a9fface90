// Program entry: the engine takes no command-line arguments.
#include "shell/engine_state.h"

int main() {
    return runEngine();
}
