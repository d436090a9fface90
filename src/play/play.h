// Play: what the front ends and the tool runs share about a game beyond the
// search: a new game, the adjudication of its end, and the search of one
// record of a tool run.
#pragma once

#include "board/position.h"
#include "game/game.h"

// ---- Game start and end ----
// A new game from the start position: the engine plays black on a full clock,
// the tables and the move history are cleared.
void newGame();
// The result line of a game that is over (mate, stalemate, repetition,
// resignation, fifty moves, insufficient material); 1 when it is over.
int checkGameEnd(const Position& pos);
// No mate is possible: the kings alone, or with one knight or bishop.
bool insufficientMaterial(const Position& pos);
// When the game on mainBoard is over: its result line, "Entering forcemode."
// and force mode on; true then.
bool stopAtGameEnd();

// ---- The record of a tool run ----
// Searches the position on mainBoard as a record of a tool run, on the game's
// clock and depth limit, with the thinking lines; a game that is over there
// gets its result line and force mode instead. Returns the score.
int searchRecord();
