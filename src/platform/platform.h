// The engine's small POSIX layer: line input through its own buffer, a
// non-blocking test for waiting input, a pause, a secure random source and the
// millisecond wall clock. Nothing else in the engine touches the platform.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Longest input line handed out (the ring's slot size less one), its line end
// not counted.
constexpr int MAX_LINE_CHARS = 511;

// Reads one line of at most size - 1 characters into buf, NUL-terminated, the
// newline kept when it fits; blocks until a line is there. A NUL byte in the
// line is handed out as a blank. A last line without newline counts as a
// line. A longer line is refused whole: 0 is returned, buf holds its first
// size - 1 characters (for a message only), and the line is dropped up to and
// including its line end, also the part still to come. Returns the number of characters stored, or
// -1 at end of input, on a read error or after a termination request (buf is then an empty string);
// after that it returns -1 at once on every call.
int readInputLine(char* buf, int size);
// From now on readInputLine hands a line of size - 1 characters or more out in
// pieces instead of refusing it: every piece but the last holds exactly size -
// 1 characters and no line end; the last holds the rest with the line end
// (only the line end when nothing else is left).
void handOutLongLinesInPieces();

// Never blocks. Positive when readInputLine (with a buffer of MAX_LINE_CHARS
// + 1) would return at once: a complete line (or more than a line may hold)
// is in the engine's own buffer, or the descriptor had bytes that completed
// one, or the input has ended and that is not yet reported. 0 otherwise: also for a partial line
// still waiting for its end, and forever once the end has been reported.
int inputBytesWaiting();

// Opens a regular file to read its bytes. nullptr when it cannot be opened,
// with the reason in *why: also for a directory ("Is a directory"), a named
// pipe or a device ("not a regular file"), which are refused before anything
// waits on them.
FILE* openInputFile(const char* name, const char** why);
// Creates (or empties) a file to write; nullptr with the reason in *why when
// it cannot be had. A named pipe is refused ("not a regular file") rather
// than waited on; a device such as /dev/null is written as asked.
FILE* createOutputFile(const char* name, const char** why);
// True when the name is that of a directory.
bool isDirectory(const char* name);
// Size in bytes of an open regular file; -1 for anything else (a pipe, a
// device), whose records cannot be reached by their offsets.
int64_t regularFileSize(FILE* file);
// Moves to a byte offset of an open file, also past 2 GB in the 32-bit build.
bool seekFile(FILE* file, int64_t offset);

// Closes a file that was written; 0 when all its text reached it, else the
// error number of the write or close that failed (a full disk: ENOSPC).
int closeOutputFile(FILE* file);

// True when the input has ended and every line before its end has been
// handed out: what readInputLine would report next is the end itself.
bool inputEndReached();

// True when the end of the input came from a failed read.
bool inputReadFailed();

void sleepMilliseconds(int ms);

// A 32-bit value from the system's secure random source.
uint32_t secureRandom32();

// Zeroed memory for a large table that is read at random (the transposition
// table), on huge pages where the system offers them, so that fewer look-ups
// miss the address translation. Its pages are had from the system as they are
// first touched. nullptr when it cannot be had. Release it with
// freeLargeBlock and the same size (nullptr is released as nothing).
void* allocateLargeBlock(size_t bytes);
void freeLargeBlock(void* block, size_t bytes);

// Wall clock: seconds since the epoch modulo 10,000,000 plus milliseconds / 1000.
double wallClockSeconds();

// The engine's clock: wallClockSeconds, read after the zone has been fixed once.
double readClock();
double elapsedSince(double start);  // never negative, also across the clock's wrap

// Local calendar date.
void localDate(int* year, int* month, int* day);

// Time of day in the fixed zone PST8PDT: the 26-byte calendar text
// ("Wed Jun 30 21:49:08 1993\n") and the milliseconds.
void pacificTimeStamp(char* text26, unsigned short* millis);

// Signals a GUI may send: SIGINT is ignored, SIGTERM asks for an orderly exit.
void installSignalHandlers();
// Set by SIGTERM whenever it arrives; it also ends the input waits, after
// which the input reads as ended. Long counts and tool runs test it to stop.
extern volatile sig_atomic_t terminationRequested;
