// Game room: the records a game is made of (the Position, the Move word, the
// move history), the game's current position and record, the ply limits, the
// engine's control flags and clock values, and the print routine (game/log.h).
// It sits on the ground floor: every room above may read and write this state,
// and it includes nothing of theirs.
#pragma once

#include <cstdint>

#include "game/log.h"

using Bitboard = uint64_t;
using Move = uint32_t;

// A position: the piece sets, the rotated occupancies, the side to move, the
// castling and en-passant state and a mailbox. Square numbering, piece codes
// and the fields of the Move word are described in board/position.h.
struct Position {
    Bitboard wKing, wQueen, wBishop, wKnight, wRook, wPawn;
    Bitboard bKing, bQueen, bBishop, bKnight, bRook, bPawn;
    Bitboard wPieces, bPieces;
    Bitboard occupiedA1H8, occupiedH1A8, occupiedL90;
    int32_t onMove;       // 0 white, 1 black
    uint32_t castleStat;  // bits 0..3 rights KQkq, bits 4..6 ep file, bit 7 ep possible
    int32_t gamePly;      // half-moves played; index of the next moveHistory record
    int32_t wKingSquare;  // NO_KING when there is none
    int32_t bKingSquare;
    int32_t mailbox[65];  // piece code per square; entry 64 is a spare slot that stays 0
    uint64_t hashkey;
};

// ---- Named states ----
// The ways a search works (its request's mode).
enum ThinkMode : int {
    THINK_NONE = -1,     // no search runs
    THINK_PLAY = 0,      // search for the move to play
    THINK_PONDER = 1,    // search on the opponent's time after the predicted reply
    THINK_RECORD = 2,    // a tool run's record (suite position, bench, book line): on its clock
    THINK_ANALYSIS = 3,  // analyze mode: search until a command stops it, play and claim nothing
};
// Pondering (ponderMode): off (easy), on (hard), and on with a ponder search
// due now that the engine has moved.
enum PonderState : int {
    PONDER_OFF = 0,
    PONDER_ON = 1,
    PONDER_DUE = 2,
};
// Why a search stops (endSearch): the first two are the time budget's limits,
// which end the search at the next iteration's end or at the root; the last
// ends it at once.
enum SearchStop : int {
    SEARCH_RUNS = 0,
    STOP_LIMIT_A = 1,
    STOP_LIMIT_B = 2,
    STOP_NOW = 3,
};
constexpr int NO_SIDE = 2;  // computerColor when the engine plays neither colour

// ---- Control flags and modes (written by the shell's commands and by think) ----
extern int exitProgram;         // 1 ends the main loop after the current pass; shell commands
extern int inSearch;            // 0 idle; the iteration number while a search runs
extern int endSearch;           // a SearchStop; shell commands, the clock poll, think
extern int inPonder;            // 1 while think ponders
extern int thinkMode;           // the ThinkMode of the search under way (THINK_NONE); the search
extern int searchAbandoned;     // 1: the running search's move no longer fits the game, it is
                                // neither played nor shown; shell commands, think
extern int forceMode;           // 1: the engine plays no move of its own; shell commands, think
extern int computerColor;       // 0 white, 1 black, NO_SIDE; shell commands
extern int ponderMode;          // a PonderState; shell commands and think
extern int postMode;            // print thinking lines; shell commands
extern int kibitzMode;          // send kibitz lines; shell commands and configuration
extern int fixedDepth;          // 0 or the iteration limit in plies; sd, EPD sd, bench
extern int resignThreshold;     // centipawns, 0 never resigns; the configuration
extern int interruptRequested;  // set by "?"; a tool run that sees it ends (search/tool_runs.cpp)
extern int analyzeMode;         // 1 from analyze to exit: analyse the game position; shell commands
extern int analysisDue;         // 1 when the analysis of the position has yet to start; shell

// A search that only a command ends (a ponder or an analysis): commands that
// need an idle engine stop it rather than wait for it.
inline bool openEndedSearch() {
    return inPonder == 1 || thinkMode == THINK_ANALYSIS;
}
// The position of analyze mode changed (or its search was stopped for a
// command): the analysis starts again once no command waits.
inline void restartAnalysis() {
    if (analyzeMode) analysisDue = 1;
}
// 1: the engine itself ends a game that is drawn or that it has lost (the
// result line, force mode); 0: only a position without a legal move ends its
// search, because the interface is the referee (the UCI front end)
extern int engineAdjudicates;

// ---- Clock and time control (written by the shell's commands, the clock and think) ----
extern double comptime;        // engine's remaining clock time in seconds
extern int controlMoves;       // moves per control, 0 = whole game
extern double controlMinutes;  // base time of the control in whole minutes
extern int increment;          // seconds per move
extern double secondsPerMove;  // every move gets this long (st, UCI movetime), 0 when level applies
extern double startTime;       // clock reading when the current search/operation began

// ---- Search counters (written by the search; read by perft, by makeMove's
// error reports and by the evaluation's mate scores) ----
extern int rootDepth;   // iteration depth in tenths of a ply
extern uint64_t nodes;  // moves made by the search; perft counts leaves in it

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
extern Position mainBoard;  // the game's current position; game moves, setboard, new, tools
extern MoveRecord moveHistory[MOVE_HISTORY_SIZE];  // indexed by gamePly; makeMove, think
constexpr int GAME_RECORD_SIZE = 4090;
extern char gameRecord[GAME_RECORD_SIZE];  // coordinate moves, concatenated; playGameMove
extern int lastIrreversible;               // gamePly after the last capture/pawn move; playGameMove
extern int gameStartPly;                   // gamePly of the game's first position; new, setboard

// ---- Takeback (game/takeback.cpp) ----
// Called by playGameMove just before a move enters the game: keeps what the
// move changes, so that it can be taken back.
void saveTakeback();
// Takes back the last plies game moves, restoring the position, the move
// history, the game record and the irreversible mark as they were. Nothing
// changes and false comes back when the game has fewer moves since its first
// position, or when mainBoard was replaced by something other than game moves.
bool takeBack(int plies);

// Every variable above back to its start value; mainBoard is left empty (the
// board room's readFen sets up a position on it).
void resetGameState();
