// Engine shell: the command ring, the command interpreter, input polling,
// start-up and the configuration file and log file. The game's state it works
// on is the game room's (game/game.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"
#include "game/game.h"

constexpr const char* ENGINE_NAME = "Skarvel 2.32b ZK";

// ---- Command ring (main loop, polling, parsewb) ----
constexpr int RING_SLOTS = 20;
constexpr int LINE_SIZE = 512;
struct CommandBuffer {
    char slots[RING_SLOTS][LINE_SIZE];
    int cmdWrite;
    int cmdRead;
};
extern CommandBuffer commandBuffer;
// Stores a line read from input in slot cmdWrite and advances it (overflow message).
void ringWrite(const char* line);
bool ringEmpty();
// Answers a line that readInputLine refused for its length (it returned 0 and
// left the line's head in head); nothing of it is carried out.
void reportOverlongLine(const char* head);

// ---- Start-up, main loop, shutdown ----
// The game state back to its start values (resetGameState), the start
// position on mainBoard, an empty ring and no waiting lines, and the search's
// input poll set.
void setStateDefaults();
int runEngine();  // start-up, main loop and shutdown; returns the exit status
void mainLoop();  // runs until exitProgram is set
// Reads one line from standard input into the ring, waiting for it.
void readCommandLine();

// ---- The xboard side's search ----
// Searches the game on mainBoard in the given ThinkMode and acts on the
// result as the interface expects: a game that is over is claimed (except in
// an analysis), a move of the engine's own is announced and played, the hint
// and the ponder state follow it. Returns the score.
int think(int mode);

// ---- Command interpreter ----
int parsewb();                // carries out one line: a waiting one first, then one of the ring
bool commandsWaiting();       // lines wait for a search to end
void clearWaitingCommands();  // drops them (a fresh session)
// Carries out the waiting lines, oldest first, until one has to wait again.
void carryOutWaitingLines();

// ---- Input polling during search ----
void pollInput();
int inputAvailable();
// Where command lines come from: standard input through the platform's line
// reader, unless a harness puts its own source in place (nullptr: standard
// input again). The two functions behave as inputBytesWaiting and
// readInputLine do.
struct InputSource {
    int (*waiting)();
    int (*readLine)(char* buf, int size);
};
void setInputSource(const InputSource* source);
// One line from the current source, as readInputLine (-1 at the end).
int readCommandInput(char* buf, int size);

// ---- Configuration and log ----
extern int64_t rcHashEntries;        // transposition-table entry count from the configuration
extern int rcHashMegabytes;          // the size it was given in, megabytes (0 when none)
constexpr int DEFAULT_HASH_MB = 64;  // table size when the configuration gives none
constexpr int MAX_HASH_MB = 2147;    // larger sizes are not supported
// A configured table size counts 24 bytes an entry, whatever an entry takes
// in memory: the size gives the entry count, and the entry count the size.
constexpr int64_t BYTES_PER_ENTRY = 24;
// Entries of a table of the given megabytes (10^6 bytes).
constexpr int64_t hashEntriesOf(int megabytes) {
    return int64_t(megabytes) * 1000000 / BYTES_PER_ENTRY;
}
constexpr int64_t DEFAULT_HASH_ENTRIES = hashEntriesOf(DEFAULT_HASH_MB);
int readRcFile();
void parseRcLine(const char* line);
int createLogFile();
void closeLogFile();  // at shutdown; a log that did not reach the disk is reported
