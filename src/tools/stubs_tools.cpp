// Stand-ins for the tools; removed as the real code lands.
#include "tools/tools.h"

int runEpdSuite(const char*, double) { return 1; }
int convertGameFile(const char*) { return 1; }
