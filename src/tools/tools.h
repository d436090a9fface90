// Test and analysis tools: the EPD test-suite runner and game-file conversion.
#pragma once

// Room for the name of a file a tool writes (the input's name and a suffix).
// A name that does not fit is refused, never cut short.
constexpr int TOOL_NAME_SIZE = 256;

int runEpdSuite(const char* fileName, double seconds);  // writes NAME.ban
int convertGameFile(const char* fileName);              // writes NAME.txt
