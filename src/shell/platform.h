// The engine's small POSIX layer: line input through its own buffer, a
// non-blocking test for waiting input, a pause, a secure random source and the
// millisecond wall clock. Nothing else in the engine touches the platform.
#pragma once

#include <cstdint>

// Reads one line of at most size - 1 characters (the newline kept when it fits)
// into buf, NUL-terminated. Returns the number of characters stored, or -1 at
// end of input or on a read error (buf is then left as an empty string).
int readInputLine(char* buf, int size);

// Number of input bytes waiting without blocking: what the engine's own reader
// already holds plus what the descriptor has ready (0 when none).
int inputBytesWaiting();

// True once standard input has reached its end (or failed).
bool inputClosed();

void sleepMilliseconds(int ms);

// A 32-bit value from the system's secure random source.
uint32_t secureRandom32();

// Wall clock: seconds since the epoch modulo 10,000,000 plus milliseconds / 1000.
double wallClockSeconds();

// Local calendar date.
void localDate(int* year, int* month, int* day);

// Time of day in the fixed zone PST8PDT: the 26-byte calendar text
// ("Wed Jun 30 21:49:08 1993\n") and the milliseconds.
void pacificTimeStamp(char* text26, unsigned short* millis);

// Signals a GUI may send: SIGINT is ignored, SIGTERM asks for an orderly exit.
void installSignalHandlers();
extern volatile int terminationRequested;
