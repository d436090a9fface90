// The print routine that writes one text to any of the engine's outputs: the
// console, the log file of the GUI traffic and the EPD result file.
#pragma once

#include <cstdio>

// Destinations of logPrintf, combined as a mask.
enum LogDestination : int {
    LOG_CONSOLE = 1,   // standard output
    LOG_FILE = 2,      // the log file, when one is open
    LOG_ANALYSIS = 4,  // the EPD result file, during an EPD run
    LOG_CONSOLE_AND_FILE = LOG_CONSOLE | LOG_FILE,
    LOG_EVERYWHERE = LOG_CONSOLE | LOG_FILE | LOG_ANALYSIS,
};

extern FILE* logstream;       // the log file, or nullptr; written by the shell's createLogFile
extern FILE* analysisStream;  // the EPD result file, or nullptr; written by the EPD runner
// True once the console's texts go to the log file instead (a front end whose
// protocol allows nothing else on standard output speaks): a text for the
// console and the log is then written once; written by the UCI front end.
extern bool consoleIntoLog;
// Also sees each console text then (nullptr: none); set by the UCI front end.
extern void (*consoleEcho)(const char* text, size_t length);
void logPrintf(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The log file's name, made unique by its two random letters (the 7th and 8th
// characters); written by the shell's createLogFile.
extern char logFileName[15];
// A log that the disk stopped taking (a full one): says so, naming the file
// and the reason. logPrintf gives up such a log at its first failed write.
void reportLogFailure(int error);
// A diagnostic begins on a line of its own: when the last console text that
// logPrintf wrote left its line open (a progress mark, part of a thinking
// line), a line end comes first.
void startOwnLine();
