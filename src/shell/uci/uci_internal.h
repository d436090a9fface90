// What the UCI front end's operations share: the protocol output, the state of
// the running "go" and the options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/words.h"
#include "game/game.h"

// Words of a line and counts: splitWords and readCount (board/words.h).

// ---- Output ----
// A protocol line to the interface (and the log file); the line end is added.
void uciSend(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same as "info string ...": a message the interface shows as text.
void uciInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Takes standard output for the protocol; the engine's other texts go to the
// log file, and with debug on also to the interface as info strings.
void claimStandardOutput();
extern bool uciDebug;
// The thinking hook: an "info depth ..." line.
void sendInfoLine(int depth, int score, double elapsed, uint64_t nodeCount,
                  const struct PvLine& line);
void sendIdentification();  // id lines, options, uciok

// ---- Options ----
extern bool ownBook;
extern bool ponderOption;
int hashMegabytes();  // the size of the table now
void setOption(const std::string& line);

// ---- The position ----
// position startpos|fen FEN [moves ...]: the game from that position, each
// move in long algebraic text (castling as the king's move, a lower-case
// promotion letter); an illegal move leaves the position before it.
void setPosition(const Words& words);

// ---- go ----
// At the node rates of today a poll every 65536 nodes comes well within a
// tenth of a second, which is "at once" for isready and stop.
constexpr int UCI_POLL_NODES = 65535;
// A go whose bestmove is still to come: its search runs or it waits for stop.
extern bool goActive;
void startGo(const Words& words);
void stopGo();       // stop
void ponderHit();    // ponderhit
void untimedPoll();  // the search's input poll, which also holds the node limit
// A go carried out from the lines that waited for the one before it: the
// lines that waited behind it reach it now (stop, ponderhit, isready).
void takeLinesThatWaited();
