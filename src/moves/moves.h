// Move machinery: attack maps and check detection, move generation, make and
// unmake, move notation, perft, divide and move listing.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "game/game.h"

constexpr int MOVE_LIST_SIZE = 256;  // every move list a caller provides

// Builds the board's tables (initTables) and the move machinery's own from
// them. Start-up calls it once, before any move is made.
void initMoveTables();

// ---- Attack maps (written by moves: computeAttacks) ----
extern Bitboard pieceAttacks[64];
extern Bitboard wAttacks;
extern Bitboard bAttacks;
extern int inCheck;       // set by genLegalMoves; written by moves
extern uint64_t mgnodes;  // generator calls; written by moves
// A search starts its count of generator calls from nothing.
inline void clearGenerationCount() {
    mgnodes = 0;
}
void computeAttacks(const Position& pos);
// Whether a king on kingSquare stands in the given attack union; a king square
// of 64 means the side has no king, and such a king is never attacked.
inline bool kingAttacked(int kingSquare, Bitboard attacks) {
    return kingSquare < 64 && (attacks & squareMask[kingSquare]) != 0;
}

// ---- Generation ----
int genPseudoMoves(const Position& pos, Move* list);
int genLegalMoves(const Position& pos, Move* list);
// The number of genLegalMoves' moves where every one of them, made, would
// stand and report nothing (the side to move not in check, no enemy king in
// reach, and a list that cannot fill); otherwise -1, with genLegalMoves' list
// in list. inCheck and mgnodes as genLegalMoves leaves them.
int countLegalMoves(const Position& pos, Move* list);
// Whether countLegalMoves sums with the processor's population count: set
// where the processor has one (tests clear it to try the portable sum).
extern bool leavesCountedByProcessor;
// The captures among genLegalMoves' list, in its order, built on the attack
// maps already computed for pos (by the evaluation, say); inCheck is left alone.
int genLegalCaptures(const Position& pos, Move* list);

// ---- Make and unmake ----
extern int ply;          // moves made below the search root; written by moves
extern int searchError;  // raised by makeMove on an inconsistent position; written by moves
// The search's part in them: an iteration starts at the root with no error
// raised, and a null move counts as a ply made.
inline void startAtRoot() {
    ply = 0;
    searchError = 0;
}
inline void makeNullPly() {
    ++ply;
}
inline void unmakeNullPly() {
    --ply;
}
int makeMove(Position& pos, Move& move);
int unmakeMove(Position& pos, Move& move);

// ---- Notation ----
void moveToText(char* buf, Move move);  // buf holds 6 characters
// Whether two words name the same move (a line may hold the words as made,
// with the saved castling status in their high bits).
bool sameMove(Move a, Move b);
// How a coordinate text ("e2e4", "e7e8q") names a move. Exact: the whole
// text is the move's, four or five characters in any case (the UCI moves).
// Game: its first five characters in lower case, the fifth read only for a
// pawn reaching the last rank, where it names the piece, and passed over
// otherwise, as is all after it (the xboard moves, the book's lines of
// four-character moves, converted games).
enum class MoveText { Exact, Game };
// The legal move of pos that the text names, or 0.
Move legalMoveFromText(const Position& pos, const char* text, MoveText form = MoveText::Exact);
void printMove(int mask, Move move);
// Plays on mainBoard, as a game move (playGameMove), the legal move the text
// names in the game form; 0 when it names none or the game refuses it.
int parseUserMove(const char* text);
void parseSanMove(const Position& pos, char* out, const char* san);  // out holds 8 characters

// ---- Game moves ----
constexpr int MAX_MOVE_TEXT = 5;  // "e7e8q": the longest coordinate text of a move
// Whether the game takes one more move whose text has textLength characters:
// fewer than MAX_GAME_PLY plies played and room in gameRecord for the text and
// its terminator. Prints why not.
bool roomForGameMove(int textLength);
// Plays move on mainBoard as a move of the game: refused when the game has no
// room for it (with roomForGameMove's message) or the board refuses it (no
// message); otherwise its text is appended to gameRecord and a capture or pawn
// move sets lastIrreversible. 1 when played.
int playGameMove(Move move);

// ---- Perft, divide, listing ----
int perft(int depth);          // adds the leaves to nodes; the last ply is counted, not made
int fullMakePerft(int depth);  // the same count with every leaf move made and taken back
#ifndef NDEBUG
// The full-make count, with every leaf move the lean way takes made and taken
// back both the lean and the general way on copies of the position: the number
// of leaf moves where the two differ, each reported with its position.
uint64_t leanDriftPerft(int depth);
#endif
uint64_t perftCommand(unsigned depth);
void divide(unsigned depth);
void listMoves(const Move* list);
