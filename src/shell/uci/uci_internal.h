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
// The engine's console texts, which the log keeps: with debug on the
// interface sees each of their lines as an info string.
void echoConsoleText(const char* text, size_t length);
extern bool uciDebug;
// An "info depth ..." line of the search; the seldepth field is left out when
// deepestPly is 0, the multipv field when multiPv is 0.
void sendInfoLine(int depth, int score, double elapsed, uint64_t nodeCount,
                  const struct PvLine& line, int deepestPly = 0, int multiPv = 0);
// The N of "score mate N" for a mate score: the moves of the side to move to
// its mate (N > 0, at most that many against any defence) or to being mated
// (N < 0).
int mateInMoves(int score);
void sendIdentification();  // id lines, options, uciok

// ---- Options ----
extern bool ownBook;
extern bool ponderOption;
// Milliseconds kept back from the clock for the interface and the pipe. The
// default keeps the whole clock for the budget, which already leaves most of
// it unused; a slow interface or a network asks for more.
constexpr int MOVE_OVERHEAD_DEFAULT_MS = 0;
constexpr int MOVE_OVERHEAD_MAX_MS = 5000;
extern int moveOverheadMs;
extern int multiPvLines;  // the best lines each search gives (MultiPV), 1 to MULTI_PV_MAX
int hashMegabytes();      // the size of the table now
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
bool goStopped();    // the running go was told to stop: its bestmove is due
