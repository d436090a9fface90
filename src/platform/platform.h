// The engine's small POSIX layer: line input through its own buffer, a
// non-blocking test for waiting input, a pause, a secure random source and the
// millisecond wall clock. Nothing else in the engine touches the platform.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

// Longest input line handed out in one piece (the ring's slot size less one).
constexpr int MAX_LINE_CHARS = 511;

// Reads one line of at most size - 1 characters (the newline kept when it fits)
// into buf, NUL-terminated; blocks until a line is there. A longer line comes
// out in pieces of size - 1 characters; a last line without newline counts as
// a line. Returns the number of characters stored, or -1 at end of input, on a
// read error or after a termination request (buf is then an empty string);
// after that it returns -1 at once on every call.
int readInputLine(char* buf, int size);

// Never blocks. Positive when readInputLine (with a buffer of MAX_LINE_CHARS
// + 1) would return at once: a complete line is held in the engine's own
// buffer, or the descriptor had bytes that completed one, or the input has
// ended and that is not yet reported. 0 otherwise: also for a partial line
// still waiting for its end, and forever once the end has been reported.
int inputBytesWaiting();

// True when the end of the input came from a failed read.
bool inputReadFailed();

void sleepMilliseconds(int ms);

// A 32-bit value from the system's secure random source.
uint32_t secureRandom32();

// Zeroed memory for a large table that is read at random (the transposition
// table), on huge pages where the system offers them, so that fewer look-ups
// miss the address translation. nullptr when it cannot be had. Release it with
// freeLargeBlock.
void* allocateLargeBlock(size_t bytes);
void freeLargeBlock(void* block);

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
// SIGTERM is blocked except during the input waits, which it interrupts.
extern volatile sig_atomic_t terminationRequested;
