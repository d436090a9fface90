// Entry points of the fuzz harnesses. The libFuzzer programs call them with
// generated inputs; the corpus replay test calls them with the committed seed
// and regression inputs, so every input that ever broke the engine is run by
// the ordinary test suite too.
#pragma once

#include <cstddef>
#include <cstdint>

// Brings the engine up once: tables, state defaults and a small transposition
// table. The command harness skips every command that writes files; the fuzz
// script still runs the fuzzers inside a scratch directory.
void prepareFuzzEngine();

// Arbitrary bytes as command lines: cut into lines the way the input reader
// does and given to the engine's main loop as its input, so that the engine
// searches (two plies, or one to three after sd) whenever it has a move to
// make or may ponder. During a search each poll takes the lines up to the next
// blank line. Commands that would run for long, pause, or read and write
// files are skipped.
int fuzzCommandLines(const uint8_t* data, size_t size);

// Arbitrary text to the FEN/EPD reader; the position it yields is then written
// back as FEN, displayed, checked, and, when it passes the check that
// setboard applies, every legal move is made and taken back.
int fuzzReadFen(const uint8_t* data, size_t size);

// The first byte picks one of a few positions, the rest is read as SAN. A
// result that is not NONE or MULT must be the text of a legal move.
int fuzzSanMove(const uint8_t* data, size_t size);
