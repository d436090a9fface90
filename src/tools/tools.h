// Test and analysis tools: the EPD test-suite runner and game-file conversion.
#pragma once

int runEpdSuite(const char* fileName, double seconds);  // writes NAME.ban
int convertGameFile(const char* fileName);              // writes NAME.txt
