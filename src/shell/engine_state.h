// Engine shell: the engine's state variables, the command ring, the command
// interpreter, input polling, game-end adjudication, configuration and log.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/position.h"

constexpr const char* ENGINE_NAME = "Skarvel 2.32b ZK";

// ---- Control flags and modes (written by the shell's commands and by think) ----
extern int exitProgram;      // 1 ends the main loop after the current pass
extern int inSearch;         // 0 idle; iteration number while think searches; 3 calibration
extern int endSearch;        // 0 run on, 1 limit A, 2 limit B, 3 stop at once
extern int inPonder;         // 1 while think ponders
extern int forceMode;        // 1: the engine plays no move of its own
extern int computerColor;    // 0 white, 1 black, 2 none
extern int ponderMode;       // 0 easy, 1 hard, 2 hard and a ponder search is due
extern int postMode;         // print thinking lines
extern int kibitzMode;       // send kibitz lines
extern int fixedDepth;       // 0 or the iteration limit in plies (sd, EPD sd, bench)
extern int resignThreshold;  // centipawns

// ---- Clock and time control ----
extern double comptime;        // engine's remaining clock time in seconds
extern int controlMoves;       // moves per control, 0 = whole game
extern double controlMinutes;  // base time of the control in whole minutes
extern int increment;          // seconds per move
extern double startTime;       // clock reading when the current search/operation began

// ---- Game record ----
// Game moves are refused beyond MAX_GAME_PLY plies; the history has room beyond
// that for the moves a search makes below the game's last ply.
constexpr int MAX_GAME_PLY = 1000;
constexpr int MAX_SEARCH_PLY = 400;
constexpr int MOVE_HISTORY_SIZE = MAX_GAME_PLY + MAX_SEARCH_PLY + 64;
struct MoveRecord {
    Move move;
    uint64_t key;   // hash key of the position after the move
    int32_t score;  // engine's score of its own move, white's point of view
};
extern Position mainBoard;                         // the game's current position
extern MoveRecord moveHistory[MOVE_HISTORY_SIZE];  // indexed by gamePly
constexpr int GAME_RECORD_SIZE = 4090;
extern char gameRecord[GAME_RECORD_SIZE];  // coordinate moves, concatenated
extern int lastIrreversible;               // gamePly after the last capture/pawn move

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

// ---- Start-up, main loop, shutdown ----
void setStateDefaults();  // state start values and the start position on mainBoard
int runEngine();          // start-up, main loop and shutdown; returns the exit status

// ---- Command interpreter ----
int parsewb();
void newGame();

// ---- Input polling during search ----
void pollInput();
int inputAvailable();

// ---- Positions from outside (setboard, EPD suites) ----
// Why the position cannot be played: no side to move, not one king of each
// colour, a pawn on the first or last rank, more pieces than eight pawns could
// promote to, or the side not to move in check. nullptr when it can be played.
const char* positionProblem(const Position& pos);
// Clears an en-passant status that no double step can have left (the pawn is
// not beside the square passed over, or that square or the pawn's origin is
// occupied), so that no capture is generated against a missing pawn.
void dropImpossibleEnPassant(Position& pos);

// ---- Game end ----
int checkGameEnd(const Position& pos);

// ---- Configuration and log ----
extern char rcBookName[96];          // book file name from the configuration ("" when none)
extern int64_t rcHashEntries;        // transposition-table entry count from the configuration
constexpr int DEFAULT_HASH_MB = 64;  // table size when the configuration gives none
constexpr int64_t DEFAULT_HASH_ENTRIES = int64_t(DEFAULT_HASH_MB) * 1000000 / 24;
int readRcFile();
void parseRcLine(const char* line);
int createLogFile();
extern FILE* logstream;       // the log file, or nullptr
extern FILE* analysisStream;  // the EPD result file during an EPD run, or nullptr
void logPrintf(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
