// Evaluation: the static evaluation and the static exchange evaluation.
#pragma once

#include "board/position.h"

// Static score in centipawns from the side to move's point of view. Leaves the
// attack maps describing pos.
int evaluate(const Position& pos, int depth);
// Whether evaluate counts sets with the processor's population count: set
// where the processor has one and the build counts in general-purpose
// registers (tests clear it to try the portable count).
extern bool setsCountedByProcessor;

// Material outcome of the capture for the side that makes it; the attack maps
// and wPieces must describe pos.
int staticExchange(Move move, const Position& pos);
