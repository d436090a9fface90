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

// ---- Attack maps (written by computeAttacks) ----
extern Bitboard pieceAttacks[64];
extern Bitboard wAttacks;
extern Bitboard bAttacks;
extern int inCheck;       // set by genLegalMoves
extern uint64_t mgnodes;  // genPseudoMoves calls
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
extern int ply;          // moves made below the search root
extern int searchError;  // raised by makeMove on an inconsistent position
int makeMove(Position& pos, Move& move);
int unmakeMove(Position& pos, Move& move);

// ---- Notation ----
void moveToText(char* buf, Move move);  // buf holds 6 characters
// Whether two words name the same move (a line may hold the words as made,
// with the saved castling status in their high bits).
bool sameMove(Move a, Move b);
// The legal move of pos that the coordinate text names (any case), or 0.
Move legalMoveFromText(const Position& pos, const char* text);
void printMove(int mask, Move move);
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
uint64_t perftCommand(unsigned depth);
void divide(unsigned depth);
void listMoves(const Move* list);
